"""The keeper's bench in the workshop, the place of the workshop's hidden-object level: the plank wall with
its window on the bay, two shelves of tins, jars and boxes, the tools hung between them, and the bench with
its oil lamp. In front of the things: the shelves' lips, a sailcloth dust sheet thrown over the bench's edge,
the keeper's open tool box and the bench vice. Each hides only what a hand could still reach: the things
stand behind a lip, lie under the sheet's fold, sit in the box or behind the vice."""
import math

import numpy as np

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial, vgradient
from ..materials.metal import BRASS, IRON, STEEL, metal_sheen
from ..materials.wood import grain
from ..things import fittings, workshop_room
from ..things.workshop import rope_coil
from .place_kit import H, W, Place, Spot, bake, dither, folds, lamp_light, vignette

SHELVES = (134, 284)  # the shelves' tops
BENCH_TOP, BENCH_EDGE = 392, 458
WOOD = (132, 92, 56)
TOOLBOX = (606, 742, 334, 410)  # its box: x0, x1, top of the ends, foot
VICE_X = 800


def _wood(seed, base=WOOD, along_y=False, streak=0.24):
    return grain(W, H, np.random.default_rng(seed), base, streak, horizontal=not along_y, cell=6)


def _wall(c, rng):
    """Upright planks, grey-brown with age, knots and nail heads, a rail across behind the shelves."""
    c.rgb[:] = grain(W, H, rng, (84, 72, 60), 0.26, horizontal=False, cell=8)
    pen = Pen(c, 0, 0, 1)
    x = 0
    while x < W:
        pw = int(rng.integers(44, 78))
        c.rgb[:, x:x + pw] *= rng.uniform(0.82, 1.08)
        c.rgb[:, x:x + 2] *= 0.3
        c.rgb[:, x + 2:x + 3] = np.clip(c.rgb[:, x + 2:x + 3] * 1.2, 0, 1)
        for _ in range(int(rng.integers(0, 2))):
            kx, ky = x + rng.uniform(10, pw - 10), rng.uniform(30, BENCH_TOP - 30)
            c.multiply(0.6, M(radial(W, H, kx, ky, 5, 9, 0.8), 0, 0))
        for y in (40, 210, 360):
            c.over((34, 28, 26), pen.ellipse(x + pw / 2 - 2, y - 2, x + pw / 2 + 2, y + 2))
        x += pw


def _window(c, rng):
    """The small window on the bay at dusk, its frame, cross bar and sill."""
    x0, y0, x1, y1 = 714, 22, 878, 112
    view = Canvas(x1 - x0, y1 - y0)
    vw, vh = view.w, view.h
    view.rgb = vgradient(vw, vh, [(0, (54, 46, 96)), (46, (196, 112, 104)), (60, (246, 176, 120)),
                                  (61, (70, 60, 96)), (vh, (40, 40, 70))])
    vp = Pen(view, 0, 0, 1)
    view.over((60, 48, 78), vp.poly([(0, 60), (30, 50), (70, 54), (110, 46), (vw, 52), (vw, 61), (0, 61)]))
    view.add((255, 200, 140), M(radial(vw, vh, 110, 58, 40, 8, 1.2), 0, 0))
    view.add((255, 220, 170), M(radial(vw, vh, 110, 70, 10, 20, 1.0) * 0.5, 0, 0))
    c.paste(view, x0, y0)
    pen = Pen(c, 0, 0, 1)
    frame = []
    for pts in ([(x0 - 9, y0 - 9), (x1 + 9, y0 - 9), (x1 + 9, y0), (x0 - 9, y0)],
                [(x0 - 9, y0), (x0, y0), (x0, y1), (x0 - 9, y1)], [(x1, y0), (x1 + 9, y0), (x1 + 9, y1), (x1, y1)],
                [(x0 + (x1 - x0) / 2 - 3, y0), (x0 + (x1 - x0) / 2 + 3, y0), (x0 + (x1 - x0) / 2 + 3, y1),
                 (x0 + (x1 - x0) / 2 - 3, y1)]):
        frame.append(pen.poly(pts))
    sill = pen.poly([(x0 - 16, y1), (x1 + 16, y1), (x1 + 12, y1 + 10), (x0 - 12, y1 + 10)])
    for m in frame + [sill]:
        cast_shadow(c, m, 5, 7, 4, 0.45)
    for m in frame:
        c.over(_wood(301, (86, 62, 44)), m)
        relief(c, m, 2, 0.55)
    c.over(_wood(302, (104, 76, 50)), sill)
    relief(c, sill, 2, 0.6)
    c.add((255, 190, 130), M(radial(W, H, (x0 + x1) / 2, y1 + 40, 200, 120, 1.6) * 0.16, 0, 0))


