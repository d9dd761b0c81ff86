"""Iron, brass, steel and copper: their colours, a metal's sheen, worked brass, screw heads and
letters engraved into metal."""
import math

import numpy as np

from ..kit.shade import relief
from ..kit.text import font, text_mask

BRASS, IRON, STEEL, COPPER = (196, 150, 70), (74, 72, 80), (172, 176, 186), (184, 104, 60)


def metal_sheen(w, h, base, angle=0.5, bands=3, gloss=0.3, seed=0):
    """A flat worked metal: its colour with soft lighter bands across it, as brushed brass or steel shows."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    u = (xx * math.cos(angle) + yy * math.sin(angle)) / max(w, h)
    rng = np.random.default_rng(seed)
    wave = np.zeros_like(u)
    for k in range(bands):
        wave += np.sin(u * math.pi * (2 + 2 * k) + rng.uniform(0, 6)) / (k + 1)
    col = np.array(base, np.float32) / 255
    shade = 0.8 + 0.2 * wave / 1.8
    out = col[None, None, :] * shade[..., None] + gloss * np.clip(wave - 0.9, 0, 1)[..., None]
    return np.clip(out, 0, 1)


def brass_fill(pen, mask, radius=2.0, strength=0.6, gloss=0.3, base=BRASS, seed=0, angle=0.5):
    """Worked brass under mask: brushed bands, rounded by the light."""
    c = pen.c
    c.over(metal_sheen(c.w, c.h, base, angle=angle, seed=seed, gloss=0.18), mask)
    relief(c, mask, max(1.0, radius * pen.k), strength, gloss=gloss)
    return mask


def screw(pen, x, y, r=4.0, angle=0.6, col=BRASS):
    """A slotted screw head."""
    pen.fill(tuple(int(v * 0.5) for v in col), pen.ellipse(x - r - 0.8, y - r - 0.8, x + r + 0.8, y + r + 0.8))
    pen.fill(col, pen.ellipse(x - r, y - r, x + r, y + r), r * 0.5, 0.6, gloss=0.4)
    dx, dy = math.cos(angle) * r * 0.8, math.sin(angle) * r * 0.8
    pen.fill((50, 36, 18), pen.line([(x - dx, y - dy), (x + dx, y + dy)], max(0.9, r * 0.28)))


def engraved(c, text, size, cx, cy, col=(60, 40, 20), lit=(255, 236, 180), bold=True, serif=True):
    """Letters cut into metal or wood: dark, with a light lower edge."""
    name = ("DejaVuSerif-Bold.ttf" if bold else "DejaVuSerif.ttf") if serif else "DejaVuSans-Bold.ttf"
    m, _ = text_mask(text, font(name, size), pad=3)
    h, w = m.shape
    x, y = int(round(cx - w / 2)), int(round(cy - h / 2))
    c.add(lit, m * 0.35, x, y + 1)
    c.over(col, m * 0.92, x, y)
