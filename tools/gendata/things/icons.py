"""The things in the bag as their 72 x 72 pictures: painted and lit like the things in the scenes, each with a
soft shadow under it (the strip's slots are dark wood)."""
import math

import numpy as np

from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial
from ..materials.metal import BRASS, IRON, STEEL

SIZE = 72


def _shadowed(parts, c):
    """Lays the soft shadow of the masks in parts under what c will show."""
    shadow = Canvas(c.w, c.h, alpha=0.0)
    for m in parts:
        cast_shadow(shadow, m, 2, 3, 2, 0.5)
    c.paste(shadow, 0, 0)


def match():
    """A long kitchen match, its red head."""
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    stick = pen.line([(12, 60), (54, 18)], 5)
    head = pen.ellipse(49, 7, 65, 23)
    _shadowed([stick, head], c)
    pen.fill((226, 200, 150), stick, 1.5, 0.6)
    pen.fill((180, 40, 30), head, 3, 0.6, gloss=0.35)
    return c


def hairpin():
    """The hairpin: a dark steel wire bent double, one leg crimped, a bead on each tip."""
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    wave = [(14 + k * 4 + 2.2 * math.sin(k * 1.3) * 0.7, 58 - k * 4 - 2.2 * math.sin(k * 1.3) * 0.7)
            for k in range(12)]
    legs = [pen.line([(20, 62), (60, 22)], 2.6), pen.line(wave, 2.6),
            pen.arc(54, 12, 68, 26, 225, 405, 2.6)]
    _shadowed(legs, c)
    for m in legs:
        pen.fill((60, 58, 70), m, 1.2, 0.6, gloss=0.6)
    for x, y in ((20, 62), wave[0]):
        pen.fill((34, 32, 40), pen.ellipse(x - 3, y - 3, x + 3, y + 3), 1.5, 0.6, gloss=0.6)
    return c


def rope():
    """A coil of hemp rope with its loose end: twisted strands round and round."""
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    rings = [pen.ellipse(6 + k * 4, 24 + k * 2.6, 66 - k * 4, 62 - k * 2.6, width=7) for k in range(4)]
    end = pen.line([(36, 30), (48, 14), (60, 10)], 6)
    _shadowed(rings + [end], c)
    hemp = (190, 152, 96)
    for m in rings + [end]:
        pen.fill(hemp, m, 2, 0.6)
    # The twist of the strands.
    yy, xx = np.mgrid[0:SIZE, 0:SIZE].astype(np.float32)
    twist = (np.sin((xx + yy) * 1.6) > 0.2).astype(np.float32)
    body = np.clip(sum(m.full(SIZE, SIZE) for m in rings + [end]), 0, 1)
    c.multiply(0.78, M(twist * body, 0, 0))
    c.multiply(0.5, pen.ellipse(30, 38, 42, 48))  # the coil's hollow
    return c


def _key_parts(pen, bow_r, length, bits):
    """A key across the picture: its bow (ring) at the left, the shank and the bit's teeth; returns the masks."""
    parts = [pen.ellipse(0, 0, 2 * bow_r, 2 * bow_r, width=bow_r * 0.5),
             pen.rounded(2 * bow_r - 2, bow_r - 2.5, length, bow_r + 2.5, 2)]
    for x0, x1, drop in bits:
        parts.append(pen.poly([(x0, bow_r + 2), (x1, bow_r + 2), (x1, bow_r + 2 + drop), (x0, bow_r + 2 + drop)]))
    return parts


def small_key():
    """The small iron key from behind the little door."""
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 6, 26, 1)
    parts = _key_parts(pen, 10, 60, [(46, 51, 9), (54, 59, 6)])
    _shadowed(parts, c)
    for m in parts:
        pen.fill((150, 146, 156), m, 1.8, 0.6, gloss=0.45)
    return c


