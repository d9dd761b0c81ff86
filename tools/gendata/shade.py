"""Light and form for painted things: a flat shape rounded by the light (relief), turned shapes (cylinders),
metals and the shadows things cast on a wall or a floor. Works on paint.Canvas pictures."""
import math

import numpy as np

from .kit.blur_noise import noise2d
from .kit.shade import LIGHT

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


def folded_cloth(w, h, base, rng, waves, grain=0.18, weave=0.0, bend=3.0):
    """A cloth's colour over w x h: soft folds (waves of (kx, ky, height), bent by noise) lit by the lamps,
    the wool's grain, and a fine weave of threads if weave > 0."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    bend = noise2d(w, h, rng, cell=40, octaves=2) * bend
    field = sum(a * np.sin(kx * xx + ky * yy + bend) for kx, ky, a in waves)
    gy, gx = np.gradient(field)
    lit = np.clip(1.0 - (gx * LIGHT[0] + gy * LIGHT[1]) * 1.6, 0.45, 1.35)
    tex = 1.0 - grain / 2 + grain * noise2d(w, h, rng, cell=2, octaves=1)
    if weave:
        tex = tex * (1.0 + weave * np.sin(xx * 2.1) * np.sin(yy * 2.1))
    return np.clip(np.array(base, np.float32)[None, None, :] / 255 * (lit * tex)[..., None], 0, 1)