def _shelf(c, y):
    """A shelf: its board on carved brackets, each throwing a shadow on the wall."""
    pen = Pen(c, 0, 0, 1)
    for x in (60, 480, 880):
        bracket = pen.poly([(x - 5, y + 10), (x + 5, y + 10), (x + 5, y + 14), (x + 2, y + 40), (x - 5, y + 44)])
        cast_shadow(c, bracket, 6, 8, 4, 0.55)
        c.over(_wood(303, (96, 64, 40)), bracket)
        relief(c, bracket, 2, 0.6)
    board = pen.poly([(0, y - 2), (W, y - 2), (W, y + 10), (0, y + 10)])
    cast_shadow(c, board, 4, 12, 8, 0.6)
    c.over(_wood(304 + y, (146, 102, 62)), board)
    c.add((255, 230, 180), pen.poly([(0, y - 2), (W, y - 2), (W, y), (0, y)]) * 0.25)


def _tin(c, x, foot, w, h, col, label=None, lid=True):
    """A tin standing on a shelf: turned sides, a rim at the top, a paper label round it."""
    pen = Pen(c, 0, 0, 1)
    body = pen.rounded(x, foot - h, x + w, foot, 2)
    cast_shadow(c, body, 6, 2, 4, 0.5)
    pen.turned(col, body, x, x + w, gloss=0.35)
    if label:
        band = pen.poly([(x, foot - h * 0.72), (x + w, foot - h * 0.72), (x + w, foot - h * 0.28),
                         (x, foot - h * 0.28)])
        pen.turned(label, band, x, x + w, gloss=0.08, floor=0.35)
        for k in range(2):
            yy = foot - h * (0.6 - 0.14 * k)
            c.over((60, 44, 30), pen.poly([(x + w * 0.25, yy), (x + w * 0.75, yy), (x + w * 0.75, yy + 1.4),
                                           (x + w * 0.25, yy + 1.4)]) * 0.6)
    if lid:
        rim = pen.poly([(x - 1, foot - h - 2), (x + w + 1, foot - h - 2), (x + w + 1, foot - h + 4),
                        (x - 1, foot - h + 4)])
        pen.turned(tuple(int(v * 0.85) for v in col), rim, x - 1, x + w + 1, gloss=0.45)


def _jar(c, x, foot, w, h, contents, seed):
    """A glass jar with a tin lid, full of screws, nails or buttons: the glass's sheen over what it holds."""
    pen = Pen(c, 0, 0, 1)
    rng = np.random.default_rng(seed)
    body = pen.rounded(x, foot - h, x + w, foot, 5)
    cast_shadow(c, body, 6, 2, 4, 0.4)
    c.over((40, 40, 44), body * 0.55)
    level = foot - h * rng.uniform(0.45, 0.75)
    for _ in range(int(w * (foot - level) / 14)):
        px, py = rng.uniform(x + 3, x + w - 3), rng.uniform(level, foot - 3)
        tone = rng.uniform(0.7, 1.15)
        col = tuple(int(min(255, v * tone)) for v in contents)
        if rng.uniform() < 0.5:
            a = rng.uniform(0, math.pi)
            m = pen.line([(px - math.cos(a) * 4, py - math.sin(a) * 4), (px + math.cos(a) * 4, py + math.sin(a) * 4)],
                         1.6)
        else:
            m = pen.ellipse(px - 2.2, py - 1.6, px + 2.2, py + 1.6)
        c.over(col, m * body)
    c.add((255, 255, 255), body * M(np.clip(radial(W, H, x + w * 0.28, foot - h * 0.55, w * 0.14, h * 0.5, 1.2)
                                            * 0.5, 0, 1), 0, 0))
    c.add((200, 220, 230), pen.rounded(x, foot - h, x + w, foot, 5, width=1.2) * 0.35)
    lid = pen.rounded(x - 1, foot - h - 5, x + w + 1, foot - h + 2, 2)
    pen.turned((150, 150, 156), lid, x - 1, x + w + 1, gloss=0.5)


