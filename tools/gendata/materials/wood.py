"""Wood: its grain as a texture, a plank's colour, the woods of the harbour master's
furniture, a panel of planks, and letters cut into wood or brushed onto it."""
import numpy as np

from ..kit.blur_noise import blur_f, noise2d
from ..kit.canvas import M
from ..kit.shapes import box, polygon
from ..kit.text import font, text_mask


def grain(w, h, rng, base, streak=0.18, horizontal=True, cell=6):
    """A wood texture (h x w x 3 in 0..1): long streaks along the grain and broad blotches."""
    if horizontal:
        n = noise2d(w // 8 + 2, h, rng, cell=cell, octaves=3)
        n = np.repeat(n, 8, axis=1)[:, :w]
    else:
        n = noise2d(w, h // 8 + 2, rng, cell=cell, octaves=3)
        n = np.repeat(n, 8, axis=0)[:h]
    b = noise2d(w, h, rng, cell=48, octaves=2)
    tone = 1 - streak + streak * 2 * (0.65 * n + 0.35 * b)
    col = np.empty((h, w, 3), np.float32)
    col[:] = np.array(base, np.float32) / 255
    return col * tone[..., None]


def wood_tex(w, h, base, seed, streak=0.22, along_y=True):
    """A plank's colour: its grain along y (or x)."""
    return grain(w, h, np.random.default_rng(seed), base, streak, horizontal=not along_y, cell=6)


WALNUT, MAHOGANY, ROSEWOOD = (110, 70, 44), (120, 56, 40), (86, 46, 34)

PLANK, PLANK_DARK = (128, 86, 56), (62, 40, 30)


def plank_panel(c, x0, y0, x1, y1, n, col=PLANK, dark=PLANK_DARK):
    body = box(c, x0, y0, x1, y1, col)
    for k in range(1, n):
        yy = y0 + (y1 - y0) * k / n
        box(c, x0, yy - 1, x1, yy + 1, dark)
    # Light from the lamps on the right.
    c.add((255, 170, 90), polygon(c.w, c.h, [(x1 - 6, y0), (x1, y0), (x1, y1), (x1 - 6, y1)]) * 0.3)
    return body


def carve(c, text, size, cx, cy, paint=None, bold=True):
    """Letters cut into the wood at (cx, cy): dark cuts, their lower lips catching the light, an old paint
    (colour or None) left in them."""
    m, _ = text_mask(text, font("DejaVuSerif-Bold.ttf" if bold else "DejaVuSerif.ttf", size), pad=2)
    mx, my = int(round(cx - m.shape[1] / 2)), int(round(cy - m.shape[0] / 2))
    c.over((30, 20, 14), M(np.clip(blur_f(m, 0.7) * 1.5, 0, 1), mx, my) * 0.9)
    if paint:
        c.over(paint, M(m, mx, my) * 0.8)
        c.multiply(0.6, M(np.clip(m - np.roll(np.roll(m, 1, 0), 1, 1), 0, 1), mx, my))
    lip = np.clip(m - np.roll(np.roll(m, -1, 0), -1, 1), 0, 1)
    c.add((255, 214, 160), M(lip, mx, my) * 0.3)


def painted_letters(c, text, size, cx, cy, colour, seed, bold=True, worn=0.35):
    """Letters brushed onto the wood at (cx, cy) in colour: the grain showing through, chipped where the
    weather took the paint."""
    from ..kit.blur_noise import noise2d
    m, _ = text_mask(text, font("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf", size), pad=2)
    mx, my = int(round(cx - m.shape[1] / 2)), int(round(cy - m.shape[0] / 2))
    rng = np.random.default_rng(seed)
    chips = np.clip((noise2d(m.shape[1], m.shape[0], rng, cell=2, octaves=2) - worn) * 4, 0, 1)
    c.over(colour, M(np.clip(blur_f(m, 0.3), 0, 1) * (0.7 + 0.3 * chips), mx, my))
