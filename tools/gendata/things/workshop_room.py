"""The keeper's workshop in the boathouse: a plank room lit by two hanging lamps and the window over the bay,
his tools hung on the walls, the work table, the net and the oars in the corner, a sail heaped on the floor.
The puzzles' things stand in it as layers of their own (workshop.py)."""
import functools
import math

import numpy as np

from ..kit.blur_noise import blur_f, dither
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief, soft_shadow
from ..kit.shapes import box, radial, radial_at, textured
from ..materials.metal import BRASS, IRON, STEEL, metal_sheen
from ..materials.wood import grain
from .fittings import H, W, floor_boards, hanging_lamp, skirting, window

FLOOR_Y = 478
LAMPS = ((300, 120), (720, 66))  # where the hanging lamps hang
WINDOW = (410, 80, 590, 330)  # the window's glass: x0, y0, x1, y1
WOOD, WOOD_DARK = (120, 84, 54), (70, 48, 32)
HANDLE = (150, 100, 56)


@functools.lru_cache(maxsize=2)
def _tone(horizontal):
    """A wood grain's light and dark (H x W x 3 about 1), painted once."""
    tone = grain(W, H, np.random.default_rng(80 + horizontal), (255, 255, 255), 0.2, horizontal=horizontal)
    tone.setflags(write=False)
    return tone


def _wood(base, horizontal=True):
    """A wood texture of the colour base, its grain across (horizontal) or upright."""
    return _tone(horizontal) * (np.array(base, np.float32) / 255)


def walls(c, rng):
    """Upright planks, grey-brown and old, with knots and nail heads; beams along the top and across."""
    c.rgb[:] = grain(W, H, rng, (88, 76, 62), 0.26, horizontal=False, cell=8)
    x = 0
    while x < W:
        pw = int(rng.integers(44, 80))
        c.rgb[:, x:x + pw] *= rng.uniform(0.8, 1.08)
        box(c, x, 0, x + 2, FLOOR_Y, (20, 16, 12), 0.8)
        box(c, x + 2, 0, x + 3, FLOOR_Y, (255, 220, 170), 0.08)
        for _ in range(int(rng.integers(0, 2))):  # a knot
            kx, ky = x + rng.uniform(10, pw - 10), rng.uniform(60, FLOOR_Y - 40)
            c.over((40, 30, 22), radial_at(W, H, kx, ky, 5, 9, 0.8) * 0.7)
        for y in (52, 250, 450):  # nails where the planks meet the rails
            c.over((30, 26, 26), radial_at(W, H, x + pw / 2, y, 2.2, 2.2, 0.5))
        x += pw
    for y in (0, 230):
        textured(c, [(0, y), (W, y), (W, y + 34), (0, y + 34)], _wood((72, 50, 34)), 1.0)
        box(c, 0, y, W, y + 2, (255, 210, 150), 0.12)
        box(c, 0, y + 34, W, y + 44, (8, 6, 4), 0.45)


def _light(c):
    """The lamps' warm light on the walls and the floor, the corners dark."""
    c.rgb *= (0.42 + 0.58 * np.clip(radial(W, H, 300, 160, 420, 360, 0.9) + radial(W, H, 720, 160, 420, 360, 0.9)
                                    + 0.7 * radial(W, H, 500, 220, 260, 300, 1.0)
                                    + 0.8 * radial(W, H, 560, 700, 560, 260, 1.0), 0, 1))[..., None]
    for lx, _ in LAMPS:
        c.add((255, 176, 96), radial(W, H, lx, 150, 300, 260, 1.6) * 0.22)
        c.add((255, 190, 120), radial(W, H, lx, 590, 260, 110, 1.2) * 0.3)  # the pool of light on the floor