def _box(c, x0, foot, w, h, col, seed, latch=True):
    """A small wooden box with a lid: dovetailed corners, a brass latch, its grain along it."""
    pen = Pen(c, 0, 0, 1)
    body = pen.poly([(x0, foot - h), (x0 + w, foot - h), (x0 + w, foot), (x0, foot)])
    cast_shadow(c, body, 7, 3, 5, 0.5)
    c.over(_wood(seed, col), body)
    relief(c, body, 2.5, 0.55)
    lid = pen.poly([(x0 - 1, foot - h - 1), (x0 + w + 1, foot - h - 1), (x0 + w + 1, foot - h + h * 0.3),
                    (x0 - 1, foot - h + h * 0.3)])
    c.over(_wood(seed + 1, tuple(int(v * 1.08) for v in col)), lid)
    relief(c, lid, 2, 0.6)
    c.multiply(0.5, pen.poly([(x0, foot - h + h * 0.3), (x0 + w, foot - h + h * 0.3),
                              (x0 + w, foot - h + h * 0.3 + 1.5), (x0, foot - h + h * 0.3 + 1.5)]))
    for cx in (x0 + 1, x0 + w - 5):  # the dovetails
        for k in range(int(h / 8)):
            yy = foot - h + 3 + k * 8
            c.multiply(0.75, pen.poly([(cx, yy), (cx + 4, yy + 1), (cx + 4, yy + 4), (cx, yy + 5)]))
    if latch:
        pen.fill(BRASS, pen.rounded(x0 + w / 2 - 3, foot - h + h * 0.2, x0 + w / 2 + 3, foot - h + h * 0.5, 1),
                 1, gloss=0.5)


def _drawers(c, x0, foot, w, h):
    """A little chest of drawers for screws: three drawers with brass knobs and card labels."""
    pen = Pen(c, 0, 0, 1)
    body = pen.poly([(x0, foot - h), (x0 + w, foot - h), (x0 + w, foot), (x0, foot)])
    cast_shadow(c, body, 7, 3, 5, 0.5)
    c.over(_wood(311, (110, 70, 44)), body)
    relief(c, body, 2.5, 0.6)
    dh = (h - 8) / 3
    for k in range(3):
        y0 = foot - h + 4 + k * dh
        d = pen.poly([(x0 + 4, y0), (x0 + w - 4, y0), (x0 + w - 4, y0 + dh - 3), (x0 + 4, y0 + dh - 3)])
        c.over(_wood(312 + k, (128, 84, 52)), d)
        relief(c, d, 1.5, 0.55)
        pen.fill((226, 214, 180), pen.poly([(x0 + w / 2 - 12, y0 + 3), (x0 + w / 2 + 12, y0 + 3),
                                            (x0 + w / 2 + 12, y0 + 9), (x0 + w / 2 - 12, y0 + 9)]), alpha=0.85)
        pen.fill(BRASS, pen.ellipse(x0 + w / 2 - 3, y0 + dh * 0.55, x0 + w / 2 + 3, y0 + dh * 0.55 + 6), 1.5,
                 gloss=0.5)


def _plane(c, x, foot):
    """A wooden smoothing plane lying on the shelf: its beech body, the iron's wedge and the knob."""
    pen = Pen(c, 0, 0, 1)
    body = pen.poly([(x, foot - 16), (x + 8, foot - 22), (x + 82, foot - 22), (x + 90, foot - 16), (x + 90, foot),
                     (x, foot)])
    cast_shadow(c, body, 6, 2, 4, 0.5)
    c.over(_wood(321, (176, 130, 80)), body)
    relief(c, body, 3, 0.55)
    wedge = pen.poly([(x + 36, foot - 22), (x + 48, foot - 22), (x + 46, foot - 36), (x + 38, foot - 36)])
    c.over(_wood(322, (150, 108, 64)), wedge)
    relief(c, wedge, 1.5, 0.5)
    pen.fill(STEEL, pen.poly([(x + 48, foot - 22), (x + 52, foot - 22), (x + 50, foot - 30), (x + 47, foot - 30)]),
             1, gloss=0.5)
    knob = pen.ellipse(x + 12, foot - 36, x + 26, foot - 20)
    pen.turned((150, 100, 56), knob, x + 12, x + 26, gloss=0.3)


