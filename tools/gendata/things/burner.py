"""The keeper's paraffin burner: its stand, tank, riser and rose, put together stage by stage,
its loose parts with their numbered paper tags, and the burner on the work table."""
import math

from ..kit.canvas import Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import glow, radial_at
from ..materials.metal import BRASS, COPPER, IRON, STEEL
from ..materials.wood import wood_tex
from .workshop import DARK_IRON, PAPER


# --- the burner ----------------------------------------------------------------------------------
# Drawn in a 200 x 200 frame: its foot stands at y 190, its middle is x 100.

def burner_base(pen):
    """The iron stand: a ring on three feet with the socket the tank sits in."""
    for fx in (46, 100, 154):
        pen.fill(DARK_IRON, pen.poly([(fx - 6, 176), (fx + 6, 176), (fx + 9, 192), (fx - 9, 192)]), 1.5)
    pen.fill(IRON, pen.ellipse(28, 166, 172, 186), 3, gloss=0.15)
    pen.fill(DARK_IRON, pen.ellipse(40, 168, 160, 180))
    pen.fill(IRON, pen.ellipse(44, 166, 156, 178), 2)
    pen.turned((96, 94, 104), pen.rounded(84, 156, 116, 176, 3), 84, 116, gloss=0.25)
    pen.fill((30, 28, 32), pen.ellipse(88, 153, 112, 160))


def burner_tank(pen, loose=False):
    """The brass paraffin tank with its filler cap and pump; loose, it stands by itself (no socket under it)."""
    body = pen.ellipse(44, 112, 156, 176)
    pen.turned(BRASS, body, 44, 156, gloss=0.5)
    pen.c.multiply(0.72, pen.ellipse(44, 150, 156, 176) * body)  # its lower half turns away from the lamp
    relief(pen.c, body, 3 * pen.k, 0.5)
    pen.fill((150, 106, 44), pen.poly([(46, 144), (154, 144), (154, 147), (46, 147)]) * body)  # the seam
    pen.turned(BRASS, pen.rounded(60, 104, 78, 118, 3), 60, 78, gloss=0.4)  # the filler cap
    pen.fill((120, 84, 36), pen.poly([(58, 116), (80, 116), (80, 120), (58, 120)]))
    pen.turned(STEEL, pen.poly([(134, 88), (140, 88), (140, 122), (134, 122)]), 134, 140, gloss=0.5)  # the pump
    pen.fill((110, 60, 36), pen.rounded(126, 82, 148, 92, 4), 1.5, gloss=0.2)
    pen.turned(BRASS, pen.rounded(88, 110, 112, 122, 3), 88, 112, gloss=0.4)  # the riser's socket
    if loose:
        pen.fill((70, 52, 30), pen.ellipse(60, 170, 140, 180), alpha=0.5)


def burner_riser(pen):
    """The riser: a brass pipe with its red valve wheel and the vaporiser coil round its top."""
    pen.turned(BRASS, pen.poly([(95, 58), (105, 58), (105, 114), (95, 114)]), 95, 105, gloss=0.45)
    pen.turned((180, 140, 64), pen.rounded(91, 96, 109, 106, 2), 91, 109)
    pen.fill((70, 66, 70), pen.poly([(105, 99), (120, 99), (120, 103), (105, 103)]))
    pen.fill((170, 40, 30), pen.ellipse(116, 88, 134, 114, width=4), 1.5, gloss=0.3)  # the valve wheel
    pen.fill((170, 40, 30), pen.poly([(124, 90), (126, 90), (126, 112), (124, 112)]))
    pen.fill((170, 40, 30), pen.poly([(117, 100), (133, 100), (133, 102), (117, 102)]))
    for k in range(4):  # the coil
        y = 64 + k * 7
        pen.fill(COPPER, pen.ellipse(86, y, 114, y + 8, width=3), 1, gloss=0.4)


def burner_head(pen):
    """The burner's rose: a perforated brass cup on a short neck, three prongs round it for the pot."""
    pen.turned(BRASS, pen.poly([(94, 52), (106, 52), (104, 62), (96, 62)]), 94, 106)
    cup = pen.poly([(74, 34), (126, 34), (118, 52), (82, 52)])
    pen.turned(BRASS, cup, 74, 126, gloss=0.5)
    pen.fill((236, 200, 120), pen.ellipse(74, 30, 126, 38), 1.5)
    pen.fill((60, 40, 20), pen.ellipse(80, 31, 120, 37))
    for k in range(6):
        x = 82 + k * 7
        pen.fill((70, 48, 24), pen.ellipse(x, 42, x + 3, 45))
    for px, lean in ((72, -10), (100, 0), (128, 10)):
        pen.fill(IRON, pen.line([(px, 40), (px + lean, 20)], 3), 1)


def burner_flame(pen, c=None):
    """The roaring flame over the rose, and its light."""
    c = pen.c
    x, y = pen.p([(100, 30)])[0]
    k = pen.k
    c.add((255, 170, 80), glow(c.w, c.h, x, y - 12 * k, 80 * k, 2.0) * 0.6)
    pen.fill((255, 150, 40), pen.poly([(78, 32), (122, 32), (114, 10), (104, -14), (100, 2), (94, -8), (86, 12)]),
             alpha=0.85)
    pen.fill((255, 220, 120), pen.poly([(84, 32), (116, 32), (108, 12), (100, -2), (92, 14)]), alpha=0.9)
    pen.fill((120, 170, 255), pen.poly([(88, 32), (112, 32), (104, 20), (100, 14), (96, 20)]), alpha=0.9)
    c.add((255, 250, 230), radial_at(c.w, c.h, x, y - 4 * k, 10 * k, 8 * k, 1.0) * 0.8)