def boat_key():
    """The boathouse key: a big iron key with a red tag on a string, "Boathouse, pier"."""
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 4, 18, 1)
    parts = _key_parts(pen, 13, 64, [(48, 54, 12), (57, 64, 8)])
    tag = Pen(c, 0, 0, 1).poly([(6, 50), (28, 46), (32, 62), (10, 67)])
    string = Pen(c, 0, 0, 1).line([(14, 30), (12, 44), (16, 50)], 1)
    _shadowed(parts + [tag], c)
    for m in parts:
        pen.fill(IRON, m, 2, 0.6, gloss=0.4)
    p = Pen(c, 0, 0, 1)
    p.fill((200, 190, 170), string)
    p.fill((176, 50, 36), tag, 2, 0.5)
    p.fill((236, 220, 200), p.ellipse(9, 52, 13, 56))
    for k in range(2):
        p.fill((240, 220, 200), p.line([(15, 55 + k * 4), (27, 53 + k * 4)], 0.8), alpha=0.8)
    return c


def chart():
    """The keeper's sea chart, folded once: paper with the coast's outline, soundings, a compass rose and a red
    course."""
    from ..materials.paper import paper
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    sheet = pen.poly([(5, 12), (67, 7), (66, 62), (7, 66)])
    _shadowed([sheet], c)
    c.over(paper(SIZE, SIZE, np.random.default_rng(281), base=(232, 218, 176)), sheet)
    land = pen.poly([(7, 14), (30, 12), (34, 22), (26, 34), (16, 40), (8, 44)])
    c.over((196, 170, 120), land * sheet)
    pen.fill((110, 80, 50), pen.line([(30, 12), (34, 22), (26, 34), (16, 40), (8, 44)], 1))
    c.over((150, 180, 190), sheet * M(np.clip(1 - land.full(SIZE, SIZE), 0, 1), 0, 0) * np.float32(0.25))
    for x, y in ((40, 24), (48, 40), (30, 52), (56, 20), (44, 56)):  # soundings
        pen.fill((90, 90, 110), pen.ellipse(x - 1, y - 1, x + 1, y + 1))
    rose = (52, 50)
    for a in range(8):
        ang = a * math.pi / 4
        r = 8 if a % 2 == 0 else 4
        pen.fill((70, 60, 80), pen.poly([(rose[0], rose[1]), (rose[0] + math.sin(ang - 0.25) * 2, rose[1] - math.cos(ang - 0.25) * 2),
                                         (rose[0] + math.sin(ang) * r, rose[1] - math.cos(ang) * r)]))
    pen.fill((180, 40, 30), pen.line([(22, 36), (38, 40), (56, 30)], 1.4))  # the course
    pen.fill((180, 40, 30), pen.ellipse(54, 28, 59, 33))
    c.multiply(0.8, pen.poly([(35, 9), (37, 9), (37, 64), (35, 64)]))  # the fold
    relief(c, sheet, 2, 0.35)
    return c


def compass():
    """The keeper's brass compass: a round case with its ring, a card with the points and a red and steel
    needle under the glass."""
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    case = pen.ellipse(6, 6, 66, 66)
    ring = pen.ellipse(22, 0, 50, 10, width=3)
    _shadowed([case, ring], c)
    pen.fill(BRASS, ring, 1.5, 0.6, gloss=0.4)
    pen.fill(BRASS, case, 4, 0.6, gloss=0.4)
    card = pen.ellipse(13, 13, 59, 59)
    pen.fill((236, 228, 204), card, 3, 0.4)
    for k in range(16):
        a = k * math.pi / 8
        r0, r1 = 19, 22 if k % 4 else 17
        pen.fill((70, 60, 50), pen.line([(36 + math.sin(a) * r0, 36 - math.cos(a) * r0),
                                         (36 + math.sin(a) * r1, 36 - math.cos(a) * r1)], 0.9))
    pen.fill((190, 36, 28), pen.poly([(36, 16), (40, 36), (32, 36)]), 1, 0.5, gloss=0.3)
    pen.fill(STEEL, pen.poly([(32, 36), (40, 36), (36, 56)]), 1, 0.5, gloss=0.3)
    pen.fill(BRASS, pen.ellipse(33, 33, 39, 39), 1, 0.6, gloss=0.5)
    c.add((255, 255, 255), radial(SIZE, SIZE, 28, 24, 12, 8, 1.5) * 0.4 * card.full(SIZE, SIZE))  # the glass
    return c