def _bench(c, rng):
    """The bench: its thick top seen from above and in front, lit edge, the dark under it."""
    pen = Pen(c, 0, 0, 1)
    top = pen.poly([(0, BENCH_TOP), (W, BENCH_TOP), (W, BENCH_EDGE), (0, BENCH_EDGE)])
    c.over(_wood(341, (156, 110, 68), streak=0.2), top)
    for y in (414, 437):  # the planks of the top
        c.over((70, 44, 24), pen.poly([(0, y), (W, y), (W, y + 1), (0, y + 1)]) * 0.5)
    c.rgb[BENCH_TOP:BENCH_EDGE] *= np.linspace(0.82, 1.04, BENCH_EDGE - BENCH_TOP, dtype=np.float32)[:, None, None]
    front = pen.poly([(0, BENCH_EDGE), (W, BENCH_EDGE), (W, BENCH_EDGE + 22), (0, BENCH_EDGE + 22)])
    c.over(_wood(342, (106, 70, 40)), front)
    c.add((255, 220, 160), pen.poly([(0, BENCH_EDGE), (W, BENCH_EDGE), (W, BENCH_EDGE + 2), (0, BENCH_EDGE + 2)])
          * 0.4)
    c.rgb[BENCH_EDGE + 22:] = grain(W, H, rng, (54, 38, 28), 0.25, horizontal=False)[BENCH_EDGE + 22:]
    c.rgb[BENCH_EDGE + 22:] *= np.linspace(0.7, 0.35, H - BENCH_EDGE - 22, dtype=np.float32)[:, None, None]
    for x in (40, 470, 900):  # the legs, in the dark
        leg = pen.poly([(x - 14, BENCH_EDGE + 22), (x + 14, BENCH_EDGE + 22), (x + 14, H), (x - 14, H)])
        c.over(_wood(343, (80, 54, 34), along_y=True), leg * 0.9)
    cast_shadow(c, pen.poly([(0, BENCH_TOP - 8), (W, BENCH_TOP - 8), (W, BENCH_TOP), (0, BENCH_TOP)]), 0, 6, 5, 0.4)
    # Shavings curled on the top.
    for _ in range(34):
        x, y = rng.uniform(200, 930), rng.uniform(400, 452)
        r = rng.uniform(4, 8)
        a0 = rng.uniform(0, 360)
        curl = pen.arc(x - r, y - r * 0.5, x + r, y + r * 0.5, a0, a0 + 250, 2.0)
        c.over((228, 190, 130), curl * 0.85)
        c.multiply(0.7, M(np.roll(curl.full(W, H), 2, axis=0) * 0.4, 0, 0))


def _lamp(c):
    """The oil lamp burning on the bench's left: brass foot and font, the flame in its glass chimney."""
    pen = Pen(c, 0, 0, 1)
    lx, foot = 150, 400
    base = pen.ellipse(lx - 30, foot - 12, lx + 30, foot + 2)
    cast_shadow(c, base, 10, 3, 6, 0.5)
    pen.turned(BRASS, base, lx - 30, lx + 30, gloss=0.5)
    stem = pen.poly([(lx - 6, foot - 10), (lx + 6, foot - 10), (lx + 4, foot - 32), (lx - 4, foot - 32)])
    pen.turned(BRASS, stem, lx - 6, lx + 6, gloss=0.5)
    font = pen.ellipse(lx - 25, foot - 60, lx + 25, foot - 28)
    pen.turned(BRASS, font, lx - 25, lx + 25, gloss=0.55)
    collar = pen.poly([(lx - 14, foot - 64), (lx + 14, foot - 64), (lx + 12, foot - 58), (lx - 12, foot - 58)])
    pen.turned((120, 84, 36), collar, lx - 14, lx + 14, gloss=0.4)
    fy = foot - 80
    c.over((255, 214, 120), pen.ellipse(lx - 5, fy - 12, lx + 5, fy + 10))
    c.over((255, 250, 225), M(radial(W, H, lx, fy + 2, 4, 8, 0.7), 0, 0))
    chimney = pen.poly([(lx - 10, foot - 64), (lx + 10, foot - 64), (lx + 16, foot - 82), (lx + 16, foot - 96),
                        (lx + 8, foot - 110), (lx + 8, foot - 130), (lx - 8, foot - 130), (lx - 8, foot - 110),
                        (lx - 16, foot - 96), (lx - 16, foot - 82)])
    c.add((255, 240, 210), chimney * 0.16)
    c.add((255, 255, 255), pen.poly([(lx - 12, foot - 78), (lx - 8, foot - 78), (lx - 6, foot - 116),
                                     (lx - 8, foot - 116)]) * 0.45)
    return lx, fy