def _saw(c, wall):
    """A hand saw hung by its handle from a nail."""
    pen = Pen(c, 150, 96, 1.0)
    blade = pen.poly([(40, 6), (168, 24), (168, 36), (40, 46)])
    cast_shadow(c, blade, 6, 9, 4, 0.45)
    sheen = np.zeros((H, W, 3), np.float32)
    sheen[96:160, 180:330] = metal_sheen(150, 64, STEEL, 0.3, 3, 0.35, 5)
    c.over(sheen, blade)
    edge = [(40 + k * 4, 46 - k * 4 * 10 / 128 + 3 * (k % 2)) for k in range(33)]
    teeth = pen.poly([(40, 44)] + edge + [(168, 34)])
    c.over((120, 124, 134), teeth)
    c.over((230, 234, 240), pen.poly([(40, 6), (168, 24), (168, 26), (40, 9)]) * 0.8)
    relief(c, blade, 1.5, 0.4)
    # The closed wooden grip with its hole, and its brass screws.
    grip = pen.poly([(0, 8), (30, 0), (46, 4), (48, 48), (34, 58), (6, 56), (2, 40), (12, 28)])
    cast_shadow(c, grip, 6, 9, 4, 0.5)
    c.over(_wood(HANDLE), grip)
    hole = pen.ellipse(14, 14, 36, 46)
    c.over(wall, hole)
    c.over((10, 8, 6), pen.ellipse(16, 18, 38, 50) * hole * 0.5)
    relief(c, grip, 2.5, 0.6)
    for sx, sy in ((40, 14), (40, 38)):
        pen.fill(BRASS, pen.ellipse(sx - 2.5, sy - 2.5, sx + 2.5, sy + 2.5), 1, gloss=0.3)
    pen.fill((30, 26, 26), pen.ellipse(28, 2, 33, 7))  # the nail


def _hammer(c, x, y):
    """A claw hammer hung head up."""
    pen = Pen(c, x, y, 1.0)
    handle = pen.rounded(16, 18, 25, 96, 4)
    cast_shadow(c, handle, 5, 8, 3.5, 0.45)
    pen.turned(HANDLE, handle, 16, 25, gloss=0.15)
    head = pen.poly([(0, 4), (30, 4), (40, 2), (48, 8), (40, 10), (34, 20), (0, 20)])
    cast_shadow(c, head, 5, 8, 3.5, 0.5)
    pen.fill(IRON, head, 2, 0.6, gloss=0.4)
    pen.fill((30, 26, 26), pen.ellipse(18, -2, 23, 3))


def _chisels(c, x, y):
    """A rack of chisels and a screwdriver, handles up."""
    pen = Pen(c, x, y, 1.0)
    rack = pen.poly([(0, 40), (74, 40), (74, 50), (0, 50)])
    cast_shadow(c, rack, 4, 7, 3, 0.5)
    c.over(_wood(WOOD), rack)
    relief(c, rack, 1.5, 0.6)
    for k, (blade, col) in enumerate(((16, STEEL), (22, STEEL), (12, STEEL), (26, (150, 150, 160)))):
        hx = 8 + k * 17
        handle = pen.rounded(hx, 6, hx + 10, 42, 4)
        cast_shadow(c, handle, 4, 7, 3, 0.45)
        pen.turned((160 - k * 14, 104 - k * 6, 56), handle, hx, hx + 10, gloss=0.2)
        pen.turned(BRASS, pen.poly([(hx, 36), (hx + 10, 36), (hx + 10, 40), (hx, 40)]), hx, hx + 10)
        steel = pen.poly([(hx + 3, 50), (hx + 7, 50), (hx + 7 + (k == 2), 50 + blade), (hx + 3 - (k == 2),
                                                                                   50 + blade)])
        cast_shadow(c, steel, 4, 7, 2.5, 0.4)
        pen.turned(col, steel, hx + 3, hx + 7, gloss=0.5)


def _spanner(c, x, y, length, angle, col=STEEL):
    """An open-ended spanner hung on a nail."""
    pen = Pen(c, 0, 0, 1)
    ca, sa = math.cos(angle), math.sin(angle)

    def at(u, v):
        return (x + u * ca - v * sa, y + u * sa + v * ca)
    shaft = pen.poly([at(8, -3), at(length - 8, -3), at(length - 8, 3), at(8, 3)])
    masks = [shaft]
    for end, size in ((0, 9), (length, 11)):
        ex, ey = at(end, 0)
        masks.append(pen.ellipse(ex - size, ey - size, ex + size, ey + size))
    whole = np.zeros((H, W), np.float32)
    for m in masks:
        whole = np.maximum(whole, m.full(W, H))
    # The jaws' openings.
    for end, size, d in ((0, 9, -1), (length, 11, 1)):
        gap = pen.poly([at(end + d * size * 0.1, -size * 0.45), at(end + d * size * 1.4, -size * 0.6),
                        at(end + d * size * 1.4, size * 0.6), at(end + d * size * 0.1, size * 0.45)])
        whole = np.clip(whole - gap.full(W, H), 0, 1)
    ys, xs = np.nonzero(whole > 0)
    x0, y0 = xs.min(), ys.min()
    m = M(whole[y0:ys.max() + 1, x0:xs.max() + 1], x0, y0)
    cast_shadow(c, m, 4, 8, 3, 0.5)
    c.over(col, m)
    relief(c, m, 2, 0.6, gloss=0.35)


