"""The harbour master's puzzle boxes in his study, painted as the things they are: the iron safe, the bureau with
its four buttons, the little door in the wall, the tile box with its inlaid picture and four keyholes, the music
box. Each is drawn shut and open in a 120 x 100 picture standing on its foot; the tile box's picture is shared
with its close-up."""
import functools
import math

import numpy as np

from ..kit.canvas import Canvas
from ..kit.shade import Pen, relief
from ..materials.metal import BRASS, IRON
from ..materials.wood import MAHOGANY, ROSEWOOD, WALNUT, wood_tex

IVORY = (236, 226, 200)
SAFE_GREEN = (44, 60, 52)


def _wood_fill(pen, mask, base, seed, radius=2.0, along_y=False, strength=0.55):
    c = pen.c
    c.over(wood_tex(c.w, c.h, base, seed, 0.2, along_y=along_y), mask)
    relief(c, mask, radius * pen.k, strength)
    return mask


# --- the safe -------------------------------------------------------------------------------------

def safe(open_, w=120, h=100):
    """An iron safe on little feet: green-black with a gold line round its door, a brass dial and handle; open,
    its door swung out to the left and its inside empty (the chart went into the bag)."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    x0, y0, x1, y1 = 18, 10, 110, 90
    for fx in (x0 + 6, x1 - 14):
        pen.fill((30, 30, 34), pen.rounded(fx, y1 - 2, fx + 10, y1 + 6, 2), 1)
    body = pen.rounded(x0, y0, x1, y1, 4)
    pen.fill(SAFE_GREEN, body, 3, 0.6, gloss=0.15)
    pen.fill(tuple(int(v * 1.25) for v in SAFE_GREEN), pen.poly([(x0 + 2, y0), (x1 - 2, y0), (x1 - 6, y0 + 4),
                                                                  (x0 + 6, y0 + 4)]))  # the lit top edge
    if not open_:
        door = pen.rounded(x0 + 8, y0 + 8, x1 - 8, y1 - 8, 3)
        pen.fill(tuple(int(v * 1.1) for v in SAFE_GREEN), door, 2, 0.6)
        pen.fill((200, 160, 70), pen.rounded(x0 + 12, y0 + 12, x1 - 12, y1 - 12, 3, width=1.2))  # a gold line
        # The dial: a brass ring with its ticks, a dark knob, the red mark at the top.
        cx, cy = 52, 50
        pen.fill(BRASS, pen.ellipse(cx - 17, cy - 17, cx + 17, cy + 17), 2.5, 0.6, gloss=0.35)
        for k in range(10):
            a = k * math.pi / 5
            pen.fill((60, 40, 20), pen.line([(cx + math.sin(a) * 12, cy - math.cos(a) * 12),
                                             (cx + math.sin(a) * 15.5, cy - math.cos(a) * 15.5)], 1.2))
        pen.fill((40, 40, 46), pen.ellipse(cx - 9, cy - 9, cx + 9, cy + 9), 2, 0.6, gloss=0.3)
        pen.fill((200, 40, 30), pen.poly([(cx - 1.5, cy - 18), (cx + 1.5, cy - 18), (cx, cy - 13)]))
        # The handle and a small brass plate.
        pen.fill(BRASS, pen.ellipse(80, 44, 92, 56), 1.5, gloss=0.3)
        pen.fill(BRASS, pen.rounded(84, 30, 88, 70, 2), 1.5, 0.6, gloss=0.4)
        pen.fill(BRASS, pen.rounded(44, 22, 62, 28, 1), 1, gloss=0.3)
    else:
        # The empty inside with its shelf, the door swung open to the left.
        pen.fill((18, 20, 20), pen.rounded(x0 + 8, y0 + 8, x1 - 8, y1 - 8, 3))
        c.multiply(0.6, pen.poly([(x0 + 8, y0 + 8), (x1 - 8, y0 + 8), (x1 - 8, y0 + 16), (x0 + 8, y0 + 16)]))
        pen.fill((56, 60, 58), pen.poly([(x0 + 9, 56), (x1 - 9, 56), (x1 - 9, 60), (x0 + 9, 60)]), 1)
        door = pen.poly([(x0 + 6, y0 + 6), (2, y0 - 2), (2, y1 + 4), (x0 + 6, y1 - 6)])
        pen.fill(tuple(int(v * 1.15) for v in SAFE_GREEN), door, 2, 0.6)
        pen.fill(BRASS, pen.ellipse(6, 40, 14, 56), 1.5, gloss=0.3)  # the dial, edge on
    return c


# --- the bureau -----------------------------------------------------------------------------------

def bureau(open_, w=120, h=100):
    """A small writing bureau standing on the sideboard: a sloping lid, four ivory buttons numbered on its
    front, a drawer below; open, the drawer pulled out with the keeper's letter in it."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    from ..kit.text import label
    body = pen.poly([(12, 40), (108, 40), (108, 96), (12, 96)])
    _wood_fill(pen, body, MAHOGANY, 101)
    lid = pen.poly([(16, 14), (104, 14), (110, 40), (10, 40)])
    _wood_fill(pen, lid, tuple(int(v * 1.15) for v in MAHOGANY), 102)
    pen.fill(BRASS, pen.rounded(54, 22, 66, 28, 1.5), 1, gloss=0.3)  # the lid's lock plate
    for k in range(4):  # the buttons, numbered
        bx = 26 + k * 23
        pen.fill((40, 24, 18), pen.ellipse(bx - 8, 46, bx + 8, 62))
        pen.fill(IVORY, pen.ellipse(bx - 6.5, 47.5, bx + 6.5, 60.5), 2, 0.5, gloss=0.3)
        label(c, str(k + 1), 9, (90, 60, 40), bx, 54)
    # The drawer.
    if open_:
        c.over((24, 14, 10), pen.poly([(20, 70), (100, 70), (100, 90), (20, 90)]))
        drawer = pen.poly([(16, 70), (104, 70), (110, 98), (10, 98)])
        _wood_fill(pen, drawer, tuple(int(v * 1.1) for v in MAHOGANY), 103)
        c.over((30, 18, 12), pen.poly([(20, 72), (100, 72), (104, 84), (16, 84)]))
        letter = pen.poly([(34, 74), (82, 72), (86, 82), (30, 84)])
        pen.fill((236, 226, 196), letter, 1.5, 0.4)
        for k in range(3):
            pen.fill((120, 100, 90), pen.line([(38, 76 + k * 2.6), (76 - k * 6, 75 + k * 2.6)], 0.8))
        pen.fill(BRASS, pen.rounded(54, 90, 66, 94, 1.5), 1, gloss=0.3)
    else:
        drawer = pen.poly([(20, 70), (100, 70), (100, 90), (20, 90)])
        _wood_fill(pen, drawer, tuple(int(v * 1.1) for v in MAHOGANY), 103, 1.5)
        pen.fill(BRASS, pen.rounded(54, 78, 66, 82, 1.5), 1, gloss=0.3)
    return c