def _dust_sheet(rng):
    """An old sailcloth thrown over the bench: crumpled where it lies on the top, hanging over the edge in soft
    folds that widen toward its hem, stitched and darned."""
    f = Canvas(W, H, alpha=0.0)
    pen = Pen(f, 0, 0, 1)
    x0, x1 = 330, 548
    on_top = [(x0 + 6, 412), (x0 + 40, 404), (x0 + 90, 410), (x0 + 140, 401), (x0 + 190, 407), (x1 - 4, 403),
              (x1 + 2, BENCH_EDGE)]
    # The hem hangs lowest under each fold.
    hem = [(x1 + 8 - (x1 - x0 + 16) * t, 520 + 7 * math.sin(t * math.pi * 9 + 0.8) + 3 * math.sin(t * 23))
           for t in np.linspace(0, 1, 40)] + [(x0 - 4, BENCH_EDGE)]
    m = pen.poly(on_top + hem)
    yy = np.arange(H, dtype=np.float32)[:, None]
    hang = np.clip((yy - BENCH_EDGE) / 66, 0, 1)
    fold = np.clip(folds(W, H, rng, 20, 0.3, 0.06), 0.7, 1.25)
    crumple = 0.86 + 0.22 * noise2d(W, H, rng, cell=14, octaves=3)
    shade = np.where(yy < BENCH_EDGE + 4, crumple, fold * (0.95 - 0.08 * hang))
    cloth = np.array((182, 162, 124), np.float32) / 255 * shade[..., None]
    cloth *= (0.94 + 0.08 * noise2d(W, H, rng, cell=2, octaves=1))[..., None]  # the weave
    f.over(np.clip(cloth, 0, 1), m)
    # The crease along the bench's edge; the hanging part in the bench's shade, darker toward the hem.
    band = np.clip(1 - np.abs(yy - BENCH_EDGE - 3) / 6, 0, 1) * np.ones((1, W), np.float32)
    f.multiply(0.7, M(band, 0, 0) * m)
    f.add((255, 236, 200), M(np.clip(1 - np.abs(yy - BENCH_EDGE + 4) / 4, 0, 1) * np.ones((1, W), np.float32)
                             * 0.25, 0, 0) * m)
    f.multiply(0.8, M(hang * np.ones((1, W), np.float32), 0, 0) * m)
    relief(f, m, 3, 0.4)
    # The stitched hem and a darned patch.
    f.over((104, 88, 62), pen.line(hem[:-1], 1.4) * m * 0.9)
    patch = pen.poly([(x0 + 128, 468), (x0 + 158, 466), (x0 + 160, 492), (x0 + 130, 494)])
    f.multiply(0.92, patch)
    for k in range(7):  # its darning, a few stitches over the edge
        x = x0 + 130 + k * 4.5
        f.over((110, 92, 64), pen.line([(x, 464), (x + 2, 470)], 0.9) * 0.6)
        f.over((110, 92, 64), pen.line([(x, 490), (x + 2, 496)], 0.9) * 0.6)
    under = Canvas(W, H, alpha=0.0)
    cast_shadow(under, m, 3, 8, 6, 0.5)
    under.paste(f, 0, 0)
    return under


