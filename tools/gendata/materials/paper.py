"""Paper: its colour with fibres and blotches, for charts, logs, cards and notes."""
import numpy as np

from ..kit.blur_noise import noise2d


def paper(w, h, rng, base=(238, 220, 178), stain=0.0):
    """Paper colour with fibres and blotches (an HxWx3 array)."""
    n = noise2d(w, h, rng, cell=18, octaves=3)
    fine = noise2d(w, h, rng, cell=3, octaves=1)
    col = np.empty((h, w, 3), np.float32)
    col[:] = np.array(base, np.float32) / 255
    col *= (0.9 + 0.12 * n + 0.04 * fine)[..., None]
    if stain:
        blot = np.clip(noise2d(w, h, rng, cell=60, octaves=2) * 2.2 - 1.2, 0, 1) * stain
        col *= 1 - blot[..., None] * np.array([0.12, 0.2, 0.34], np.float32)
    return col