def oilcan():
    """The keeper's oil can: a red-painted tin with a long brass spout, its handle over the top and a worn label."""
    from ..kit.text import label
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    body = pen.rounded(12, 28, 52, 66, 7)
    spout = pen.poly([(46, 36), (66, 12), (69, 15), (52, 42)])
    handle = pen.arc(18, 12, 44, 40, 180, 360, 4)
    cap = pen.rounded(26, 22, 38, 29, 2)
    _shadowed([body, spout, handle], c)
    pen.fill((60, 44, 34), handle, 1.5, 0.6, gloss=0.3)
    pen.fill(BRASS, spout, 1.5, 0.6, gloss=0.45)
    pen.turned((170, 40, 30), body, 12, 52, gloss=0.3)
    pen.fill(BRASS, cap, 1.5, 0.6, gloss=0.4)
    plate = pen.rounded(18, 40, 46, 54, 2)
    pen.fill((224, 206, 160), plate, 1, 0.4)
    label(c, "OIL", 10, (120, 30, 24), 32, 47)
    c.multiply(0.85, pen.rounded(12, 60, 52, 66, 4))
    return c


def lantern(state):
    """The keeper's ship's lantern: a dark iron cage with brass fittings (the bail, the hood's rim, the fount)
    round a glass chimney; state "empty" (clear glass, a dry wick), "full" (lamp oil showing amber in the
    glass fount) or "lit" (a flame and its glow through the glass)."""
    from ..kit.shapes import glow
    c = Canvas(SIZE, SIZE, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    bail = pen.arc(27, 0, 45, 16, 180, 360, 3)
    hood = pen.poly([(18, 19), (54, 19), (46, 10), (26, 10)])
    chimney = pen.rounded(31, 5, 41, 12, 2)
    glass = pen.rounded(21, 19, 51, 53, 4)
    fount = pen.rounded(17, 52, 55, 63, 4)
    foot = pen.rounded(20, 62, 52, 68, 2)
    bars = [pen.rounded(x - 1.6, 18, x + 1.6, 54, 1) for x in (22, 30, 42, 50)]
    hoops = [pen.arc(20, y - 4, 52, y + 4, 0, 180, 2) for y in (30, 42)]
    _shadowed([bail, hood, glass, fount, foot], c)
    if state == "lit":
        c.add((255, 176, 80), glow(SIZE, SIZE, 36, 36, 34, 2.0) * 0.75)
    # The glass: clear and cool when empty, warm when it burns; its gloss down the lit side.
    tint = (255, 184, 92) if state == "lit" else (176, 196, 206)
    c.over(tint, glass * np.float32(0.95 if state == "lit" else 0.4))
    if state == "full":
        # The fount's glass band shows the oil.
        pen.fill((222, 150, 36), pen.rounded(21, 43, 51, 53, 2), 1.2, 0.5, gloss=0.35)
    # The burner and its wick inside.
    pen.fill(BRASS, pen.rounded(30, 45, 42, 53, 2), 1.2, 0.6, gloss=0.4)
    if state == "lit":
        c.add((255, 220, 150), radial(SIZE, SIZE, 36, 36, 12, 16, 1.2) * 0.8)
        pen.fill((255, 226, 140), pen.poly([(36, 24), (39.6, 35), (38.4, 44), (33.6, 44), (32.4, 35)]))
        pen.fill((255, 253, 240), pen.poly([(36, 31), (38, 37), (37.2, 43), (34.8, 43), (34, 37)]))
    else:
        pen.fill((226, 216, 196), pen.rounded(34, 38, 38, 46, 1))  # the wick, dry
        pen.fill((40, 34, 30), pen.rounded(34, 37, 38, 39.5, 0.8))  # its charred tip
    c.add((255, 255, 255), pen.rounded(24, 22, 28, 50, 2) * np.float32(0.5 if state != "lit" else 0.25))
    relief(c, glass, 2, 0.35)
    # The cage: iron bars and hoops, then the brass hood, bail, fount and foot.
    for m in bars + hoops:
        pen.fill(IRON, m, 1, 0.6, gloss=0.35)
    pen.fill(IRON, chimney, 1.5, 0.6, gloss=0.3)
    pen.fill((90, 86, 96), hood, 2, 0.6, gloss=0.3)
    pen.fill(BRASS, pen.rounded(17, 17, 55, 21, 1.5), 1, 0.6, gloss=0.45)  # the hood's rim
    pen.fill(BRASS, bail, 1.2, 0.6, gloss=0.45)
    pen.turned(BRASS, fount, 17, 55, gloss=0.45)
    pen.fill((150, 110, 50), foot, 1.5, 0.6, gloss=0.3)
    return c
