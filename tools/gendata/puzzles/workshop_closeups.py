"""The workshop's close-ups painted as the things they show (the mummy's is mummy_closeup.py): the keeper's
telescope looking out over the bay at dusk (the bare view and the lens's nearer, brighter one, where the old
light-ship rides at anchor off the Gull Rock with her lamp lit), the jigsaw on the work table, and the winch on
the boathouse floor. Each keeps the places and sizes its puzzle reads (workshop.py gives them)."""
import functools
import math

import numpy as np

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial, vgradient
from ..materials.metal import BRASS, brass_fill
from ..materials.wood import wood_tex
from ..things.closeup import BACK_H, BACK_W, BACK_X, BACK_Y
from ..things.mummy_case import GOLD
from ..things.workshop import rope_coil

CASE_FOOT = 478  # where it stands, on the screen


# --- the telescope ---------------------------------------------------------------------------------------

SHIP_AT = (648, 352)  # where the light-ship rides, on the screen
HORIZON = 318


@functools.lru_cache(maxsize=2)
def bay(near):
    """The bay at dusk from the boathouse's window: the last light over the far hills, the dark water; near, the
    lens's view, brighter and sharper, with the light-ship riding at anchor off the Gull Rock, her lamp lit, and
    far off the harbour's lighthouse. The bare view shows the ship's lamp as a speck."""
    w, h = BACK_W, BACK_H
    rng = np.random.default_rng(221)
    hz = HORIZON - BACK_Y
    c = Canvas(w, h)
    c.rgb = vgradient(w, h, [(0, (22, 24, 52)), (hz - 90, (58, 46, 84)), (hz - 24, (150, 84, 86)),
                             (hz, (196, 120, 90)), (hz + 1, (40, 40, 66)), (h, (12, 14, 28))])
    # Stars, and a few clouds lit from below.
    for _ in range(70 if near else 40):
        x, y = rng.uniform(0, w), rng.uniform(0, hz - 60)
        c.add((255, 250, 230), radial(w, h, x, y, rng.uniform(0.8, 1.8), power=1.5) * rng.uniform(0.3, 0.9))
    for k in range(5):
        cy = rng.uniform(40, hz - 50)
        cl = radial(w, h, rng.uniform(0, w), cy, rng.uniform(60, 140), rng.uniform(5, 10), 1.2)
        c.over((84, 60, 90), cl * 0.7)
        c.add((200, 110, 90), radial(w, h, w / 2, cy + 6, w, 6, 2) * cl * 0.3)
    # The far hills along the horizon, and the Gull Rock with its spit of surf.
    xs = np.arange(w, dtype=np.float32)
    ridge = hz - 8 - 10 * (0.5 + 0.5 * np.sin(xs / 70 + 1.2)) - 6 * np.sin(xs / 23) ** 2
    yy = np.arange(h, dtype=np.float32)[:, None]
    hills = ((yy > ridge[None, :]) & (yy <= hz)).astype(np.float32)
    c.over((46, 36, 62), hills)
    rx, ry = SHIP_AT[0] - BACK_X + 46, hz + 2
    pen = Pen(c, 0, 0, 1)
    rock = pen.poly([(rx - 34, ry + 4), (rx - 20, ry - 14), (rx - 4, ry - 22), (rx + 12, ry - 12), (rx + 30, ry + 4)])
    c.over((30, 26, 40), rock)
    if near:
        relief(c, rock, 3, 0.5)
    # The water: long swells, and the sky's glow lying on it.
    streaks = _ripples(w, h, rng)
    water = (yy > hz).astype(np.float32) * np.ones((1, w), np.float32)
    c.add((200, 120, 100), M(water * np.clip(streaks * 1.6 - 0.5, 0, 1) * np.exp(-(yy - hz) / 70) * 0.35, 0, 0))
    c.add((140, 130, 170), M(water * np.clip(streaks * 3 - 2.1, 0, 1) * 0.25, 0, 0))
    c.multiply(0.8, M(water * np.clip(0.6 - streaks, 0, 1), 0, 0))
    # The lighthouse far off at the left, its lamp lit.
    lx = 80
    pen.fill((200, 196, 206) if near else (90, 86, 100), pen.poly([(lx - 3, hz - 8), (lx + 3, hz - 8), (lx + 2, hz - 30),
                                                                   (lx - 2, hz - 30)]))
    c.add((255, 220, 150), radial(w, h, lx, hz - 32, 10 if near else 6, power=1.4))
    # The light-ship at anchor: dark hull, stub mast with the lantern at its head, the lantern's gleam on the water.
    sx, sy = SHIP_AT[0] - BACK_X, SHIP_AT[1] - BACK_Y
    if near:
        k = 1.0
        hull = pen.poly([(sx - 34 * k, sy), (sx + 30 * k, sy), (sx + 24 * k, sy + 12 * k), (sx - 26 * k, sy + 12 * k)])
        pen.fill((120, 40, 38), hull, 2, 0.5)
        pen.fill((236, 230, 210), pen.poly([(sx - 34, sy), (sx + 30, sy), (sx + 29, sy + 3), (sx - 33, sy + 3)]))
        engrave = pen.poly([(sx - 20, sy + 5), (sx + 10, sy + 5), (sx + 10, sy + 8), (sx - 20, sy + 8)])
        c.over((236, 230, 210), engrave * 0.7)  # her name on the hull, too far to read
        pen.fill((60, 50, 46), pen.rounded(sx - 14, sy - 12, sx + 6, sy, 2), 1.5, 0.5)  # the deckhouse
        pen.fill((255, 220, 140), pen.rounded(sx - 10, sy - 9, sx - 6, sy - 5, 1))
        pen.fill((70, 58, 50), pen.line([(sx + 14, sy), (sx + 14, sy - 46)], 3), 1, 0.5)
        pen.fill((70, 58, 50), pen.line([(sx + 6, sy - 40), (sx + 22, sy - 40)], 2))
        pen.fill((60, 60, 66), pen.rounded(sx + 9, sy - 58, sx + 19, sy - 46, 2), 1, 0.5)
        c.add((255, 230, 160), radial(w, h, sx + 14, sy - 52, 26, power=1.8) * 1.0)
        c.add((255, 255, 230), radial(w, h, sx + 14, sy - 52, 6, power=1.2))
        c.add((255, 200, 120), radial(w, h, sx + 14, sy + 40, 8, 36, 1.6) * 0.5)
        pen.fill((70, 58, 50), pen.line([(sx - 34, sy), (sx - 48, sy + 16)], 1))  # the anchor's cable
        for k2 in range(4):
            c.add((255, 210, 140), radial(w, h, sx + 14 + rng.uniform(-6, 6), sy + 18 + k2 * 8, 10, 1.2, 1.5) * 0.5)
    else:
        c.add((255, 220, 150), radial(w, h, sx + 14, sy - 52, 3, power=1.2) * 0.7)
        c.add((255, 190, 110), radial(w, h, sx + 14, sy - 52, 9, power=2) * 0.25)
    if near:
        c.rgb = np.clip(c.rgb * 1.35 + 0.03, 0, 1)
    else:
        c.rgb *= 0.7
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.3, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c