def burner_stage(n, w=200, h=200, ox=0.0, oy=0.0, k=1.0):
    """The burner with n - 1 parts on it; the fourth stage burns."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, ox, oy, k)
    burner_base(pen)
    if n >= 2:
        burner_tank(pen)
    if n >= 3:
        burner_riser(pen)
    if n >= 4:
        burner_head(pen)
        burner_flame(pen)
    return c


def tag(c, x, y, number, size=24, angle=-0.2):
    """A keeper's paper tag on a string, its number in ink, centred at (x, y)."""
    from ..kit.text import label
    t = Canvas(size + 8, size + 8, alpha=0.0)
    tp = Pen(t, 4, 4, size / 24)
    tp.fill(PAPER, tp.poly([(0, 4), (18, 0), (24, 4), (24, 24), (0, 24)]), 1.5, 0.35)
    tp.fill((120, 100, 70), tp.ellipse(17, 3, 21, 7))
    label(t, str(number), int(size * 0.62), (50, 30, 20), t.w / 2 - 1, t.h / 2 + size * 0.08)
    from PIL import Image
    from ..kit.canvas import from_image
    rot = from_image(t.image().rotate(math.degrees(angle), Image.BICUBIC, expand=True))
    cast_shadow(c, _placed_alpha(c, rot, x, y), 2, 3, 2.0, 0.45)
    c.paste(rot, int(x - rot.w / 2), int(y - rot.h / 2))


def _placed_alpha(c, piece, x, y):
    from ..kit.canvas import M
    return M(piece.a, int(x - piece.w / 2), int(y - piece.h / 2))


def burner_part(n, w, h):
    """A loose part of the burner as it lies by the stand, with its numbered tag, filling a w x h picture."""
    c = Canvas(w, h, alpha=0.0)
    if n == 1:
        pen = Pen(c, w / 2 - 100 * 0.86, h - 180 * 0.86 - 4, 0.86)
        burner_tank(pen, loose=True)
        tag(c, w * 0.2, h * 0.28, 1)
    elif n == 2:
        # The riser lies on its side.
        pen = Pen(c, w / 2, h / 2 + 4, 1.0)
        piece = Canvas(200, 200, alpha=0.0)
        burner_riser(Pen(piece, 0, 0, 1.0))
        from PIL import Image
        from ..kit.canvas import from_image
        turned_piece = from_image(piece.image().rotate(-80, Image.BICUBIC, center=(100, 86)))
        box = turned_piece.image().getbbox()
        part = from_image(turned_piece.image().crop(box))
        scale = min((w - 10) / part.w, (h - 14) / part.h, 0.95)
        part = from_image(part.image().resize((max(1, int(part.w * scale)), max(1, int(part.h * scale))),
                                              Image.LANCZOS))
        c.paste(part, int(w / 2 - part.w / 2), int(h / 2 - part.h / 2 + 6))
        del pen
        tag(c, w * 0.2, h * 0.3, 2)
    else:
        pen = Pen(c, w / 2 - 100 * 1.1, h / 2 - 48, 1.1)
        burner_head(pen)
        tag(c, w * 0.18, h * 0.3, 3)
    return c


def burner_object(open_, w=120, h=100):
    """The burner on the work table: its stand with the three parts lying by it (to be put together in the
    close-up), or put together and burning, its flame at (60, 10)."""
    c = Canvas(w, h, alpha=0.0)
    k = 0.5
    pen = Pen(c, 60 - 100 * k, h - 4 - 192 * k, k)
    if open_:
        burner_base(pen)
        burner_tank(pen)
        burner_riser(pen)
        burner_head(pen)
        burner_flame(pen)
        return c
    # Its parts packed in a little crate (the crate covers the picture's middle, where a click takes the
    # burner), the riser and the rose showing over its rim; the stand and the tank beside it.
    k = 0.5
    burner_riser(Pen(c, 70 - 100 * k, -2, k))
    burner_head(Pen(c, 48 - 100 * k, 16, k))
    crate = Pen(c, 0, 0, 1).poly([(34, 46), (86, 46), (86, 96), (34, 96)])
    c.over(wood_tex(w, h, (136, 96, 60), 79, 0.25, along_y=False), crate)
    relief(c, crate, 2, 0.6)
    pen = Pen(c, 0, 0, 1)
    for y in (62, 79):
        c.multiply(0.55, pen.poly([(34, y), (86, y), (86, y + 1.5), (34, y + 1.5)]))
    c.over((40, 28, 18), pen.poly([(36, 46), (84, 46), (84, 49), (36, 49)]))
    burner_base(Pen(c, 22 - 100 * 0.3, h - 3 - 192 * 0.3, 0.3))
    burner_tank(Pen(c, 102 - 100 * 0.3, h - 3 - 180 * 0.3, 0.3), loose=True)
    return c