def bow_saw(c, x, y):
    """A bow saw: its wooden frame, the blade below and the twisted cord above."""
    pen = Pen(c, x, y, 1.0)
    parts = [pen.poly([(0, 30), (200, 30), (200, 36), (0, 36)]),  # the stretcher
             pen.rounded(-4, 0, 6, 66, 3), pen.rounded(194, 0, 204, 66, 3)]
    for m in parts:
        cast_shadow(c, m, 6, 9, 4, 0.45)
    for m in parts:
        c.over(_wood((140, 96, 56)), m)
        relief(c, m, 2, 0.6)
    blade = pen.poly([(2, 58), (198, 58), (198, 62), (2, 62)])
    pen.fill(STEEL, blade, 1, gloss=0.4)
    for k in range(48):
        pen.fill((120, 124, 134), pen.poly([(4 + k * 4, 62), (6 + k * 4, 62), (5 + k * 4, 65)]))
    pen.fill((200, 180, 130), pen.line([(4, 4), (196, 4)], 2), 1)
    pen.fill((120, 80, 40), pen.rounded(96, 0, 104, 30, 2), 1)  # the toggle stick


def _lifebuoy(c, cx, cy, r):
    pen = Pen(c, 0, 0, 1)
    ring = pen.ellipse(cx - r, cy - r, cx + r, cy + r, width=r * 0.42)
    cast_shadow(c, ring, 7, 10, 5, 0.55)
    c.over((236, 226, 206), ring)
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    quarter = ((np.arctan2(yy - cy, xx - cx) + math.pi / 4) % (math.pi / 1) < math.pi / 2).astype(np.float32)
    c.over((196, 50, 36), ring * M(quarter[ring.y:ring.y + ring.arr.shape[0], ring.x:ring.x + ring.arr.shape[1]],
                                   ring.x, ring.y))
    relief(c, ring, r * 0.18, 0.65, gloss=0.25)
    for a in (0.3, 1.9, 3.4, 5.0):  # the rope round it
        px, py = cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8
        qx, qy = cx + math.cos(a + 0.9) * r * 0.8, cy + math.sin(a + 0.9) * r * 0.8
        pen.fill((200, 180, 130), pen.line([(px, py), ((px + qx) / 2 + (px + qx - 2 * cx) * 0.12,
                                                       (py + qy) / 2 + (py + qy - 2 * cy) * 0.12), (qx, qy)], 2.5))


def _oar(c, x_top, y_top, x_foot, y_foot, blade_at_top=True):
    pen = Pen(c, 0, 0, 1)
    shaft = pen.line([(x_top, y_top), (x_foot, y_foot)], 8)
    cast_shadow(c, shaft, -6, 6, 4, 0.45)
    c.over(_wood((150, 112, 70), False), shaft)
    relief(c, shaft, 2.5, 0.6)
    if blade_at_top:
        bl = pen.rounded(x_top - 13, y_top - 16, x_top + 13, y_top + 110, 12)
    else:
        bl = pen.rounded(x_foot - 13, y_foot - 110, x_foot + 13, y_foot, 12)
    cast_shadow(c, bl, -6, 6, 4, 0.45)
    c.over(_wood((150, 112, 70), False), bl)
    c.over((40, 80, 110), bl * 0.55)  # painted blue, worn
    relief(c, bl, 3, 0.6)
    grip = pen.rounded(x_top - 5, y_top - 4, x_top + 5, y_top + 40, 4)
    pen.turned((120, 84, 50), grip, x_top - 5, x_top + 5, gloss=0.15)


