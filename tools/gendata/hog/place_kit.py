"""What the places of the hidden-object levels are made of: a place (its picture, the parts in
front and the spots where things can lie), and the painters the places share: wood, polygons, shadows, lamp
light, cloth folds, a basket's weave, cobbles, things baked into the picture."""
import math

import numpy as np
from PIL import Image

from . import objects as hog_objects
from ..kit.blur_noise import blur, noise2d
from ..kit.shapes import glow, polygon, radial, shapes

W, H = 944, 560


class Spot:
    """Where things can lie: the point under a thing's middle falls in the rectangle. rest: it stands
    upright on a surface (its foot on the point); otherwise it lies there at any angle."""

    def __init__(self, x0, y0, x1, y1, rest=True, weight=1.0):
        self.box = (x0, y0, x1, y1)
        self.rest = rest
        self.weight = weight


class Place:
    def __init__(self, back, flame=None, tint=(128, 100, 80)):
        self.back = back  # Canvas W x H, opaque
        self.fronts = []  # (Canvas, x, y): parts of the place in front of the things
        self.spots = []  # Spot
        self.flame = flame  # where a flame flickers, or None
        self.tint = tint  # the place's tone, which things take on a little

    def front(self, c):
        """Keeps the part of a full-size transparent canvas that holds something, as a front piece."""
        ys, xs = np.nonzero(c.a > 0.004)
        if not len(xs):
            return
        x0, y0, x1, y1 = xs.min(), ys.min(), xs.max() + 1, ys.max() + 1
        self.fronts.append((c.crop(x0, y0, x1 - x0, y1 - y0), int(x0), int(y0)))


# --- painting kit ------------------------------------------------------------------------------------

def wood(w, h, rng, base, streak=0.2, horizontal=True, cell=6):
    """A wood texture (h x w x 3 in 0..1)."""
    if horizontal:
        n = np.repeat(noise2d(w // 8 + 2, h, rng, cell=cell, octaves=3), 8, axis=1)[:, :w]
    else:
        n = np.repeat(noise2d(w, h // 8 + 2, rng, cell=cell, octaves=3), 8, axis=0)[:h]
    b = noise2d(w, h, rng, cell=48, octaves=2)
    t = 1 - streak + streak * 2 * (0.65 * n + 0.35 * b)
    return np.array(base, np.float32)[None, None, :] / 255 * t[..., None]


def poly(c, pts, col, alpha=1.0):
    m = polygon(c.w, c.h, pts)
    c.over(col if isinstance(col, tuple) else col, m * alpha)
    return m


def tex_poly(c, pts, tex, shade=1.0, alpha=1.0):
    m = polygon(c.w, c.h, pts)
    c.over(np.clip(tex * shade, 0, 1), m * alpha)
    return m


def rect(c, x0, y0, x1, y1, col, alpha=1.0):
    return poly(c, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], col, alpha)


def shadow(c, pts, radius=8, strength=0.5, col=(8, 5, 4)):
    m = polygon(c.w, c.h, pts)
    pad = int(radius * 3) + 2
    x, y = m.x - pad, m.y - pad
    local = m.window(x, y, m.arr.shape[1] + 2 * pad, m.arr.shape[0] + 2 * pad)
    c.over(col, np.clip(blur(local, radius) * strength, 0, 1), x, y)


def ellipse_mask(w, h, x0, y0, x1, y1):
    return shapes(w, h, lambda d, s: d.ellipse([x0 * s, y0 * s, x1 * s, y1 * s], fill=255))


def lamp_light(c, lamps):
    for x, y, r, k in lamps:
        c.add((255, 170, 90), glow(c.w, c.h, x, y, r, 2.0) * 0.45 * k)
        c.add((255, 214, 150), glow(c.w, c.h, x, y, r * 0.3, 2.2) * 0.5 * k)


def light_map(back):
    """How bright the place is where a thing lies, read from the painted picture itself: its brightness
    smoothed over a few dozen pixels, 1.1 where it is brightest, less than half in the dark corners."""
    lum = back.rgb.mean(axis=-1)
    small = Image.fromarray(lum, "F").resize((W // 16, H // 16), Image.BOX)
    lum = np.asarray(small.resize((W, H), Image.BICUBIC), np.float32)
    top = float(np.percentile(lum, 97)) or 1.0
    return np.clip(0.3 + 0.8 * lum / top, 0.4, 1.1)


def vignette(c, strength=0.4):
    c.rgb *= (1 - strength * (1 - radial(c.w, c.h, c.w / 2, c.h * 0.48, c.w * 0.78, c.h * 0.85, 0.7)))[..., None]


def folds(w, h, rng, count, depth=0.35, slant=0.0):
    """Shading of hanging cloth (h x w): soft vertical folds that widen toward the bottom."""
    xx = np.arange(w, dtype=np.float32)[None, :]
    yy = np.arange(h, dtype=np.float32)[:, None] / max(h, 1)
    phase = rng.uniform(0, 6.28)
    wob = noise2d(w, h, rng, cell=40, octaves=2) - 0.5
    wave = np.sin((xx + slant * yy * w) / w * count * 2 * math.pi * (1 - 0.25 * yy) + phase + wob * 1.2)
    crease = np.exp(-((wave + 1) * 5))
    return 1 + depth * (0.7 * wave - 0.9 * crease) * (0.4 + 0.6 * yy)


def weave(w, h, col, cell=8):
    """A basket's weave (h x w x 3)."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    row = (yy // cell).astype(int)
    u = np.sin((xx + (row % 2) * cell) / cell * math.pi) ** 2
    v = np.sin(yy / cell * math.pi) ** 2
    t = 0.62 + 0.45 * u * (0.5 + 0.5 * v)
    return np.array(col, np.float32)[None, None, :] / 255 * t[..., None]


def bake(c, rng, kind, x, y, size, colour, angle=0.0, light=1.0):
    """A thing of the place painted into a picture (never findable)."""
    img = hog_objects.drawing(kind, size, size, colour)
    if angle:
        img = img.rotate(angle, resample=Image.BICUBIC, expand=True)
    arr = np.asarray(img, np.float32) / 255
    a = arr[..., 3]
    sh = blur(a, 2.5) * 0.45
    c.over((10, 6, 4), sh, int(x - img.width / 2 + 3), int(y - img.height + 4))
    c.over(np.clip(arr[..., :3] * light, 0, 1), a, int(x - img.width / 2), int(y - img.height))


def cobbles(c, rng, y0, y1, col):
    """Rounded stones set in dark joints, smaller toward the back."""
    rect(c, 0, y0, c.w, y1, tuple(int(v * 0.35) for v in col))
    y = y0 + 2
    size = 9.0
    while y < y1:
        x = -rng.uniform(0, size)
        while x < c.w:
            w = size * rng.uniform(1.2, 1.9)
            tone = rng.uniform(0.75, 1.15)
            m = ellipse_mask(c.w, c.h, x + 1, y, x + w - 1, y + size * 0.8)
            c.over(tuple(int(v * tone) for v in col), m)
            c.add((255, 220, 170), ellipse_mask(c.w, c.h, x + w * 0.2, y + 1, x + w * 0.7, y + size * 0.35) * 0.12)
            x += w
        y += size * 0.8
        size *= 1.12


def dither(c, rng):
    c.rgb += rng.uniform(-0.5, 0.5, c.rgb.shape).astype(np.float32) / 255