def _toolbox(rng):
    """The keeper's tool box, open on the bench: two shaped end boards, the carrying bar between them, the
    front board low enough that what lies in it shows over it."""
    x0, x1, top, foot = TOOLBOX
    f = Canvas(W, H, alpha=0.0)
    pen = Pen(f, 0, 0, 1)
    front = pen.poly([(x0 + 4, foot - 38), (x1 - 4, foot - 38), (x1 - 4, foot), (x0 + 4, foot)])
    ends = [pen.poly([(x0, foot), (x0, top + 16), (x0 + 8, top), (x0 + 16, top + 16), (x0 + 16, foot)]),
            pen.poly([(x1 - 16, foot), (x1 - 16, top + 16), (x1 - 8, top), (x1, top + 16), (x1, foot)])]
    bar = pen.rounded(x0 + 4, top + 6, x1 - 4, top + 14, 4)
    cast_shadow(f, pen.poly([(x0, top + 10), (x1, top + 10), (x1, foot), (x0, foot)]), 8, 4, 6, 0.55)
    f.over(_wood(351, (140, 94, 54), along_y=True), bar)
    relief(f, bar, 2.5, 0.6, gloss=0.15)
    for e in ends:
        f.over(_wood(352, (120, 80, 46), along_y=True), e)
        relief(f, e, 2.5, 0.6)
    f.over(_wood(353, (132, 88, 50)), front)
    relief(f, front, 3, 0.55)
    c_front = pen.poly([(x0 + 4, foot - 38), (x1 - 4, foot - 38), (x1 - 4, foot - 35), (x0 + 4, foot - 35)])
    f.add((255, 226, 170), c_front * 0.3)
    for cx in (x0 + 8, x1 - 8):  # nail heads
        for y in (foot - 30, foot - 10):
            f.over((40, 34, 30), pen.ellipse(cx - 1.6, y - 1.6, cx + 1.6, y + 1.6))
    return f


def _vice(rng):
    """The bench vice on the bench's front edge, seen from the front: the moving jaw's cast-iron body painted
    dark green, worn to bare iron on its edges, the cross-cut steel plates of both jaws at the top, the screw's
    boss with the tommy bar slid down through it, its knobs on the ends."""
    f = Canvas(W, H, alpha=0.0)
    pen = Pen(f, VICE_X, 336, 1)
    paint = (50, 74, 62)
    back_jaw = pen.poly([(6, 12), (110, 12), (110, 36), (6, 36)])
    body = pen.poly([(0, 26), (116, 26), (116, 40), (106, 52), (100, 96), (90, 118), (26, 118), (16, 96), (10, 52),
                     (0, 40)])
    for m in (back_jaw, body):
        cast_shadow(f, m, 8, 9, 7, 0.6)
    f.over(metal_sheen(W, H, tuple(int(v * 0.8) for v in paint), 0.6, 3, 0.05, 361), back_jaw)
    relief(f, back_jaw, 2, 0.6)
    f.over(metal_sheen(W, H, paint, 0.9, 3, 0.1, 362), body)
    relief(f, body, 5, 0.7, gloss=0.25)
    f.add((170, 176, 180), M(np.clip(body.full(W, H) - blur(body.full(W, H), 1.5), 0, 1) * 0.9, 0, 0))  # worn edges
    # The jaw plates, cross-cut, and the dark gap between the jaws.
    for y0 in (12, 26):
        plate = pen.poly([(2, y0), (114, y0), (114, y0 + 9), (2, y0 + 9)])
        f.over(metal_sheen(W, H, STEEL, 0.2, 2, 0.35, 363 + y0), plate)
        relief(f, plate, 1.2, 0.5, gloss=0.4)
        for k in range(22):
            xx = 4 + k * 5
            f.multiply(0.72, pen.poly([(xx, y0 + 1), (xx + 1.2, y0 + 1), (xx + 1.2, y0 + 8), (xx, y0 + 8)]))
    f.multiply(0.3, pen.poly([(2, 21), (114, 21), (114, 26), (2, 26)]))
    # The screw's boss and the bar through it, a little aslant.
    boss = pen.ellipse(44, 58, 72, 86)
    cast_shadow(f, boss, 4, 5, 3, 0.5)
    pen.turned(IRON, boss, 44, 72, gloss=0.4)
    pen.fill((30, 30, 34), pen.ellipse(54, 68, 62, 76))
    bar = pen.line([(52, 30), (64, 124)], 6)
    cast_shadow(f, bar, 6, 7, 3, 0.55)
    pen.fill(STEEL, bar, 1.5, 0.6, gloss=0.55)
    for cx, cy in ((52, 30), (64, 124)):
        knob = pen.ellipse(cx - 6, cy - 6, cx + 6, cy + 6)
        pen.turned(STEEL, knob, cx - 6, cx + 6, gloss=0.6)
    return f