def _net(c, x0, x1, y_top, y_bottom, rng):
    """A fishing net hung in the corner in drooping folds, cork floats along its head rope."""
    import PIL.ImageDraw
    from PIL import Image
    pen = Pen(c, 0, 0, 1)
    s = 2
    img = Image.new("L", (W * s, H * s), 0)
    d = PIL.ImageDraw.Draw(img)
    n = 14
    for k in range(n + 1):
        t = k / n
        xa = x0 + (x1 - x0) * t
        pts = []
        for j in range(30):
            u = j / 29
            y = y_top + (y_bottom - y_top) * u
            x = xa + math.sin(u * 3 + k) * 8 + (u ** 2) * (xa - (x0 + x1) / 2) * -0.3
            pts.append((x * s, y * s))
        d.line(pts, fill=200, width=s)
    for j in range(1, 26):
        u = j / 26
        y = y_top + (y_bottom - y_top) * u
        pts = []
        for k in range(n * 2 + 1):
            t = k / (n * 2)
            xa = x0 + (x1 - x0) * t
            x = xa + math.sin(u * 3 + t * n) * 8 + (u ** 2) * (xa - (x0 + x1) / 2) * -0.3
            pts.append((x * s, (y + math.sin(t * math.pi * 4) * 6 * u) * s))
        d.line(pts, fill=150, width=s)
    mesh = np.asarray(img.resize((W, H), Image.BOX), np.float32) / 255
    folds = np.clip(0.5 + 0.5 * np.sin(np.arange(W, dtype=np.float32) / 11)[None, :], 0, 1)
    mesh = np.clip(mesh * 1.8, 0, 1)
    cast_shadow(c, M(mesh), -5, 7, 2.0, 0.55)
    c.over((96, 110, 96), mesh * (0.7 + 0.3 * folds))
    c.over((30, 36, 32), np.clip(blur_f(mesh, 6) * 0.5 * (1 - folds), 0, 0.5) * (mesh > 0.05))
    # The head rope and its floats.
    rope = pen.line([(x0 - 6, y_top - 4), ((x0 + x1) / 2, y_top + 14), (x1 + 6, y_top - 2)], 3)
    c.over((170, 150, 110), rope)
    for k in range(5):
        t = (k + 0.5) / 5
        fx = x0 + (x1 - x0) * t
        fy = y_top - 4 + 18 * math.sin(t * math.pi) + 2
        fl = pen.rounded(fx - 7, fy - 4, fx + 7, fy + 10, 5)
        cast_shadow(c, fl, -4, 6, 3, 0.5)
        pen.fill((176, 120, 70), fl, 2.5, 0.6, gloss=0.2)


def _table(c, rng):
    """The work table the jigsaw and the burner stand on, a vice at its end, a crate on it."""
    top = 496
    wood = _wood((110, 76, 48))
    soft_shadow(c, [(50, top + 10), (420, top + 10), (440, 660), (60, 660)], 12, 0.55)
    for x in (66, 380):
        leg = [(x, top + 14), (x + 14, top + 14), (x + 14, 644), (x, 644)]
        textured(c, leg, wood, 0.75)
        relief(c, Pen(c).poly(leg), 2, 0.5)
    textured(c, [(66, 598), (394, 598), (394, 610), (66, 610)], wood, 0.65)
    slab = [(52, top), (404, top), (404, top + 16), (52, top + 16)]
    textured(c, slab, wood, 1.2)
    box(c, 52, top, 404, top + 2, (255, 220, 170), 0.35)
    box(c, 52, top + 14, 404, top + 16, (10, 6, 4), 0.5)
    # The vice at the table's left end: its two iron jaws, the screw and its bar.
    pen = Pen(c, 0, 0, 1)
    vice_col = (58, 70, 84)
    back = pen.poly([(34, top - 26), (62, top - 26), (62, top + 2), (34, top + 2)])
    front = pen.poly([(12, top - 26), (26, top - 26), (26, top + 34), (16, top + 34), (12, top + 20)])
    for m in (back, front):
        cast_shadow(c, m, 5, 6, 3, 0.5)
        pen.fill(vice_col, m, 2.5, 0.6, gloss=0.2)
    for x in (26, 30):
        pen.fill(STEEL, pen.poly([(x, top - 26), (x + 4, top - 26), (x + 4, top - 6), (x, top - 6)]), 1, gloss=0.3)
    pen.turned_y(STEEL, pen.poly([(0, top + 6), (34, top + 6), (34, top + 12), (0, top + 12)]), top + 6, top + 12)
    pen.turned(STEEL, pen.rounded(2, top - 16, 8, top + 34, 3), 2, 8, gloss=0.5)
    # A crate on the table under the jigsaw.
    crate = _wood((128, 92, 58))
    textured(c, [(96, 478), (206, 478), (206, 496), (96, 496)], crate, 1.1)
    box(c, 96, 478, 206, 480, (255, 220, 170), 0.3)
    box(c, 96, 494, 206, 496, (10, 6, 4), 0.5)
    # Shavings under the table, by the vice.
    for _ in range(34):
        sx, sy = rng.uniform(30, 260), rng.uniform(620, 700)
        sx += (sy - 620) * 0.4
        r = rng.uniform(4, 8)
        a0 = rng.uniform(0, 360)
        curl = pen.arc(sx - r, sy - r * 0.55, sx + r, sy + r * 0.55, a0, a0 + rng.uniform(200, 320), 2.6)
        cast_shadow(c, curl, 1, 2, 1.2, 0.5)
        c.over((222, 186, 128), curl)
        relief(c, curl, 1.0, 0.5)


