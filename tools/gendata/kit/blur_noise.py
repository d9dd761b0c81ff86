"""Blurs, grown masks and noise: Gaussian blurs of masks and float arrays, the alpha that lets a
thing take the mouse over its gaps, 1-D and 2-D value noise, dither against banding and fixed seeds."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from .canvas import mask_from


def blur(mask, radius):
    img = Image.fromarray((np.clip(mask, 0, 1) * 255).astype(np.uint8), "L")
    return mask_from(img.filter(ImageFilter.GaussianBlur(radius)))


def blur_f(arr, radius):
    """Gaussian blur of a float array (separable, edges clamped)."""
    r = max(1, int(math.ceil(radius * 3)))
    k = np.exp(-0.5 * (np.arange(-r, r + 1, dtype=np.float32) / max(radius, 1e-3)) ** 2)
    k /= k.sum()
    out = arr.astype(np.float32)
    for axis in (0, 1):
        pad = [(0, 0)] * out.ndim
        pad[axis] = (r, r)
        p = np.pad(out, pad, mode="edge")
        acc = np.zeros_like(out)
        n = out.shape[axis]
        for i, w in enumerate(k):
            acc += w * np.take(p, np.arange(i, i + n), axis=axis)
        out = acc
    return out


def smooth_noise(n, rng, octaves=4, scale=64.0):
    """1-D smooth noise in -1..1 of length n."""
    out = np.zeros(n, np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        step = scale / (2 ** o)
        k = int(n / step) + 3
        pts = rng.uniform(-1, 1, k).astype(np.float32)
        x = np.arange(n, dtype=np.float32) / step
        i = np.floor(x).astype(int)
        f = x - i
        f = f * f * (3 - 2 * f)
        out += amp * (pts[i] * (1 - f) + pts[i + 1] * f)
        total += amp
        amp *= 0.5
    return out / total


def noise2d(w, h, rng, cell=32, octaves=3):
    """2-D value noise in 0..1."""
    out = np.zeros((h, w), np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        c = max(2, int(cell / (2 ** o)))
        gw, gh = w // c + 2, h // c + 2
        grid = rng.uniform(0, 1, (gh, gw)).astype(np.float32)
        img = Image.fromarray(grid, "F").resize((gw * c, gh * c), Image.BICUBIC)
        out += amp * np.asarray(img, np.float32)[:h, :w]
        total += amp
        amp *= 0.5
    return np.clip(out / total, 0, 1)


def dilate(mask, radius):
    img = Image.fromarray((np.clip(mask, 0, 1) * 255).astype(np.uint8), "L")
    return mask_from(img.filter(ImageFilter.MaxFilter(2 * radius + 1)))


def grip(c, radius=8):
    """Lets a thing take the mouse where the eye takes it in: the narrow gaps between its parts (up to about
    twice radius) and the holes they enclose (between a wheel's spokes, inside a hook's curve) get the least
    alpha, unseen. What counts as the thing is its pixels of half alpha or more."""
    pad = radius + 1
    seen = np.pad((c.a >= 0.5).astype(np.uint8) * 255, pad)
    img = Image.fromarray(seen, "L")
    size = 2 * radius + 1
    closed = img.filter(ImageFilter.MaxFilter(size)).filter(ImageFilter.MinFilter(size))
    shape = Image.new("L", (closed.width + 2, closed.height + 2), 0)
    shape.paste(closed, (1, 1))
    ImageDraw.floodfill(shape, (0, 0), 128)
    inside = (np.asarray(shape)[1 + pad:-1 - pad, 1 + pad:-1 - pad] != 128)
    c.a = np.where(inside, np.maximum(c.a, 1.5 / 255), c.a).astype(np.float32)
    return c


def dither(c, rng):
    """A trace of noise so that smooth light does not band into steps."""
    c.rgb += (rng.uniform(-0.5, 0.5, c.rgb.shape).astype(np.float32) / 255.0)


def fixed_seed(*values):
    """A fixed seed from whole numbers, so that the same shape gets the same grain."""
    s = 17
    for v in values:
        s = (s * 131 + int(v)) % 2147483647
    return s
