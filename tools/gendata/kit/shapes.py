"""Antialiased masks and light falloffs: polygons, shapes drawn with PIL, filled boxes and textured
polygons, radial falloffs and glows, vertical gradients."""
import math

import numpy as np
from PIL import Image, ImageDraw

from .canvas import M, mask_from


def polygon(w, h, points, supersample=4):
    """Antialiased polygon mask, local to its bounding box."""
    s = supersample
    xs = [float(p[0]) for p in points]
    ys = [float(p[1]) for p in points]
    x0, y0 = max(int(math.floor(min(xs))) - 1, 0), max(int(math.floor(min(ys))) - 1, 0)
    x1, y1 = min(int(math.ceil(max(xs))) + 2, w), min(int(math.ceil(max(ys))) + 2, h)
    if x1 <= x0 or y1 <= y0:
        return M(np.zeros((1, 1), np.float32), 0, 0)
    img = Image.new("L", ((x1 - x0) * s, (y1 - y0) * s), 0)
    ImageDraw.Draw(img).polygon([((px - x0) * s, (py - y0) * s) for px, py in zip(xs, ys)], fill=255)
    return M(mask_from(img.resize((x1 - x0, y1 - y0), Image.BOX)), x0, y0)


def shapes(w, h, draw_fn, supersample=4):
    """Antialiased mask drawn by draw_fn(draw, scale) in picture coordinates, local to what it drew."""
    s = supersample
    img = Image.new("L", (w * s, h * s), 0)
    draw_fn(ImageDraw.Draw(img), s)
    box = img.getbbox()
    if not box:
        return M(np.zeros((1, 1), np.float32), 0, 0)
    x0, y0 = box[0] // s, box[1] // s
    x1, y1 = min(w, -(-box[2] // s)), min(h, -(-box[3] // s))
    img = img.crop((x0 * s, y0 * s, x1 * s, y1 * s))
    return M(mask_from(img.resize((x1 - x0, y1 - y0), Image.BOX)), x0, y0)


def radial(w, h, cx, cy, rx, ry=None, power=2.0):
    """1 at the centre falling to 0 at the radius: (1 - d)^power."""
    ry = ry or rx
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt(((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2)
    return np.clip(1 - d, 0, 1) ** power


def glow(w, h, cx, cy, r, power=2.2):
    """A soft light falloff with a bright core, local to its circle."""
    x0, y0 = max(int(cx - r) - 1, 0), max(int(cy - r) - 1, 0)
    x1, y1 = min(int(cx + r) + 2, w), min(int(cy + r) + 2, h)
    if x1 <= x0 or y1 <= y0:
        return M(np.zeros((1, 1), np.float32), 0, 0)
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
    d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2) / r
    return M((np.clip(1 - d, 0, 1) ** power) * 0.7 + 0.3 * np.exp(-(d * 4) ** 2) * (d < 1), x0, y0)


def radial_at(w, h, cx, cy, rx, ry=None, power=2.0):
    """radial() local to its ellipse."""
    ry = ry or rx
    x0, y0 = max(int(cx - rx) - 1, 0), max(int(cy - ry) - 1, 0)
    x1, y1 = min(int(cx + rx) + 2, w), min(int(cy + ry) + 2, h)
    if x1 <= x0 or y1 <= y0:
        return M(np.zeros((1, 1), np.float32), 0, 0)
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
    d = np.sqrt(((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2)
    return M(np.clip(1 - d, 0, 1) ** power, x0, y0)


def vgradient(w, h, stops):
    """Vertical gradient: stops = [(y, (r, g, b)), ...] with y in pixels."""
    ys = np.array([s[0] for s in stops], np.float32)
    cols = np.array([s[1] for s in stops], np.float32) / 255.0
    y = np.arange(h, dtype=np.float32)
    out = np.stack([np.interp(y, ys, cols[:, i]) for i in range(3)], axis=-1)
    return np.broadcast_to(out[:, None, :], (h, w, 3)).copy()


def rot_points(points, cx, cy, angle):
    ca, sa = math.cos(angle), math.sin(angle)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in points]


def box(c, x0, y0, x1, y1, col, alpha=1.0):
    m = polygon(c.w, c.h, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    c.over(col, m * alpha)
    return m


def textured(c, pts, tex, shade=1.0):
    """Fills the polygon with a full-size texture array, times shade."""
    m = polygon(c.w, c.h, pts)
    c.over(np.clip(tex * shade, 0, 1), m)
    return m
