"""The close-up's frame: where its backdrop lies on the screen (BACK_X, BACK_Y, BACK_W,
BACK_H), the board of planks it is painted on, and the canvas and lamplight the close-ups paint their backdrop
with."""
import numpy as np

from ..kit.blur_noise import fixed_seed, noise2d
from ..kit.canvas import Canvas
from ..kit.shade import Pen
from ..kit.shapes import radial, vgradient

BACK_X, BACK_Y, BACK_W, BACK_H = 262, 150, 500, 420


def closeup_back(top, bottom):
    """A close-up's backdrop: a board of planks in the colours given, grained and worn, lit by a lamp above
    its middle and dark toward the corners."""
    c = Canvas(BACK_W, BACK_H)
    c.rgb = vgradient(BACK_W, BACK_H, [(0, top), (BACK_H, bottom)])
    rng = np.random.default_rng(fixed_seed(*top, *bottom))
    # Upright planks with their own grain and tone, and dark seams.
    streak = noise2d(BACK_W // 5 + 2, BACK_H, rng, cell=8, octaves=3)
    streak = np.repeat(streak, 5, axis=1)[:, :BACK_W]
    blotch = noise2d(BACK_W, BACK_H, rng, cell=40, octaves=3)
    tone = np.ones(BACK_W, np.float32)
    seams = np.zeros(BACK_W, np.float32)
    x = 0
    while x < BACK_W:
        pw = int(rng.integers(56, 96))
        tone[x:x + pw] = rng.uniform(0.86, 1.1)
        seams[x:x + 2] = 1
        if x + 2 < BACK_W:
            seams[x + 2] = -0.6  # the lit edge of the next plank
        x += pw
    shade = tone[None, :] * (0.82 + 0.22 * streak + 0.16 * blotch)
    c.rgb *= shade[..., None]
    c.rgb *= (1 - 0.55 * np.clip(seams, 0, 1))[None, :, None]
    c.rgb = np.clip(c.rgb * (1 + 0.25 * np.clip(-seams, 0, 1))[None, :, None], 0, 1)
    # Lamplight from above the middle, dark corners.
    c.rgb *= (0.5 + 0.62 * radial(BACK_W, BACK_H, BACK_W / 2, BACK_H * 0.3, BACK_W * 0.85, BACK_H * 0.95,
                                  0.9))[..., None]
    c.add((255, 190, 120), radial(BACK_W, BACK_H, BACK_W / 2, BACK_H * 0.25, BACK_W * 0.45, BACK_H * 0.4,
                                  1.8) * 0.12)
    # A bevelled frame: a light top and left edge, a dark bottom and right.
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.35, 0, 1)
    c.rgb[:, :4] = np.clip(c.rgb[:, :4] * 1.2, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c


def back_canvas():
    """The close-up's backdrop as a canvas, and a pen that draws on it in screen coordinates."""
    c = Canvas(BACK_W, BACK_H)
    return c, Pen(c, -BACK_X, -BACK_Y, 1)


def finish_back(c, lamp=(0.3, 0.1), strength=0.22):
    """Lamplight from the upper left over the whole backdrop, dark toward its corners, and its bevelled edge."""
    lx, ly = lamp[0] * BACK_W, lamp[1] * BACK_H
    c.rgb *= (0.55 + 0.55 * radial(BACK_W, BACK_H, lx, ly, BACK_W * 1.2, BACK_H * 1.3, 0.9))[..., None]
    c.add((255, 200, 130), radial(BACK_W, BACK_H, lx, ly, BACK_W * 0.6, BACK_H * 0.6, 1.8) * strength)
    np.clip(c.rgb, 0, 1, out=c.rgb)
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.3, 0, 1)
    c.rgb[:, :4] = np.clip(c.rgb[:, :4] * 1.15, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c