def _sail(c, rng):
    """An old sail heaped on the floor in heavy folds, its boltrope running along the top fold."""
    pen = Pen(c, 0, 0, 1)
    edge = [(x, 706 - 30 * math.sin((x - 590) / 430 * math.pi) + 6 * math.sin(x / 31)) for x in range(592, 1024, 12)]
    outline = [(584, 744), (586, 724)] + edge + [(1024, 712), (1024, 768), (626, 768)]
    soft_shadow(c, [(x + 10, y + 12) for x, y in outline], 12, 0.55)
    cloth = (232, 214, 176)
    pen.fill(tuple(int(v * 0.72) for v in cloth), pen.poly(outline), 6, 0.4)
    # Folds from the back of the heap to the front, each a roll of cloth over a dark crease.
    folds = [((600, 716), (700, 680), (790, 690), 22), ((700, 690), (820, 676), (930, 664), 20),
             ((880, 668), (960, 676), (1014, 712), 22), ((606, 742), (720, 706), (850, 716), 24),
             ((780, 716), (900, 700), (1020, 736), 26), ((640, 768), (760, 736), (900, 748), 22),
             ((860, 760), (960, 740), (1024, 766), 20)]
    for k, ((ax, ay), (bx, by), (cx, cy), thick) in enumerate(folds):
        ts = np.linspace(0, 1, 24)
        top = [((1 - t) ** 2 * ax + 2 * t * (1 - t) * bx + t * t * cx,
                (1 - t) ** 2 * ay + 2 * t * (1 - t) * (by - 8) + t * t * cy) for t in ts]
        bottom = [(px, py + 2 + thick * math.sin(math.pi * t) ** 0.6) for t, (px, py) in zip(ts, top)]
        roll = pen.poly(top + bottom[::-1])
        crease = pen.poly([(px, py + thick * 0.7) for px, py in top] + [(px, py + 5) for px, py in bottom[::-1]])
        c.over((20, 16, 12), np.clip(crease.arr * 0.45, 0, 1), crease.x, crease.y)
        shade = 0.86 + 0.14 * (k % 3) / 2
        pen.fill(tuple(int(v * shade) for v in cloth), roll, thick * 0.45, 0.6)
    pen.fill((176, 154, 112), pen.line([(x, y + 5) for x, y in edge[1:-1]], 4), 1.5)
    c.over((196, 176, 136), pen.poly([(780, 724), (826, 718), (832, 744), (786, 750)]) * 0.6)  # a patch


def _bucket(c, x, foot):
    pen = Pen(c, 0, 0, 1)
    body = pen.poly([(x, foot - 46), (x + 44, foot - 46), (x + 40, foot), (x + 4, foot)])
    soft_shadow(c, [(x + 6, foot - 4), (x + 56, foot - 2), (x + 60, foot + 8), (x + 8, foot + 8)], 5, 0.5)
    pen.turned((120, 86, 52), body, x, x + 44, gloss=0.12)
    for y in (foot - 40, foot - 12):
        pen.turned(IRON, pen.poly([(x, y), (x + 44, y), (x + 44, y + 4), (x, y + 4)]) * body, x, x + 44)
    pen.fill((40, 28, 20), pen.ellipse(x, foot - 50, x + 44, foot - 42))
    pen.fill(IRON, pen.arc(x - 2, foot - 76, x + 46, foot - 30, 200, 340, 2))