def workshop(rng):
    c = Canvas(W, H)
    _wall(c, rng)
    _window(c, rng)
    # Tools hung between the shelves: the bow saw, a coil of rope, a row of clamps' pegs.
    hung = Canvas(fittings.W, fittings.H, alpha=0.0)  # the room's painter works on a canvas of the room's size
    workshop_room.bow_saw(hung, 96, 172)
    c.paste(hung.crop(0, 0, W, H), 0, 0)
    rope_coil(c, 410, 222, 34, turns=8)
    for y in SHELVES:
        _shelf(c, y)
    top, mid = SHELVES
    # The top shelf: cigar boxes, a tall tin, jars of screws and nails, more tins under the window.
    _box(c, 22, top, 58, 22, (120, 70, 40), 371)
    _box(c, 26, top - 22, 50, 18, (150, 100, 60), 372, latch=False)
    _tin(c, 92, top, 30, 46, (70, 88, 120), (214, 196, 150))
    for k, contents in enumerate(((170, 172, 180), (150, 120, 90), (190, 160, 90))):
        _jar(c, 300 + k * 38, top, 30, 40, contents, 381 + k)
    _tin(c, 560, top, 26, 30, (150, 60, 46), (226, 210, 170))
    _tin(c, 590, top, 22, 24, (120, 124, 130))
    _box(c, 812, top, 70, 26, (96, 60, 38), 373)
    _tin(c, 890, top, 30, 40, (160, 130, 60), (230, 214, 176))
    # The middle shelf: the smoothing plane, a stone jug, jars, the little chest of drawers.
    _plane(c, 40, mid)
    bake(c, rng, "jug", 200, mid + 2, 54, (150, 120, 90), 0, 0.85)
    for k, contents in enumerate(((160, 160, 168), (130, 100, 70))):
        _jar(c, 590 + k * 40, mid, 32, 44, contents, 391 + k)
    _tin(c, 680, mid, 34, 36, (60, 90, 70), (210, 196, 160))
    _drawers(c, 820, mid, 96, 62)
    _bench(c, rng)
    lx, ly = _lamp(c)
    lamp_light(c, [(lx, ly, 560, 1.1), (800, 70, 200, 0.3)])
    c.rgb *= (0.7 + 0.38 * radial(W, H, lx + 160, ly + 40, 700, 460, 0.9))[..., None]
    vignette(c, 0.4)
    dither(c, rng)
    place = Place(c, flame=(lx, ly), tint=(140, 110, 80))
    # In front: the shelves' lips, the dust sheet, the tool box and the vice.
    f = Canvas(W, H, alpha=0.0)
    fp = Pen(f, 0, 0, 1)
    for y in SHELVES:
        lip = fp.poly([(0, y - 8), (W, y - 8), (W, y + 10), (0, y + 10)])
        f.over(_wood(395 + y, (138, 96, 58)), lip)
        f.add((255, 226, 170), fp.poly([(0, y - 8), (W, y - 8), (W, y - 6), (0, y - 6)]) * 0.45)
        f.multiply(0.7, fp.poly([(0, y + 8), (W, y + 8), (W, y + 10), (0, y + 10)]))
        for x in range(30, W, 140):  # the lip's nails
            f.over((40, 34, 30), fp.ellipse(x - 1.5, y + 1 - 1.5, x + 1.5, y + 1 + 1.5))
    place.front(f)
    place.front(_dust_sheet(rng))
    place.front(_toolbox(rng))
    place.front(_vice(rng))
    x0, x1, _, foot = TOOLBOX
    place.spots = [
        Spot(40, SHELVES[0], 900, SHELVES[0], True, 1.0),  # the top shelf, behind its lip
        Spot(60, SHELVES[1], 800, SHELVES[1], True, 1.2),  # the middle shelf
        Spot(210, 400, 320, 452, True, 0.6),  # the bench by the lamp
        Spot(340, 398, 538, 406, True, 0.8),  # behind the sheet's bunched fold
        Spot(556, 400, 596, 452, True, 0.4),
        Spot(x0 + 22, foot - 6, x1 - 22, foot - 4, True, 0.8),  # in the tool box, over its front board
        Spot(750, 400, 790, 452, True, 0.3),
        Spot(VICE_X + 6, 394, VICE_X + 104, 400, True, 0.6),  # behind the vice
    ]
    return place