def _ripples(w, h, rng):
    """The water's swell: long flat ripples, smaller toward the horizon (0..1)."""
    from PIL import Image
    out = np.zeros((h, w), np.float32)
    for cell_y, cell_x, amp in ((3, 40, 1.0), (2, 16, 0.5)):
        grid = rng.uniform(0, 1, (h // cell_y + 2, w // cell_x + 2)).astype(np.float32)
        img = Image.fromarray(grid, "F").resize((grid.shape[1] * cell_x, grid.shape[0] * cell_y), Image.BICUBIC)
        out += amp * np.asarray(img, np.float32)[:h, :w]
    return np.clip(out / 1.5, 0, 1)


def spy_back():
    """The bare view, framed by the window's dark sash bars over the bay."""
    c = Canvas(BACK_W, BACK_H)
    view = bay(False)
    c.rgb, c.a = view.rgb.copy(), view.a.copy()
    pen = Pen(c, -BACK_X, -BACK_Y, 1)
    for bar in ([(BACK_X, 148), (BACK_X + BACK_W, 148), (BACK_X + BACK_W, 176), (BACK_X, 176)],
                [(BACK_X + 24, BACK_Y), (BACK_X + 46, BACK_Y), (BACK_X + 46, BACK_Y + BACK_H), (BACK_X + 24, BACK_Y + BACK_H)],
                [(742, BACK_Y), (762, BACK_Y), (762, BACK_Y + BACK_H), (742, BACK_Y + BACK_H)]):
        m = pen.poly(bar)
        cast_shadow(c, m, 4, 4, 4, 0.5)
        c.over(wood_tex(BACK_W, BACK_H, (60, 44, 32), 231, 0.22, along_y=bar[0][1] == BACK_Y), m)
        relief(c, m, 3, 0.5)
    c.add((255, 170, 90), pen.poly([(BACK_X + 46, 176), (BACK_X + 48, 176), (BACK_X + 48, 570), (BACK_X + 46, 570)])
          * 0.2)
    return c


def lens_view():
    """The lens's view. The lens follows the pointer past the view's edges, where it stretches the view's
    outermost pixels: those are clear, so that past the edges the lens shows nothing but its rim."""
    view = bay(True)
    c = Canvas(view.w, view.h, alpha=0.0)
    c.rgb, c.a = view.rgb.copy(), view.a.copy()
    c.a[0, :] = c.a[-1, :] = 0.0
    c.a[:, 0] = c.a[:, -1] = 0.0
    return c


def lens_rim(size, width):
    """The telescope's brass eyepiece round the lens: a turned rim with milled edges and a shadow inside."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    h = size / 2
    ring = M(np.clip(pen.ellipse(1, 1, size - 1, size - 1).full(size, size)
                     - pen.ellipse(width, width, size - width, size - width).full(size, size), 0, 1), 0, 0)
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32)
    r = np.sqrt((xx - h) ** 2 + (yy - h) ** 2)
    t = np.clip((r - (h - width)) / width, 0, 1)  # 0 inside edge .. 1 outer edge
    ang = np.arctan2(yy - h, xx - h)
    lit = 0.5 + 0.5 * np.cos(ang - math.atan2(-0.83, -0.55))  # toward the lamp, up and left
    profile = 0.65 + 0.35 * np.sin(t * math.pi)  # the rim's roundness
    shade = profile * (0.65 + 0.5 * lit) + 0.35 * np.clip(np.sin(t * math.pi) * lit - 0.6, 0, 1) * 2
    c.over(np.clip(np.array(BRASS, np.float32) / 255 * shade[..., None], 0, 1), ring)
    knurl = (np.sin(ang * 90) > 0.3) * (t > 0.75)
    c.multiply(0.7, ring * M(knurl.astype(np.float32), 0, 0))
    inner = np.clip(1 - np.abs(r - (h - width)) / 6, 0, 1) * (r < h - width + 1)
    c.over((8, 6, 4), inner * 0.7)
    return c


def lens_glare(size):
    """The light on the lens's glass: a soft crescent near its rim (the game turns it as the lens moves)."""
    c = Canvas(size, size, alpha=0.0)
    h = size / 2
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32)
    r = np.sqrt((xx - h) ** 2 + (yy - h) ** 2) / h
    ang = np.arctan2(yy - h, xx - h)
    crescent = np.clip(1 - np.abs(r - 0.82) / 0.08, 0, 1) * np.clip(np.cos(ang + 2.2) * 1.6 - 0.6, 0, 1)
    c.over((255, 255, 250), crescent * 0.28)
    c.add((255, 255, 255), radial(size, size, h * 0.55, h * 0.5, h * 0.18, power=2.0) * 0.25)
    return c


def lens_scale(w, h):
    """The range scale engraved on the eyepiece's top, as the lens carries it."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    plate = pen.rounded(0, 0, w, h, 3)
    brass_fill(pen, plate, 1.5, 0.6, 0.3, seed=241)
    for i in range(0, 11):
        x = 6 + i * (w - 12) / 10
        pen.fill((50, 34, 14), pen.line([(x, 2), (x, h - 2 if i % 5 == 0 else h - 6)], 1))
    return c


def spy_layers(pic, radius):
    pic.add("spy/back", spy_back(), BACK_X, BACK_Y, 50)
    pic.add("spy/_back_01", lens_view(), BACK_X, BACK_Y, 51)
    pic.add("spy/_ramka", lens_rim(2 * radius + 24, 16), 400, 250, 52)
    pic.add("spy/_blik", lens_glare(2 * radius), 402, 252, 53)
    pic.add("spy/_riski", lens_scale(120, 12), 462, 232, 53)


# --- the jigsaw's tray -------------------------------------------------------------------------------------

def jigsaw_tray(w, h):
    """The keeper's jigsaw tray: a shallow box of oak with a raised, mitred rim and a floor of green baize the
    pieces are laid out on."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    outer = pen.rounded(0, 0, w, h, 4)
    c.over(wood_tex(w, h, (132, 96, 60), 251, 0.24, along_y=False), outer)
    relief(c, outer, 3, 0.6, gloss=0.1)
    rim = 10
    for pts, along in (([(0, 0), (w, 0), (w - rim, rim), (rim, rim)], False),
                       ([(0, h), (w, h), (w - rim, h - rim), (rim, h - rim)], False),
                       ([(0, 0), (rim, rim), (rim, h - rim), (0, h)], True),
                       ([(w, 0), (w - rim, rim), (w - rim, h - rim), (w, h)], True)):
        m = pen.poly(pts)
        c.over(wood_tex(w, h, (132, 96, 60), 252 + int(along), 0.24, along_y=along), m)
        relief(c, m, 2.5, 0.55)
    baize = pen.poly([(rim, rim), (w - rim, rim), (w - rim, h - rim), (rim, h - rim)])
    rng = np.random.default_rng(253)
    felt = np.array((46, 84, 56), np.float32) / 255 * (0.85 + 0.2 * noise2d(w, h, rng, cell=2, octaves=2))[..., None]
    c.over(np.clip(felt, 0, 1), baize)
    c.multiply(0.5, M(np.clip(blur(1 - baize.full(w, h), 5) * 1.6, 0, 1) * baize.full(w, h), 0, 0))
    return c


def jigsaw_back(w, h, tray, lid):
    """The keeper's work table seen from above, under the lamp: oak boards with their grain and worn edges,
    the light pooled in the middle; the jigsaw's tray and the puzzle box's lid lie on it (tray, lid: their
    rectangles x0, y0, x1, y1 in the picture), each with its shadow."""
    c = Canvas(w, h)
    rng = np.random.default_rng(261)
    y = 0
    while y < h:  # the boards, running across
        bh = int(rng.integers(54, 78))
        board = wood_tex(w, bh, (124, 86, 52), int(rng.integers(1, 10000)), 0.26, along_y=False)
        c.rgb[y:y + bh] = board[:h - y] * rng.uniform(0.86, 1.06)
        c.rgb[y:y + 2] *= 0.3  # the seam
        if y + 2 < h:
            c.rgb[y + 2:y + 3] = np.clip(c.rgb[y + 2:y + 3] * 1.25, 0, 1)
        for _ in range(int(rng.integers(0, 3))):  # a knot
            kx, ky = rng.uniform(20, w - 20), y + rng.uniform(10, bh - 10)
            c.multiply(0.7, M(radial(w, h, kx, ky, rng.uniform(4, 8), rng.uniform(3, 5), 1.5), 0, 0))
        y += bh
    # Wear: lighter where hands rest, scratches, a ring left by a mug.
    c.rgb *= (0.92 + 0.12 * noise2d(w, h, rng, cell=60, octaves=2))[..., None]
    pen = Pen(c, 0, 0, 1)
    for _ in range(14):
        x0, y0 = rng.uniform(0, w), rng.uniform(0, h)
        a = rng.uniform(-0.3, 0.3)
        length = rng.uniform(20, 60)
        c.add((255, 230, 190), pen.line([(x0, y0), (x0 + math.cos(a) * length, y0 + math.sin(a) * length)], 0.8)
              * 0.12)
    c.multiply(0.82, pen.ellipse(w - 118, h - 96, w - 62, h - 40, width=3) * 0.6)
    # The lamp's light pooled over the middle, dark toward the edges.
    c.rgb *= (0.42 + 0.72 * radial(w, h, w * 0.48, h * 0.42, w * 0.72, h * 0.8, 1.0))[..., None]
    c.add((255, 180, 100), radial(w, h, w * 0.48, h * 0.4, w * 0.45, h * 0.45, 1.6) * 0.14)
    for rect, depth in ((tray, 9), (lid, 7)):
        x0, y0, x1, y1 = rect
        cast_shadow(c, pen.rounded(x0, y0, x1, y1, 4), depth * 0.6, depth, depth * 0.8, 0.65)
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.3, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    np.clip(c.rgb, 0, 1, out=c.rgb)
    return c


def jigsaw_lid(picture, w, h, border=12):
    """The puzzle box's lid, lying on the table: a card box covered in dark blue paper with gilt edging, the
    finished picture pasted on it large enough to work from."""
    from PIL import Image
    from ..kit.canvas import from_image
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    body = pen.rounded(0, 0, w, h, 3)
    rng = np.random.default_rng(262)
    paper = np.array((38, 48, 86), np.float32) / 255 * (0.85 + 0.25 * noise2d(w, h, rng, cell=3, octaves=2))[..., None]
    c.over(np.clip(paper, 0, 1), body)
    relief(c, body, 3, 0.6, gloss=0.15)
    pen.fill(GOLD, pen.rounded(4, 4, w - 4, h - 4, 2, width=1.5), alpha=0.8)
    iw, ih = w - 2 * border, h - 2 * border
    small = from_image(picture.image().resize((iw, ih), Image.LANCZOS))
    small.rgb = np.clip(small.rgb * 1.06, 0, 1)
    c.paste(small, border, border)
    frame = pen.rounded(border - 2, border - 2, w - border + 2, h - border + 2, 1, width=2)
    pen.fill((214, 180, 96), frame, alpha=0.9)
    # The paper's sheen and the corners worn through to the grey card.
    c.add((255, 255, 255), M(radial(w, h, w * 0.3, h * 0.2, w * 0.5, h * 0.4, 1.8) * 0.08 * c.a, 0, 0))
    for cx, cy in ((0, 0), (w, 0), (0, h), (w, h)):
        c.over((120, 116, 108), M(radial(w, h, cx, cy, 7, 7, 1.5) * c.a * 0.8, 0, 0))
    return c


def jigsaw_pieces(picture, tile, cols, rows, pad):
    """Cuts the finished picture into jigsaw pieces, tile square, cols x rows: each edge between two pieces
    has a round tab on one side and the matching hollow on the other. Each piece's picture is pad larger on
    every side (room for its tabs), so it lies at its tile's corner minus pad. Returns the pieces in rows."""
    w, h = cols * tile, rows * tile
    r = tile * 0.16
    full = Canvas(w + 2 * pad, h + 2 * pad, alpha=0.0)
    full.paste(picture, pad, pad)
    yy, xx = np.mgrid[0:tile + 2 * pad, 0:tile + 2 * pad].astype(np.float32) - pad

    def knob(cx, cy):
        return np.clip(r + 0.5 - np.hypot(xx - cx, yy - cy), 0, 1)

    pieces = []
    for row in range(rows):
        for col in range(cols):
            inside = ((xx >= 0) & (xx < tile) & (yy >= 0) & (yy < tile)).astype(np.float32)
            # Right and lower edges: the tab goes out on a checkerboard; the neighbour takes the hollow.
            for side, (dx, dy) in (("right", (1, 0)), ("down", (0, 1)), ("left", (-1, 0)), ("up", (0, -1))):
                ncol, nrow = col + dx, row + dy
                if not (0 <= ncol < cols and 0 <= nrow < rows):
                    continue
                owner = (min(col, ncol) + min(row, nrow) + (dx != 0)) % 2 == 0
                outward = owner if side in ("right", "down") else not owner
                # The tab's middle lies a little into the piece it goes into.
                into = 0.7 * r if outward else -0.7 * r
                k = knob(tile / 2 + dx * (tile / 2 + into), tile / 2 + dy * (tile / 2 + into))
                inside = np.maximum(inside, k) if outward else inside * (1 - k)
            x0, y0 = col * tile, row * tile
            piece = Canvas(tile + 2 * pad, tile + 2 * pad, alpha=0.0)
            piece.rgb = full.rgb[y0:y0 + tile + 2 * pad, x0:x0 + tile + 2 * pad].copy()
            piece.a = inside.astype(np.float32)
            # The cut edge: a dark line, the card's thickness lit on the top left.
            edge = np.clip(inside - blur(inside, 1.2), 0, 1) * 2.5
            piece.rgb *= (1 - np.clip(edge, 0, 0.6))[..., None]
            relief(piece, M(inside, 0, 0), 2.0, 0.5, gloss=0.08)
            pieces.append(piece)
    return pieces


# --- the winch -------------------------------------------------------------------------------------------

WINCH_K = 2.5  # the winch drawn as in the room (things/workshop.py's winch, 120 x 100 units), this much larger
WINCH_AT = (240, 230)  # where its drawing's corner lies, on the screen
CHAIN_FOOT = (387, 366)  # where the chain leaves the drum: the hook hangs below it
FLOOR = 398


def _winch(c):
    """The windlass close up: two timber trestles, the drum between them with the chain wound on it and its
    iron crank, the chain's end hanging from the drum (the hook is a thing of its own)."""
    from ..things.workshop import DARK_IRON, WOOD, WOOD_DARK
    from ..materials.metal import IRON
    ox, oy = WINCH_AT
    pen = Pen(c, ox, oy, WINCH_K)
    w, h = c.w, c.h
    feet = pen.poly([(0, 90), (120, 90), (120, 100), (0, 100)])
    c.over((6, 4, 4), M(np.clip(blur(feet.full(w, h), 10) * 0.7, 0, 0.6), 0, 0))
    legs = []
    for x in (18, 86):  # the trestles, their feet braced
        for pts in ([(x, 36), (x + 8, 36), (x - 4, 96), (x - 12, 96)], [(x, 36), (x + 8, 36), (x + 20, 96),
                                                                          (x + 12, 96)]):
            legs.append(pts)
        legs.append([(x - 9, 78), (x + 17, 78), (x + 18, 82), (x - 10, 82)])
    for pts in legs:
        m = pen.poly(pts)
        cast_shadow(c, m, 10, 6, 6, 0.45)
        c.over(wood_tex(w, h, WOOD, 272, 0.3), m)
        relief(c, m, 2.5, 0.6)
    for x in (18, 86):
        foot = pen.poly([(x - 14, 94), (x + 22, 94), (x + 22, 99), (x - 14, 99)])
        pen.fill(WOOD_DARK, foot, 1)
    # The drum, turned oak, the chain wound on it in tight turns.
    drum = pen.poly([(24, 32), (94, 32), (94, 54), (24, 54)])
    cast_shadow(c, drum, 10, 8, 8, 0.55)
    pen.turned_y(WOOD, drum, 32, 54, gloss=0.2)
    for k in range(16):
        x = 27 + k * 4.2
        pen.fill((128, 126, 136), pen.ellipse(x, 30.5, x + 4.6, 55.5, width=1.1), 0.6, 0.6, gloss=0.35)
    for x in (22, 96):  # the iron hubs
        pen.turned(DARK_IRON, pen.ellipse(x - 4, 37, x + 4, 49), x - 4, x + 4, gloss=0.4)
    # The crank on the right, its wooden handle worn pale.
    arm = pen.line([(98, 43), (112, 43), (112, 20)], 3.4)
    cast_shadow(c, arm, 8, 6, 4, 0.45)
    pen.fill(IRON, arm, 1.2, 0.6, gloss=0.35)
    handle = pen.rounded(108, 6, 116, 24, 3)
    cast_shadow(c, handle, 8, 6, 4, 0.45)
    pen.turned((150, 96, 56), handle, 108, 116, gloss=0.3)
    # The chain's end, hanging from the drum's underside toward the hook.
    fx, fy = CHAIN_FOOT
    flat = Pen(c, 0, 0, 1)
    for k in range(3):
        y = fy - 4 + k * 10
        if k % 2 == 0:
            link = flat.ellipse(fx - 4, y, fx + 4, y + 13, width=2.6)
        else:
            link = flat.poly([(fx - 1.3, y), (fx + 1.3, y), (fx + 1.3, y + 13), (fx - 1.3, y + 13)])
        flat.fill((140, 138, 148), link, 1.2, 0.6, gloss=0.35)


def _block(c, x, y_top, y):
    """A pulley block hanging from the beam on a short chain: what the lid will be lifted by."""
    from ..things.workshop import DARK_IRON, WOOD
    from ..materials.metal import IRON
    pen = Pen(c, 0, 0, 1)
    for k in range(int((y - y_top) / 10)):
        yy = y_top + k * 10
        m = pen.ellipse(x - 3, yy, x + 3, yy + 12, width=2) if k % 2 == 0 else pen.poly(
            [(x - 1, yy), (x + 1, yy), (x + 1, yy + 12), (x - 1, yy + 12)])
        pen.fill((110, 108, 118), m, 0.5)
    body = pen.rounded(x - 18, y, x + 18, y + 48, 8)
    cast_shadow(c, body, 8, 10, 6, 0.5)
    pen.fill(WOOD, body, 3, 0.6)
    sheave = pen.ellipse(x - 12, y + 10, x + 12, y + 34)
    pen.turned(DARK_IRON, sheave, x - 12, x + 12, gloss=0.3)
    pen.fill(IRON, pen.line([(x - 18, y + 22), (x + 18, y + 22)], 3), 1, gloss=0.3)
    hook = pen.arc(x - 9, y + 44, x + 9, y + 66, -40, 200, 3.5)
    pen.fill(IRON, hook, 1.2, gloss=0.3)


def winch_back():
    """The winch's close-up: a corner of the boathouse floor lit by a hanging lamp, the windlass standing large
    in it, its chain's end hanging from the drum; on the wall a coil of rope, from the beam a pulley block.
    The posts the chain goes round and the hook are things of their own (workshop.py)."""
    from ..things import workshop_room as room
    from ..things.fittings import H, W, floor_boards, hanging_lamp, skirting
    from ..kit.blur_noise import dither
    rng = np.random.default_rng(271)
    c = Canvas(W, H)
    room.walls(c, rng)
    floor_boards(c, rng, FLOOR, (96, 82, 64), vx=520, vy=-120)
    skirting(c, FLOOR, (60, 50, 40))
    rope_coil(c, 616, 300, 36)
    _block(c, 712, 150, 214)
    # Sawdust and an old oil stain on the boards under the winch.
    pen = Pen(c, 0, 0, 1)
    c.multiply(0.7, M(np.clip(radial(W, H, 400, 480, 120, 22, 1.2) * 1.2, 0, 1), 0, 0))
    for _ in range(24):
        x, y = rng.uniform(280, 740), rng.uniform(FLOOR + 30, 566)
        c.over((200, 170, 120), pen.ellipse(x, y, x + rng.uniform(3, 6), y + 2) * 0.25)
    _winch(c)
    # The light: the lamp hangs above the right, its pool on the floor; the left corner in shade.
    hanging_lamp(c, 560, 0, 176, 0.7)
    c.rgb *= (0.5 + 0.62 * np.clip(radial(W, H, 520, 300, 360, 340, 0.9)
                                   + 0.6 * radial(W, H, 520, 520, 300, 120, 1.0), 0, 1))[..., None]
    c.add((255, 186, 110), radial(W, H, 540, 480, 240, 90, 1.3) * 0.18)
    dither(c, rng)
    out = c.crop(BACK_X, BACK_Y, BACK_W, BACK_H)
    out.rgb[:4] = np.clip(out.rgb[:4] * 1.3, 0, 1)
    out.rgb[-5:] *= 0.45
    out.rgb[:, -5:] *= 0.55
    np.clip(out.rgb, 0, 1, out=out.rgb)
    return out