def _packing_crate(c, rng):
    """The crate the sarcophagus came ashore in, empty, its lid leaning on it: straw hanging out, the shipping
    marks stencilled on its boards (where it was bound from and for) and a rescue mark scrawled on it since."""
    from ..kit.text import font, text_mask
    x0, y0, x1, y1 = 922, 430, 1018, 526
    pen = Pen(c, 0, 0, 1)
    soft_shadow(c, [(x0 - 6, y1 - 4), (x1 + 6, y1 - 4), (x1 + 10, y1 + 10), (x0 - 14, y1 + 10)], 6, 0.6)
    front = pen.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    c.over(_wood((186, 150, 104)), front)
    for k in range(1, 5):
        y = y0 + (y1 - y0) * k / 5
        box(c, x0, y - 1, x1, y + 0.5, (40, 28, 18), 0.8)
    for bx in (x0, x1 - 8):
        box(c, bx, y0, bx + 8, y1, (100, 72, 44))
    relief(c, front, 2, 0.5)
    for text, size, y, col in (("ALEXANDRIA", 13, y0 + 26, (24, 18, 16)), ("TO THE MUSEUM", 10, y0 + 44, (24, 18, 16)),
                               ("FRAGILE", 11, y0 + 68, (160, 36, 26))):
        m, _ = text_mask(text, font("DejaVuSansCondensed-Bold.ttf", size), pad=1)
        wear = np.clip(rng.uniform(0.4, 1.0, m.shape).astype(np.float32) * 1.3, 0, 1)
        c.over(col, m * wear * 0.95, int((x0 + x1) / 2 - m.shape[1] / 2), int(y - m.shape[0] / 2))
    # Straw over the top edge, and the lid leaning against the crate's side.
    for _ in range(26):
        sx = rng.uniform(x0 + 4, x1 - 4)
        c.over((206, 176, 106), pen.line([(sx, y0 + 2), (sx + rng.uniform(-10, 10), y0 - rng.uniform(4, 12))], 1.2))
    lid = pen.poly([(x0 - 26, y1), (x0 - 4, y1), (x0 + 4, y0 - 8), (x0 - 16, y0 - 10)])
    c.over(_wood((170, 136, 94), False), lid)
    relief(c, lid, 2, 0.55)


def paint():
    """The workshop's back picture (opaque, W x H)."""
    rng = np.random.default_rng(62)
    c = Canvas(W, H)
    walls(c, rng)
    window(c, rng, *WINDOW, frame=(70, 60, 50))
    wall = c.rgb.copy()
    # The tool wall left of the window, its lamp beside the saw (no coil of rope: the one the story needs is in
    # the wreck).
    _saw(c, wall)
    _chisels(c, 258, 156)
    _hammer(c, 196, 150)
    bow_saw(c, 120, 290)
    for k, (length, ang) in enumerate(((70, 1.45), (84, 1.5), (96, 1.55), (60, 1.42))):
        _spanner(c, 642 + k * 26, 284, length, ang)
    # The corner: the net with its floats, a lifebuoy, the oars.
    _net(c, 850, 1010, 276, 470, rng)
    _lifebuoy(c, 958, 130, 40)
    _oar(c, 846, 90, 812, 470, blade_at_top=False)
    floor_boards(c, rng, FLOOR_Y, (96, 82, 64))
    skirting(c, FLOOR_Y, (60, 50, 40))
    _table(c, rng)
    _sail(c, rng)
    _bucket(c, 560, 560)
    _packing_crate(c, np.random.default_rng(64))
    _light(c)
    for lx, ly in LAMPS:
        hanging_lamp(c, lx, 0, ly, 0.8)
    c.rgb *= (1 - 0.4 * (1 - radial(W, H, W / 2, H * 0.5, W * 0.85, H * 0.85, 0.6)))[..., None]
    dither(c, rng)
    return c
