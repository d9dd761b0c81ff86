"""Light and form for painted things: a flat shape rounded by the light (relief), turned shapes (cylinders),
the shadows things cast on a wall or a floor, and a pen that draws shapes in a thing's own units. Works on
canvas.Canvas pictures."""
import math

import numpy as np

from .blur_noise import blur, blur_f
from .canvas import M
from .shapes import polygon

LIGHT = (-0.55, -0.83)  # the lamps are above and to the left


def _local(c, mask, pad):
    """The mask as an array over a window of c grown by pad: (array, x, y)."""
    if isinstance(mask, M):
        arr, x, y = mask.arr, mask.x, mask.y
    else:
        arr, x, y = np.asarray(mask, np.float32), 0, 0
    h, w = arr.shape
    x0, y0 = max(x - pad, 0), max(y - pad, 0)
    x1, y1 = min(x + w + pad, c.w), min(y + h + pad, c.h)
    if x1 <= x0 or y1 <= y0:
        return None, 0, 0
    return M(arr, x, y).window(x0, y0, x1 - x0, y1 - y0), x0, y0


def relief(c, mask, radius=3.0, strength=0.55, light=LIGHT, gloss=0.0):
    """Rounds what is painted under mask: its edges facing the light get lighter, the others darker (the mask
    read as a height, softened by radius); gloss adds a glint on the lit edges."""
    pad = int(radius * 3) + 2
    arr, x0, y0 = _local(c, mask, pad)
    if arr is None:
        return
    h, w = arr.shape
    height = blur_f(arr, radius)
    gy, gx = np.gradient(height)
    facing = np.clip(-(gx * light[0] + gy * light[1]) * radius * 2.6, -1, 1) * arr
    rgb = c.rgb[y0:y0 + h, x0:x0 + w]
    lit = np.clip(facing, 0, 1)[..., None]
    dark = np.clip(-facing, 0, 1)[..., None]
    rgb[:] = rgb * (1 - strength * dark) + (1 - rgb) * lit * strength * 0.55
    if gloss:
        rgb[:] = np.clip(rgb + gloss * np.clip(lit - 0.55, 0, 1) * 2.2, 0, 1)


def turned(w, h, x0, x1, base, gloss=0.35, light_x=-0.45, floor=0.22, sharp=28.0):
    """A turned surface across x0..x1 (a cylinder standing up): an h x w x 3 colour array, lit from the side
    light_x (-1 left .. 1 right) and the front, with a highlight of the given gloss."""
    t = np.clip((np.arange(w, dtype=np.float32) - x0) / max(x1 - x0, 1), 0, 1)
    theta = (t - 0.5) * math.pi
    nx, nz = np.sin(theta), np.cos(theta)
    lx, lz = light_x, math.sqrt(max(0.0, 1 - light_x * light_x))
    diffuse = np.clip(nx * lx + nz * lz, 0, 1)
    hx, hz = lx, lz + 1
    norm = math.hypot(hx, hz)
    spec = np.clip((nx * hx + nz * hz) / norm, 0, 1) ** sharp
    col = np.array(base, np.float32) / 255
    row = col[None, :] * (floor + (1 - floor) * diffuse[:, None]) + gloss * spec[:, None]
    return np.broadcast_to(np.clip(row, 0, 1)[None], (h, w, 3)).copy()


def turned_y(w, h, y0, y1, base, gloss=0.35, light_y=-0.5, floor=0.22, sharp=28.0):
    """turned() lying down: the tube runs across, its round side across y0..y1."""
    return np.transpose(turned(h, w, y0, y1, base, gloss, light_y, floor, sharp), (1, 0, 2)).copy()


def cast_shadow(c, mask, dx, dy, radius=4.0, strength=0.5, colour=(8, 6, 6), squash=1.0):
    """The shadow of a shape on the wall behind it: the mask moved by (dx, dy), squashed upward by squash and
    softened."""
    pad = int(radius * 3) + 2 + int(abs(dx)) + int(abs(dy))
    arr, x0, y0 = _local(c, mask, pad)
    if arr is None:
        return
    moved = np.roll(np.roll(arr, int(round(dy)), axis=0), int(round(dx)), axis=1)
    if squash != 1.0:
        from PIL import Image
        h, w = moved.shape
        img = Image.fromarray(moved, "F").resize((w, max(1, int(h * squash))), Image.BILINEAR)
        sq = np.zeros_like(moved)
        part = np.asarray(img, np.float32)
        sq[h - part.shape[0]:] = part
        moved = sq
    c.over(colour, np.clip(blur_f(moved, radius) * strength, 0, 1), x0, y0)


def floor_shadow(c, cx, cy, rx, ry, strength=0.55, colour=(8, 6, 4)):
    """A soft pool of shadow on the floor under a thing standing at (cx, cy)."""
    from .shapes import radial_at
    m = radial_at(c.w, c.h, cx, cy, rx, ry, 1.2)
    c.over(colour, np.clip(m.arr * strength * 1.6, 0, strength), m.x, m.y)


def paint_shape(c, colour, mask, radius=3.0, strength=0.55, gloss=0.0, light=LIGHT):
    """Paints colour (a tuple or a full-size array) under mask and rounds it by the light."""
    c.over(colour, mask)
    relief(c, mask, radius, strength, light, gloss)
    return mask


def poly(c, pts):
    return polygon(c.w, c.h, pts)


