"""Text as masks and pictures: the DejaVu faces, a text's mask, titles with outline, shadow and glow,
and a label painted onto a canvas."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from .blur_noise import blur, dilate
from .canvas import Canvas, mask_from
from .shapes import vgradient

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"


def font(name, size):
    return ImageFont.truetype(FONT_DIR + name, size)


def text_mask(text, fnt, pad=8, stroke=0):
    """Mask of a text rendered in the font; returns (mask, x offset, y offset of the box)."""
    box = fnt.getbbox(text, stroke_width=stroke)
    w, h = box[2] - box[0] + 2 * pad, box[3] - box[1] + 2 * pad
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).text((pad - box[0], pad - box[1]), text, font=fnt, fill=255, stroke_width=stroke,
                             stroke_fill=255)
    return mask_from(img), box


def fancy_text(text, fnt, top, bottom, outline=(40, 20, 8), outline_px=2, shadow=0.6, glow_col=None,
               glow_radius=10, pad=None):
    """A text picture: vertical colour gradient top->bottom, dark outline, drop shadow, optional glow."""
    pad = pad or (glow_radius * 2 + outline_px + 6)
    m, _ = text_mask(text, fnt, pad=pad)
    h, w = m.shape
    c = Canvas(w, h, alpha=0.0)
    if glow_col:
        g = blur(dilate(m, 2), glow_radius)
        c.over(glow_col, np.clip(g * 0.9, 0, 1))
    if shadow:
        sh = np.roll(np.roll(blur(dilate(m, outline_px), 2.0), 3, axis=0), 2, axis=1)
        c.over((0, 0, 0), sh * shadow)
    if outline_px:
        c.over(outline, dilate(m, outline_px))
    ys, _ = np.nonzero(m > 0.5)
    y0, y1 = (ys.min(), ys.max()) if len(ys) else (0, h)
    grad = vgradient(w, h, [(y0, top), (y1, bottom)])
    c.over(grad, m)
    return c


def label(c, text, size, col, cx=None, cy=None):
    mask, _box = text_mask(text, font("DejaVuSans-Bold.ttf", size), pad=2)
    mh, mw = mask.shape
    x = int((c.w if cx is None else 2 * cx) / 2 - mw / 2)
    y = int((c.h if cy is None else 2 * cy) / 2 - mh / 2)
    c.over(col, mask, x, y)
    return c
