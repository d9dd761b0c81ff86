"""Cloth: sailcloth and canvas lying in folds, and linen wound in strips round a shape (the
mummy's wrappings), worked on a finer grid than the picture and brought down to it."""
import math

import numpy as np
from PIL import Image

from ..kit.blur_noise import blur_f, noise2d
from ..kit.canvas import M
from ..kit.shade import LIGHT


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


LINEN = (196, 182, 146)

SS = 3  # the wrappings are worked finer than the picture, then brought down to it
UNDER = (132, 112, 82)  # the older, darker layer of linen showing where the strips part
BURNER = np.array((-0.74, -0.40, 0.54), np.float32) / np.linalg.norm((-0.74, -0.40, 0.54))


def _fine(a):
    """A picture-sized array spread over the finer grid."""
    h, w = a.shape
    return np.asarray(Image.fromarray(a.astype(np.float32), "F").resize((w * SS, h * SS), Image.BILINEAR))


def _coarse(a):
    """The finer grid brought back to the picture's pixels."""
    h, w = a.shape[0] // SS, a.shape[1] // SS
    return a.reshape(h, SS, w, SS, *a.shape[2:]).mean(axis=(1, 3))


def _rounding(m):
    """A shape read as rounded like a limb: its height (0 at the rim, 1 along its middle, by the distance in from
    the rim) and the burner's light on it."""
    cur = m > 0.5
    d = np.zeros(m.shape, np.float32)
    step = 0
    while cur.any():
        d += cur
        e = cur.copy()
        e[1:] &= cur[:-1]
        e[:-1] &= cur[1:]
        e[:, 1:] &= cur[:, :-1]
        e[:, :-1] &= cur[:, 1:]
        if step % 2:
            e[1:, 1:] &= cur[:-1, :-1]
            e[:-1, :-1] &= cur[1:, 1:]
            e[1:, :-1] &= cur[:-1, 1:]
            e[:-1, 1:] &= cur[1:, :-1]
        cur, step = e, step + 1
    d = blur_f(d, 2.5) * m
    r = max(float(d.max()), 1.0)
    height = np.sqrt(np.clip(d * (2 * r - d), 0, None))
    gy, gx = np.gradient(height)
    norm = np.sqrt(gx * gx + gy * gy + 1)
    lit = np.clip((-gx * BURNER[0] - gy * BURNER[1] + BURNER[2]) / norm, 0, 1)
    return height / max(float(height.max()), 1e-3), lit