def local_shape(c, box, draw, supersample=4):
    """An antialiased mask drawn by draw(d, t, s) over box = (x0, y0, x1, y1) of c only: t(x, y) maps picture
    coordinates to the drawing's, s is the scale."""
    s = supersample
    x0, y0 = max(int(math.floor(box[0])) - 2, 0), max(int(math.floor(box[1])) - 2, 0)
    x1, y1 = min(int(math.ceil(box[2])) + 3, c.w), min(int(math.ceil(box[3])) + 3, c.h)
    if x1 <= x0 or y1 <= y0:
        return M(np.zeros((1, 1), np.float32), 0, 0)
    from PIL import Image, ImageDraw
    img = Image.new("L", ((x1 - x0) * s, (y1 - y0) * s), 0)
    draw(ImageDraw.Draw(img), lambda x, y: ((x - x0) * s, (y - y0) * s), s)
    return M(np.asarray(img.resize((x1 - x0, y1 - y0), Image.BOX), np.float32) / 255.0, x0, y0)


def ellipse(c, x0, y0, x1, y1, width=None):
    def draw(d, t, s):
        a, b = t(x0, y0)
        e, f = t(x1, y1)
        if width:
            d.ellipse([a, b, e, f], outline=255, width=max(1, int(width * s)))
        else:
            d.ellipse([a, b, e, f], fill=255)
    return local_shape(c, (x0, y0, x1, y1), draw)


def line(c, pts, width):
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    r = width / 2 + 1
    return local_shape(c, (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r),
                       lambda d, t, s: d.line([t(px, py) for px, py in pts], fill=255, width=max(1, int(width * s)),
                                              joint="curve"))


def rounded(c, x0, y0, x1, y1, r, width=None):
    def draw(d, t, s):
        a, b = t(x0, y0)
        e, f = t(x1, y1)
        if width:
            d.rounded_rectangle([a, b, e, f], radius=r * s, outline=255, width=max(1, int(width * s)))
        else:
            d.rounded_rectangle([a, b, e, f], radius=r * s, fill=255)
    return local_shape(c, (x0, y0, x1, y1), draw)


def arc(c, x0, y0, x1, y1, start, end, width):
    def draw(d, t, s):
        a, b = t(x0, y0)
        e, f = t(x1, y1)
        d.arc([a, b, e, f], start, end, fill=255, width=max(1, int(width * s)))
    return local_shape(c, (x0, y0, x1, y1), draw)


class Pen:
    """Draws on a canvas in a frame of its own: (x, y) in the drawing is (ox + x k, oy + y k) on the canvas, so
    one drawing serves at several sizes."""

    def __init__(self, c, ox=0.0, oy=0.0, k=1.0):
        self.c, self.ox, self.oy, self.k = c, ox, oy, k

    def p(self, pts):
        return [(self.ox + x * self.k, self.oy + y * self.k) for x, y in pts]

    def poly(self, pts):
        return polygon(self.c.w, self.c.h, self.p(pts))

    def ellipse(self, x0, y0, x1, y1, width=None):
        (a, b), (e, f) = self.p([(x0, y0), (x1, y1)])
        return ellipse(self.c, a, b, e, f, width * self.k if width else None)

    def line(self, pts, width):
        return line(self.c, self.p(pts), width * self.k)

    def rounded(self, x0, y0, x1, y1, r, width=None):
        (a, b), (e, f) = self.p([(x0, y0), (x1, y1)])
        return rounded(self.c, a, b, e, f, r * self.k, width * self.k if width else None)

    def arc(self, x0, y0, x1, y1, start, end, width):
        (a, b), (e, f) = self.p([(x0, y0), (x1, y1)])
        return arc(self.c, a, b, e, f, start, end, width * self.k)

    def fill(self, colour, mask, radius=None, strength=0.55, gloss=0.0, alpha=1.0):
        """Paints and rounds: radius (in the drawing's units) softens the light on the edges; None paints flat."""
        self.c.over(colour, mask * alpha if alpha != 1.0 else mask)
        if radius:
            relief(self.c, mask, max(1.0, radius * self.k), strength, LIGHT, gloss)
        return mask

    def turned(self, colour, mask, x0, x1, gloss=0.35, floor=0.22, light_x=-0.45):
        """Paints a standing turned shape (a tank, a post) whose round side spans x0..x1 in the drawing."""
        (a, _), (b, _) = self.p([(x0, 0), (x1, 0)])
        h, w = mask.arr.shape
        self.c.over(turned(w, h, a - mask.x, b - mask.x, colour, gloss, light_x, floor), mask.arr, mask.x, mask.y)
        return mask

    def turned_y(self, colour, mask, y0, y1, gloss=0.35, floor=0.22, light_y=-0.5):
        (_, a), (_, b) = self.p([(0, y0), (0, y1)])
        h, w = mask.arr.shape
        self.c.over(turned_y(w, h, a - mask.y, b - mask.y, colour, gloss, light_y, floor), mask.arr, mask.x,
                    mask.y)
        return mask


def soft_shadow(c, pts, radius=8, strength=0.5):
    m = polygon(c.w, c.h, pts)
    pad = int(radius * 3) + 2
    x, y = m.x - pad, m.y - pad
    local = m.window(x, y, m.arr.shape[1] + 2 * pad, m.arr.shape[0] + 2 * pad)
    c.over((6, 4, 4), np.clip(blur(local, radius) * strength, 0, 1), x, y)
