"""What the rooms are fitted with: the floor boards, the skirting, a window on the bay (its sky
and sea painted once), and an oil lamp hung from the ceiling with its light."""
import functools

import numpy as np

from ..kit.canvas import Canvas
from ..kit.shade import soft_shadow
from ..kit.shapes import box, glow, polygon, radial
from ..materials import sea_sky
from ..materials.wood import grain

W, H = 1024, 768


def floor_boards(c, rng, top, base, vx=512, vy=-200):
    """Boards running away from the viewer toward a vanishing point above the room."""
    n = H - top
    tex = grain(W, H, rng, base, 0.16, horizontal=False, cell=10)
    c.rgb[top:] = tex[top:]
    # Seams from the vanishing point, and cross seams where boards end.
    for k in range(-24, 25):
        xb = vx + k * 64
        x_top = vx + (xb - vx) * (top - vy) / (H - vy)
        c.over((30, 18, 12), polygon(W, H, [(x_top - 0.6, top), (x_top + 0.6, top), (xb + 1.5, H), (xb - 1.5, H)]) * 0.8)
        c.add((255, 200, 140), polygon(W, H, [(x_top + 0.6, top), (x_top + 1.2, top), (xb + 3.5, H), (xb + 1.5, H)]) * 0.08)
    y = top
    step = 14.0
    while y < H:
        ends = rng.uniform(0, W, 6)
        for e in ends:
            box(c, e - 1, y, e + 1, y + step * 0.9, (30, 18, 12), 0.5)
        y += step
        step *= 1.22
    # Darker far away, under the wall.
    t = np.clip((np.arange(n, dtype=np.float32) / n), 0, 1)[:, None, None]
    c.rgb[top:] *= 0.62 + 0.38 * t
    c.rgb[top:top + 26] *= np.linspace(0.45, 1, 26, dtype=np.float32)[:, None, None]


def skirting(c, y, col=(70, 44, 30)):
    box(c, 0, y - 22, W, y, col)
    box(c, 0, y - 22, W, y - 19, tuple(min(255, int(v * 1.5)) for v in col))
    box(c, 0, y - 3, W, y, (20, 12, 8), 0.7)


@functools.lru_cache(maxsize=2)
def bay(night=False):
    """The harbour's sky and sea (H x W x 3), painted once per process."""
    view = Canvas(W, H)
    rng = np.random.default_rng(5)
    sea_sky.sky(view, rng, night=night)
    sea_sky.sea(view, rng, night=night)
    view.rgb.setflags(write=False)
    return view.rgb


def window(c, rng, x0, y0, x1, y1, frame=(84, 58, 40), night=False):
    """A window with the harbour's sky behind it, its cross bars, sill and the light it throws."""
    w, h = x1 - x0, y1 - y0
    view = Canvas(W, H)
    view.rgb = bay(night)
    # The bay seen through the window: a crop round the sun (or the moon).
    sx = (sea_sky.MOON[0] if night else sea_sky.SUN[0]) - w // 2
    sy = sea_sky.HZ - int(h * 0.62)
    sx, sy = max(0, min(W - w, sx)), max(0, min(H - h, sy))
    c.rgb[y0:y1, x0:x1] = view.rgb[sy:sy + h, sx:sx + w]
    # Glass: a faint sheen.
    c.add((255, 240, 220), polygon(W, H, [(x0, y1), (x0 + w * 0.35, y0), (x0 + w * 0.5, y0), (x0 + w * 0.15, y1)]) * 0.06)
    # The light it throws into the room, on the wall and the floor.
    c.add((255, 170, 110), radial(W, H, (x0 + x1) / 2, y1 + 40, w * 1.6, h * 1.3, 1.6) * 0.22)
    fw = 12
    for (a, b, cc, d) in ((x0 - fw, y0 - fw, x1 + fw, y0), (x0 - fw, y1, x1 + fw, y1 + fw),
                          (x0 - fw, y0, x0, y1), (x1, y0, x1 + fw, y1),
                          ((x0 + x1) / 2 - 4, y0, (x0 + x1) / 2 + 4, y1), (x0, (y0 + y1) / 2 - 4, x1, (y0 + y1) / 2 + 4)):
        box(c, a, b, cc, d, frame)
        box(c, a, b, cc, b + 2, tuple(min(255, int(v * 1.6)) for v in frame))
    # The sill.
    box(c, x0 - fw - 14, y1 + fw, x1 + fw + 14, y1 + fw + 12, tuple(int(v * 1.2) for v in frame))
    box(c, x0 - fw - 14, y1 + fw + 12, x1 + fw + 14, y1 + fw + 18, tuple(int(v * 0.6) for v in frame))
    soft_shadow(c, [(x0 - fw - 10, y1 + fw + 18), (x1 + fw + 14, y1 + fw + 18), (x1 + fw + 10, y1 + fw + 34),
                    (x0 - fw - 6, y1 + fw + 34)], 6, 0.45)


def hanging_lamp(c, x, y_top, y, strength=1.0, lit=True):
    """An oil lamp on a chain from the ceiling, and its warm light on everything round it."""
    box(c, x - 1.2, y_top, x + 1.2, y - 22, (40, 32, 28))
    if lit:
        c.add((255, 170, 90), glow(W, H, x, y, 420, 2.0) * 0.5 * strength)
        c.add((255, 210, 140), glow(W, H, x, y, 120, 2.2) * 0.6 * strength)
    c.over((60, 48, 40), polygon(W, H, [(x - 20, y - 12), (x + 20, y - 12), (x + 8, y - 24), (x - 8, y - 24)]))
    c.over((255, 226, 160) if lit else (70, 76, 84),
           polygon(W, H, [(x - 14, y - 12), (x + 14, y - 12), (x + 16, y + 14), (x - 16, y + 14)]))
    if lit:
        c.over((255, 250, 225), radial(W, H, x, y + 2, 6, 9, 0.7))
    c.over((60, 48, 40), polygon(W, H, [(x - 20, y + 14), (x + 20, y + 14), (x + 14, y + 22), (x - 14, y + 22)]))