def wound_linen(c, mask, seed, along=90.0, slant=0.2, widths=(4.5, 7.0), tone=1.0, bow=2.0, gaps=0.3):
    """Linen wound round the shape under mask: strips of their own widths and tones lying across the direction
    along (degrees, 90 runs down the picture), each lit on its upper edge and shaded where it passes under the
    next, bowed and lit by the shape's roundness; a darker layer where they part, frayed edges, stains of age."""
    w, h = c.w, c.h
    m = mask.full(w, h) if isinstance(mask, M) else mask
    if m.max() <= 0:
        return
    rng = np.random.default_rng(seed)
    hn, lit = _rounding(m)
    hn, lit, mf = _fine(hn), _fine(lit), _fine(m)
    yy, xx = np.mgrid[0:h * SS, 0:w * SS].astype(np.float32)
    xx, yy = (xx + 0.5) / SS, (yy + 0.5) / SS
    a = math.radians(along)
    t = xx * math.cos(a) + yy * math.sin(a)
    s = yy * math.cos(a) - xx * math.sin(a)
    tp = t + slant * s - bow * hn + 1.0 * (_fine(noise2d(w, h, rng, cell=12, octaves=2)) - 0.5)
    inside = mf > 0.01
    lo, hi = float(tp[inside].min()) - 8, float(tp[inside].max()) + 8
    s_lo, s_hi = float(s[inside].min()), float(s[inside].max())
    s_mid = (s_lo + s_hi) / 2
    bounds = [lo]
    while bounds[-1] < hi:
        bounds.append(bounds[-1] + rng.uniform(*widths))
    n = len(bounds)
    # Each strip's edge: its own slight slant, ragged where it frays.
    grid = np.linspace(s_lo - 4, s_hi + 4, 64, dtype=np.float32)
    lower = np.full(tp.shape, -1e9, np.float32)
    upper = np.full(tp.shape, 1e9, np.float32)
    idx = np.zeros(tp.shape, np.int32)
    for i, b in enumerate(bounds):
        edge = b + rng.normal(0, 0.05) * (s - s_mid)
        if rng.uniform() < 0.35:
            edge = edge + np.interp(s, grid, rng.normal(0, 0.3, grid.size)).astype(np.float32)
        below = edge <= tp
        take = below & (edge > lower)
        lower = np.where(take, edge, lower)
        idx = np.where(take, i, idx)
        upper = np.where(~below & (edge < upper), edge, upper)
    f = np.clip((tp - lower) / np.maximum(upper - lower, 0.5), 0, 1)
    # Each strip's tone: paler or browner, warmer or greyer linen.
    warm = rng.uniform(0, 1, n).astype(np.float32)[idx][..., None]
    hue = warm * np.array((1.0, 0.95, 0.82), np.float32) + (1 - warm) * np.array((0.97, 0.96, 0.93), np.float32)
    col = np.array(LINEN, np.float32) / 255 * tone * rng.uniform(0.8, 1.07, n).astype(np.float32)[idx][..., None] * hue
    # Threads running along each strip, and the weave's grain.
    threads = rng.uniform(-1, 1, (n, 48)).astype(np.float32)
    col *= (1 + 0.03 * threads[idx, np.clip((f * 47).astype(np.int32), 0, 47)]
            + 0.08 * (_fine(noise2d(w, h, rng, cell=2, octaves=1)) - 0.5))[..., None]
    # Lit along its upper edge, shaded down into the fold where the next strip lies over it.
    lip = np.clip(1 - f / 0.16, 0, 1) * (0.35 + 0.65 * lit)
    fold = np.clip((f - 0.5) / 0.5, 0, 1) ** 1.6
    shade = 1 + 0.32 * lip - 0.45 * fold
    # Where a strip falls short of the next, the layer beneath shows, dark and in shadow.
    gap = np.zeros(tp.shape, np.float32)
    for i in np.nonzero(rng.uniform(0, 1, n) < gaps)[0]:
        centre, half, depth = rng.uniform(s_lo, s_hi), rng.uniform(2.5, 7), rng.uniform(0.25, 0.55)
        reach = np.sqrt(np.clip(1 - ((s - centre) / half) ** 2, 0, 1)) * depth
        gap = np.maximum(gap, ((idx == i) & (f > 1 - reach)).astype(np.float32))
    under = np.array(UNDER, np.float32) / 255 * tone * (0.75 + 0.25 * np.sin((t - slant * s) * 1.3))[..., None]
    col = col * shade[..., None] * (1 - gap[..., None]) + under * (1 - 0.4 * fold)[..., None] * gap[..., None]
    # Stains of age: brown patches with darker tide marks, and the shape's roundness in the burner's light.
    stain = _fine(noise2d(w, h, rng, cell=16, octaves=3))
    blot = np.clip((stain - 0.58) * 4, 0, 1)
    tide = np.exp(-((stain - 0.585) / 0.012) ** 2) * 0.1
    col *= (1 - blot[..., None] * np.array((0.2, 0.28, 0.4), np.float32)) * (1 - tide)[..., None]
    col *= (0.34 + 0.8 * lit)[..., None]
    # At the rim the folds between strips notch the outline.
    rim = np.clip(1 - _coarse(hn) / 0.12, 0, 1)
    c.over(np.clip(_coarse(col), 0, 1), m * (1 - 0.85 * rim * _coarse(fold * (1 - gap))))