# --- the little door ------------------------------------------------------------------------------

def little_door(open_, w=120, h=100):
    """The little door in the wall's niche: a panelled door in its frame with iron hinges and a keyhole; open,
    swung out to the left and the dark cupboard behind (where the key hangs: 38..82 x 24..94)."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    frame = pen.poly([(30, 16), (90, 16), (90, 98), (30, 98)])
    _wood_fill(pen, frame, WALNUT, 111, along_y=True)
    inside = pen.poly([(38, 24), (82, 24), (82, 94), (38, 94)])
    if open_:
        c.over((20, 14, 10), inside)
        c.multiply(0.5, pen.poly([(38, 24), (82, 24), (82, 34), (38, 34)]))
        door = pen.poly([(38, 24), (12, 18), (12, 100), (38, 94)])
        _wood_fill(pen, door, tuple(int(v * 1.1) for v in WALNUT), 112, along_y=True)
        for y in (28, 82):
            pen.fill(IRON, pen.poly([(14, y), (38, y + 2), (38, y + 6), (14, y + 5)]), 1)
    else:
        _wood_fill(pen, inside, tuple(int(v * 1.1) for v in WALNUT), 112, along_y=True)
        for y0, y1 in ((30, 56), (62, 88)):  # the panels
            panel = pen.poly([(44, y0), (76, y0), (76, y1), (44, y1)])
            c.multiply(0.82, panel)
            relief(c, panel, 1.5, -0.5)
        for y in (30, 80):  # the hinges
            pen.fill(IRON, pen.poly([(36, y), (54, y + 1), (54, y + 5), (36, y + 6)]), 1, gloss=0.2)
        pen.fill(BRASS, pen.rounded(72, 54, 79, 68, 3), 1.5, gloss=0.3)
        pen.fill((16, 10, 8), pen.ellipse(74, 57, 77, 60))
        pen.fill((16, 10, 8), pen.poly([(74.8, 59), (76.2, 59), (76.6, 65), (74.4, 65)]))
    return c


# --- the tile box ---------------------------------------------------------------------------------

@functools.lru_cache(maxsize=2)
def tile_picture(n):
    """The picture inlaid in the tile box, n x n: a lighthouse on its rock at night, its beam over the sea and a
    boat below, in woods of several colours like marquetry."""
    c = Canvas(n, n)
    pen = Pen(c, 0, 0, n / 360)
    yy = np.arange(n, dtype=np.float32)[:, None] / n
    sky = np.array((40, 48, 86), np.float32) / 255 * (1 - yy * 0.3) + np.array((120, 70, 60), np.float32) / 255 * \
        np.clip(yy - 0.4, 0, 1) * 0.9
    c.rgb[:] = np.broadcast_to(sky[:, None, :] if sky.ndim == 2 else sky, (n, n, 3))
    # Stars and the moon, inlaid pale wood.
    rng = np.random.default_rng(121)
    for _ in range(22):
        sx, sy = rng.uniform(10, 350), rng.uniform(10, 150)
        pen.fill((236, 220, 170), pen.ellipse(sx - 2, sy - 2, sx + 2, sy + 2))
    pen.fill((240, 226, 180), pen.ellipse(262, 34, 314, 86), 3, 0.4)
    pen.fill((40, 48, 86), pen.ellipse(276, 30, 324, 80))  # the crescent
    # The beam of the lamp.
    c.add((255, 214, 120), pen.poly([(120, 88), (0, 40), (0, 150)]) * 0.4)
    c.add((255, 214, 120), pen.poly([(120, 88), (360, 120), (360, 170)]) * 0.2)
    # The sea in bands.
    for k, col in enumerate(((30, 60, 96), (36, 72, 110), (28, 54, 86), (44, 80, 118), (24, 46, 76))):
        y = 210 + k * 30
        pen.fill(col, pen.poly([(0, y), (360, y - 6), (360, 360), (0, 360)]))
    # The rock and the lighthouse on it.
    rock = pen.poly([(20, 360), (40, 286), (70, 262), (100, 250), (150, 252), (186, 272), (214, 310), (236, 360)])
    pen.fill((96, 80, 64), rock, 6, 0.6)
    c.multiply(0.8, pen.poly([(120, 300), (186, 272), (214, 310), (236, 360), (140, 360)]))
    tower = pen.poly([(104, 256), (136, 256), (130, 110), (110, 110)])
    pen.fill((230, 220, 196), tower, 4, 0.55)
    for y in (140, 190, 232):
        c.over((170, 50, 40), pen.poly([(100, y), (140, y), (140, y + 16), (100, y + 16)]) * tower)
    pen.fill((60, 50, 50), pen.poly([(104, 110), (136, 110), (132, 96), (108, 96)]))
    pen.fill((255, 226, 140), pen.poly([(110, 96), (130, 96), (130, 78), (110, 78)]), 2, 0.3)
    pen.fill((60, 50, 50), pen.poly([(104, 78), (136, 78), (120, 60)]), 2)
    # A little boat on the waves, its sail in the beam.
    pen.fill((110, 60, 40), pen.poly([(250, 296), (320, 296), (310, 310), (260, 310)]), 2)
    pen.fill((236, 226, 200), pen.poly([(282, 226), (282, 294), (316, 294)]), 2, 0.4)
    pen.fill((60, 40, 30), pen.poly([(280, 222), (283, 222), (283, 298), (280, 298)]))
    for k in range(4):  # lit crests of the waves
        y = 226 + k * 34
        pen.fill((120, 150, 170), pen.line([(180 + k * 20, y), (240 + k * 20, y - 3), (300 + k * 12, y)], 2))
    # The grain of the inlaid woods over all of it.
    grain = wood_tex(n, n, (255, 255, 255), 122, 0.28, along_y=False)
    c.rgb = np.clip(c.rgb * (0.55 + 0.5 * grain), 0, 1)
    return c


TILE_ORDER_SHUT = (2, 6, 0, 7, 4, 1, 3, 8, 5)


def tile_box(open_, w=120, h=100):
    """The tile box on the sideboard, seen a little from above: its lid of nine inlaid tiles (jumbled while
    locked) with four keyholes where they meet; open, the lid stands up with the tiles in order and the red
    lining shows."""
    from PIL import Image
    from ..kit.canvas import from_image
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    front = pen.poly([(14, 70), (106, 70), (106, 96), (14, 96)])
    _wood_fill(pen, front, ROSEWOOD, 131)
    pen.fill(BRASS, pen.rounded(54, 78, 66, 86, 1.5), 1, gloss=0.3)
    pic = tile_picture(120)
    if open_:
        tiles = pic
        top_pts = [(14, 70), (106, 70), (100, 58), (20, 58)]
        pen.fill((140, 30, 30), pen.poly(top_pts), 2, 0.5)  # the lining
        lid_pts = [(20, 58), (100, 58), (96, 6), (24, 6)]
    else:
        tiles = Canvas(120, 120)
        for k, src in enumerate(TILE_ORDER_SHUT):
            piece = pic.crop((src % 3) * 40, (src // 3) * 40, 40, 40)
            tiles.paste(piece, (k % 3) * 40, (k // 3) * 40)
        lid_pts = [(14, 70), (106, 70), (98, 30), (22, 30)]
    # The lid's face: the tiles warped onto it, in a brass edge.
    lid = pen.poly(lid_pts)
    _wood_fill(pen, lid, ROSEWOOD, 132)
    (ax, ay), (bx, by), (cx_, cy_), (dx, dy) = lid_pts
    inset = 4
    quad = [(dx + inset, dy + inset), (ax + inset, ay - inset), (bx - inset, by - inset), (cx_ - inset, cy_ + inset)]
    img = tiles.image()
    for gx in (1, 2):
        for arr in (img,):
            arr.paste((40, 24, 18, 255), (gx * 40 - 1, 0, gx * 40 + 1, 120))
            arr.paste((40, 24, 18, 255), (0, gx * 40 - 1, 120, gx * 40 + 1))
    coeffs = _perspective(quad, 120, 120)
    warped = from_image(img.transform((w, h), Image.PERSPECTIVE, coeffs, Image.BICUBIC))
    warped.a *= pen.poly(quad).full(w, h)
    c.paste(warped, 0, 0)
    relief(c, lid, 2, 0.4)
    if not open_:
        for gx, gy in ((1, 1), (2, 1), (1, 2), (2, 2)):
            u, v = gx / 3, gy / 3
            top = (quad[0][0] + (quad[3][0] - quad[0][0]) * u, quad[0][1] + (quad[3][1] - quad[0][1]) * u)
            bottom = (quad[1][0] + (quad[2][0] - quad[1][0]) * u, quad[1][1] + (quad[2][1] - quad[1][1]) * u)
            kx, ky = top[0] + (bottom[0] - top[0]) * v, top[1] + (bottom[1] - top[1]) * v
            pen.fill(BRASS, pen.ellipse(kx - 4, ky - 3, kx + 4, ky + 3), 1, gloss=0.3)
            pen.fill((20, 12, 8), pen.ellipse(kx - 1.2, ky - 1.5, kx + 1.2, ky + 0.5))
    return c


def _perspective(quad, w, h):
    """The coefficients that map the picture's corners (0,0) (0,h) (w,h) (w,0) onto quad, for PIL's transform
    (which maps the output back to the input)."""
    src = [(0, 0), (0, h), (w, h), (w, 0)]
    a, b = [], []
    for (x, y), (u, v) in zip(quad, src):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b += [u, v]
    return np.linalg.solve(np.array(a, np.float64), np.array(b, np.float64)).tolist()


# --- the music box --------------------------------------------------------------------------------

def music_box(open_, w=120, h=100):
    """A music box with brass corners and its crank at the side; open, the lid raised on the pinned cylinder and
    the steel comb that play its tune."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    front = pen.poly([(10, 64), (100, 64), (100, 96), (10, 96)])
    _wood_fill(pen, front, WALNUT, 141)
    for x in (10, 92):  # brass corners
        pen.fill(BRASS, pen.poly([(x, 64), (x + 8, 64), (x + 8, 70), (x, 70)]), 1, gloss=0.3)
        pen.fill(BRASS, pen.poly([(x, 90), (x + 8, 90), (x + 8, 96), (x, 96)]), 1, gloss=0.3)
    pen.fill(BRASS, pen.rounded(48, 74, 62, 84, 2), 1, gloss=0.35)  # the keyhole plate
    # The crank at the right side.
    pen.turned(BRASS, pen.rounded(100, 76, 110, 80, 1.5), 100, 110)
    pen.fill(BRASS, pen.line([(110, 78), (110, 62)], 3), 1, gloss=0.4)
    pen.turned((60, 36, 24), pen.rounded(107, 54, 114, 64, 2), 107, 114)
    if open_:
        top = pen.poly([(10, 64), (100, 64), (94, 50), (16, 50)])
        pen.fill((90, 30, 30), top, 1.5)
        pen.turned_y(BRASS, pen.rounded(24, 52, 70, 60, 3), 52, 60, gloss=0.5)  # the cylinder
        for k in range(12):
            x = 26 + k * 3.7
            pen.fill((250, 240, 200), pen.ellipse(x, 54 + (k * 5) % 5, x + 1.6, 55.6 + (k * 5) % 5))
        for k in range(10):  # the comb's teeth
            x = 72 + k * 2
            pen.fill((196, 200, 210), pen.poly([(x, 52), (x + 1.2, 52), (x + 1.2, 62), (x, 62)]), gloss=0.3)
        lid = pen.poly([(16, 50), (94, 50), (90, 6), (20, 6)])
        _wood_fill(pen, lid, tuple(int(v * 1.1) for v in WALNUT), 142)
        inner = pen.poly([(22, 46), (88, 46), (85, 12), (25, 12)])
        pen.fill((130, 34, 34), inner, 2, 0.4)
        pen.fill((226, 210, 170), pen.ellipse(42, 18, 68, 40), 2, 0.4)  # a little painted medallion
        pen.fill((70, 110, 150), pen.ellipse(46, 22, 64, 36))
    else:
        lid = pen.poly([(8, 64), (102, 64), (96, 44), (14, 44)])
        _wood_fill(pen, lid, tuple(int(v * 1.15) for v in WALNUT), 142)
        pen.fill((200, 170, 100), pen.ellipse(44, 50, 66, 58), 1.5, 0.4, gloss=0.2)  # an inlaid oval
        pen.fill((150, 110, 60), pen.ellipse(48, 51.5, 62, 56.5))
        lip = pen.poly([(8, 62), (102, 62), (102, 66), (8, 66)])
        _wood_fill(pen, lip, tuple(int(v * 0.8) for v in WALNUT), 143, 1)
    return c
