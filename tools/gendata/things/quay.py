"""The things standing on the harbour's quay at dusk, painted as what they are: the crate the match lies in
(shut, and open on its straw), the ship's lantern (cold, and burning), the sea chest, the market's notice board,
the harbour master's door and the signpost to the pier. Lit by the sunset over the water on the right, their
left sides in the evening's shade."""
import math

import numpy as np

from ..kit.blur_noise import blur_f
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief, turned, turned_y
from ..kit.shapes import glow, radial, radial_at
from ..kit.text import font, text_mask
from ..materials.metal import BRASS, IRON
from ..materials.wood import carve, grain

LIGHT = (0.55, -0.83)  # the sunset is low on the right
SUNSET = (255, 168, 110)
PINE, OAK, TAR = (150, 108, 70), (112, 74, 48), (40, 30, 26)


def tinted(colour, k):
    return tuple(int(min(255, v * k)) for v in colour)


def timber(c, mask, base, seed, along_y=False, radius=2.0, strength=0.6, streak=0.28):
    """Wood under mask: its grain along x (or y), rounded by the light."""
    c.over(grain(c.w, c.h, np.random.default_rng(seed), base, streak, horizontal=not along_y, cell=5), mask)
    relief(c, mask, radius, strength, LIGHT)
    return mask


def nail(c, x, y, r=1.3):
    c.over((34, 28, 26), radial_at(c.w, c.h, x, y, r + 0.6, r + 0.6, 0.5))
    c.add((255, 200, 150), radial_at(c.w, c.h, x + 0.4, y - 0.4, r * 0.6, r * 0.6, 1.0) * 0.35)


def wear(c, mask, seed, amount=0.22):
    """Scuffs and dirt: the picture under mask darkened in blotches, its lower part the most."""
    from ..kit.blur_noise import noise2d
    n = noise2d(c.w, c.h, np.random.default_rng(seed), cell=6, octaves=2)
    low = np.clip(np.linspace(-0.2, 1.0, c.h, dtype=np.float32), 0, 1)[:, None]
    m = mask.full(c.w, c.h) if isinstance(mask, M) else mask
    c.multiply(1 - amount, np.clip((n - 0.45) * 3, 0, 1) * (0.5 + 0.5 * low) * m)


def sunset_side(c, strength=0.45, floor=0.7):
    """The sunset's warmth on the right of what is drawn and on its right-facing edges; the left in shade."""
    body = c.a.copy()
    ramp = np.clip(np.linspace(-0.2, 1.0, c.w, dtype=np.float32), 0, 1)[None, :]
    c.rgb *= (floor + (1.1 - floor) * ramp)[..., None]
    edge = np.clip(body - np.roll(body, -2, axis=1), 0, 1)
    c.add(SUNSET, edge * body * strength)


def ground_shadow(c, x0, x1, y, depth=6, strength=0.55):
    """The soft shadow a thing throws on the quay's stones, from its foot to the left."""
    shadow = Canvas(c.w, c.h, alpha=0.0)
    shadow.over((10, 8, 12), np.clip(radial(c.w, c.h, (x0 + x1) / 2 - 4, y, (x1 - x0) * 0.62, depth, 0.8)
                                     * 1.6, 0, strength))
    shadow.paste(c, 0, 0)
    c.rgb, c.a = shadow.rgb, shadow.a


# --- the crate ------------------------------------------------------------------------------------------

def _crate_body(c, pen, top, seed, mark="H \u2022 L"):
    """The crate's front from top down to the picture's foot: boards across, corner battens, a diagonal brace,
    nails, a stencilled shipping mark worn half away. Returns its mask."""
    w, h = c.w, c.h
    x0, x1, y1 = 3, w - 3, h - 2
    body = pen.poly([(x0, top), (x1, top), (x1, y1), (x0, y1)])
    cast_shadow(c, body, -4, 2, 3, 0.45)
    rng = np.random.default_rng(seed)
    n = 4
    for k in range(n):
        ya, yb = top + (y1 - top) * k / n, top + (y1 - top) * (k + 1) / n
        board = pen.poly([(x0, ya + 0.6), (x1, ya + 0.6), (x1, yb - 0.6), (x0, yb - 0.6)])
        timber(c, board, tinted(PINE, rng.uniform(0.86, 1.08)), seed + k, radius=1.5,
               strength=0.5)
        c.over((46, 32, 24), pen.poly([(x0, yb - 0.8), (x1, yb - 0.8), (x1, yb + 0.8), (x0, yb + 0.8)]))
    # A shipping mark stencilled across the boards, faded and rubbed.
    if mark:
        m, _ = text_mask(mark, font("DejaVuSans-Bold.ttf", 15), pad=1)
        mx, my = int((x0 + x1) / 2 - m.shape[1] / 2 + 4), int((top + y1) / 2 - m.shape[0] / 2 + 4)
        from ..kit.blur_noise import noise2d
        rub = np.clip(noise2d(m.shape[1], m.shape[0], rng, cell=3, octaves=1) * 1.6 - 0.25, 0, 1)
        c.over((58, 40, 32), M(m * rub * 0.55, mx, my))
    # The corner battens and the brace between them.
    bw = round(w * 0.11)
    battens = []
    for bx in (x0, x1 - bw):
        b = pen.poly([(bx, top), (bx + bw, top), (bx + bw, y1), (bx, y1)])
        battens.append(b)
    brace = pen.poly([(x0 + bw, y1 - bw), (x0 + bw, y1 - 1), (x0 + 2 * bw, y1 - 1), (x1 - bw, top + bw),
                      (x1 - bw, top + 1), (x1 - 2 * bw, top + 1)])
    cast_shadow(c, brace, -2, 2, 1.5, 0.55)
    timber(c, brace, tuple(int(v * 0.92) for v in PINE), seed + 11, radius=1.5)
    for b in battens:
        cast_shadow(c, b, -2, 1, 1.5, 0.5)
        timber(c, b, tuple(int(v * 0.95) for v in PINE), seed + 12, along_y=True, radius=1.5)
    for bx in (x0 + bw / 2, x1 - bw / 2):
        for k in range(n):
            nail(c, bx, top + (y1 - top) * (k + 0.5) / n)
    wear(c, body, seed + 13, 0.25)
    return body


def _clear_left(c, cols=2):
    """Keeps the picture's first columns empty: the master's door's exit ends just left of the crate."""
    c.a[:, :cols] = 0
    return c


def crate_closed():
    """The crate shut, its lid nailed on: 110 x 92, its foot on the quay."""
    c = Canvas(110, 92, alpha=0.0)
    pen = Pen(c)
    _crate_body(c, pen, 14, 301)
    # The lid's edge, seen a little from above.
    lid = pen.poly([(1, 14), (109, 14), (106, 4), (4, 4)])
    timber(c, lid, tuple(int(v * 1.12) for v in PINE), 305, radius=1.2, strength=0.4)
    c.over((46, 32, 24), pen.poly([(1, 13), (109, 13), (109, 15), (1, 15)]))
    for x in (14, 55, 96):
        nail(c, x, 9, 1.1)
    sunset_side(c)
    ground_shadow(c, 3, 107, 90, 4)
    return _clear_left(c)


def cargo_crate(w, h, seed, mark=None, shade=1.0):
    """A shut crate of cargo, w x h, its foot on the ground (the harbour's backdrop stacks them)."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    lid_h = max(4, round(h * 0.1))
    _crate_body(c, pen, lid_h + 2, seed, mark)
    lid = pen.poly([(1, lid_h + 2), (w - 1, lid_h + 2), (w - 3, 2), (3, 2)])
    timber(c, lid, tinted(PINE, 1.12), seed + 20, radius=1.2, strength=0.4)
    c.over((46, 32, 24), pen.poly([(1, lid_h + 1), (w - 1, lid_h + 1), (w - 1, lid_h + 3), (1, lid_h + 3)]))
    sunset_side(c)
    c.rgb *= np.float32(shade)
    return c


def barrel(w, h, seed, shade=1.0):
    """A barrel standing on the quay: bellied staves and iron hoops, its round lit from the right."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    pts = [(w / 2 + (w / 2 - 1) * (0.86 + 0.14 * math.sin(t * math.pi)) * sx, 1 + (h - 2) * t)
           for sx in (-1, 1) for t in (np.linspace(0, 1, 16) if sx > 0 else np.linspace(1, 0, 16))]
    body = pen.poly(pts)
    cast_shadow(c, body, -3, 1, 2, 0.4)
    staves = turned(w, h, 1, w - 1, OAK, gloss=0.18, light_x=0.55, floor=0.28)
    staves *= grain(w, h, np.random.default_rng(seed), (255, 255, 255), 0.2, horizontal=False, cell=4)
    c.over(staves, body)
    for k in range(1, 7):
        x = w * k / 7
        c.over((36, 24, 18), pen.line([(x + (x - w / 2) * -0.1, 2), (x + (x - w / 2) * 0.06, h / 2),
                                       (x + (x - w / 2) * -0.1, h - 2)], 0.8) * body * np.float32(0.6))
    for y in (h * 0.14, h * 0.3, h * 0.7, h * 0.86):
        hoop = pen.poly([(0, y - 1.8), (w, y - 1.8), (w, y + 1.8), (0, y + 1.8)]) * body
        c.over(turned(w, h, 0, w, (76, 72, 80), gloss=0.4, light_x=0.55, floor=0.25), hoop)
    c.over((30, 22, 18), pen.ellipse(3, 0, w - 3, 5))
    c.rgb *= np.float32(shade)
    return c


def crate_open():
    """The crate opened: its lid leaning against its back, straw spilling over the rim: 110 x 116; the match lies
    on the straw (36..80 x 34..50)."""
    c = Canvas(110, 116, alpha=0.0)
    pen = Pen(c)
    rng = np.random.default_rng(311)
    # The lid leaning back, its boards and cleats seen from inside.
    lid = pen.poly([(8, 30), (102, 30), (94, 1), (16, 1)])
    timber(c, lid, tuple(int(v * 0.8) for v in PINE), 312, radius=1.5)
    for y in (9, 22):
        cleat = pen.poly([(14, y), (96, y), (97, y + 5), (13, y + 5)])
        timber(c, cleat, tuple(int(v * 0.7) for v in PINE), 313, radius=1)
    for x, y in ((20, 11), (90, 11), (19, 24), (91, 24)):
        nail(c, x, y, 1)
    # The inside, dark, and the straw heaped in it.
    c.over((22, 16, 12), pen.poly([(6, 28), (104, 28), (104, 44), (6, 44)]))
    straw = np.zeros((116, 110), np.float32)
    for k in range(170):
        x, y = rng.uniform(6, 104), rng.uniform(31, 50)
        a, ln = rng.uniform(-0.6, 0.6) + (math.pi if rng.uniform() < 0.5 else 0), rng.uniform(5, 12)
        stalk = pen.line([(x, y), (x + math.cos(a) * ln, y + math.sin(a) * ln * 0.35 - 1)], 0.9)
        straw = np.maximum(straw, stalk.full(110, 116) * rng.uniform(0.5, 1.0))
    heap = pen.poly([(6, 44), (10, 35), (30, 31), (56, 33), (80, 30), (100, 34), (104, 44)])
    c.over((150, 118, 58), heap)
    c.multiply(0.55, heap)
    c.over((214, 180, 96), straw)
    c.multiply(0.82, M(np.clip(straw * (np.linspace(1, 0, 116, dtype=np.float32)[:, None] - 0.55) * 3, 0, 1)))
    _crate_body(c, pen, 40, 301)
    # The rim's top edge, and a few stalks hanging over it.
    c.over((176, 130, 84), pen.poly([(3, 40), (107, 40), (107, 42), (3, 42)]))
    for x in (22, 47, 71, 88):
        c.over((206, 172, 90), pen.line([(x, 41), (x + rng.uniform(-4, 4), 48 + rng.uniform(0, 5))], 0.9))
    sunset_side(c)
    ground_shadow(c, 3, 107, 114, 4)
    return _clear_left(c)


def match():
    """The match lying on the straw: its pale stick and red head (44 x 16)."""
    c = Canvas(44, 16, alpha=0.0)
    pen = Pen(c)
    stick = pen.line([(3, 10), (35, 7)], 2.6)
    head = pen.ellipse(32, 3, 42, 12)
    for m in (stick, head):
        cast_shadow(c, m, -1, 2, 1, 0.6)
    pen.fill((230, 204, 154), stick, 1, 0.5)
    pen.fill((186, 42, 30), head, 2, 0.55, gloss=0.35)
    return c


# --- the lantern -----------------------------------------------------------------------------------------

def _lantern(c, ox, oy, lit):
    """A ship's lantern standing on the quay at (ox, oy), 40 x 57: its bail, a vented cap, the glass globe in
    its wire guard with the burner inside, the brass oil font on a foot. Cold, its glass is dusky and shows the
    charred wick; lit, the glass glows (the flame is a layer of its own)."""
    pen = Pen(c, ox, oy, 1)
    glass_pts = [(8, 16)] + [(6.5 - 1.6 * math.sin(t * math.pi), 16 + 28 * t) for t in np.linspace(0, 1, 9)] + \
        [(8, 44), (32, 44)] + [(33.5 + 1.6 * math.sin(t * math.pi), 44 - 28 * t) for t in np.linspace(0, 1, 9)] + \
        [(32, 16)]
    glass = pen.poly(glass_pts)
    whole = [pen.ellipse(13, 0, 27, 12, width=2), pen.poly([(6, 16), (34, 16), (27, 6), (13, 6)]), glass,
             pen.poly([(4, 44), (36, 44), (37, 56), (3, 56)])]
    for m in whole:
        cast_shadow(c, m, -3, 1, 2, 0.35)
    if lit:
        c.over((255, 222, 150), glass)
        c.add((255, 250, 226), radial_at(c.w, c.h, ox + 20, oy + 32, 10, 14, 0.8))
        c.add((255, 160, 60), pen.poly([(6, 16), (12, 16), (12, 44), (6, 44)]) * glass * np.float32(0.25))
    else:
        # Dusky glass: the dark inside, the evening sky's colour on its round, the sunset caught on the right.
        c.over((34, 32, 44), glass)
        gl = glass.arr.shape
        tint = np.zeros(gl + (3,), np.float32)
        t = np.linspace(0, 1, gl[1], dtype=np.float32)[None, :, None]
        tint[:] = (np.array([0.36, 0.3, 0.42], np.float32) * (1 - t) + np.array([0.62, 0.4, 0.38], np.float32) * t)
        c.over(tint, M(glass.arr * (0.25 + 0.35 * np.abs(t[..., 0] - 0.5) * 2), glass.x, glass.y))
        # The burner: its brass collar and the charred, cold wick.
        pen.fill(BRASS, pen.rounded(14, 38, 26, 44, 1.5), 1, 0.5, gloss=0.3)
        pen.fill((150, 112, 60), pen.poly([(16, 38), (24, 38), (22.5, 34), (17.5, 34)]), 0.8, 0.5)
        c.over((20, 16, 14), pen.rounded(18.5, 29, 21.5, 35, 1))
        c.over((90, 84, 80), pen.rounded(18.5, 33, 21.5, 35, 0.5) * np.float32(0.8))
        # Soot on the glass's top, long cold.
        c.multiply(0.6, M(glass.arr * np.clip(1 - np.arange(gl[0], dtype=np.float32)[:, None] / 10, 0, 1),
                          glass.x, glass.y))
        # Gleams: a tall streak on the left, the sunset on the right.
        c.add((200, 190, 220), pen.poly([(10, 19), (12, 19), (12, 41), (10, 41)]) * np.float32(0.45))
        c.add(SUNSET, pen.poly([(28.5, 18), (30.5, 18), (30.5, 42), (28.5, 42)]) * np.float32(0.55))
    # The wire guard: three bars down the globe and two rings round it.
    for x, bow in ((8, -1), (20, 0), (32, 1)):
        bar = pen.line([(x, 16)] + [(x + bow * 2.4 * math.sin(t * math.pi), 16 + 28 * t)
                                    for t in np.linspace(0, 1, 8)], 1.6)
        pen.fill(IRON, bar, 0.8, 0.5, gloss=0.3)
    for y in (24, 36):
        pen.fill(IRON, pen.rounded(5.5, y - 0.9, 34.5, y + 0.9, 0.8), 0.6, 0.5, gloss=0.3)
    # The cap: a cone with its vents and the chimney, the bail's ring above.
    pen.fill((36, 34, 40), pen.ellipse(13, 0, 27, 12, width=2), 0.8, 0.5, gloss=0.4)
    cap = pen.poly([(5, 17), (35, 17), (28, 7), (12, 7)])
    pen.turned((58, 56, 64), cap, 5, 35, gloss=0.35, light_x=0.45)
    for x in (12, 17, 23, 28):
        c.over((14, 12, 16), pen.rounded(x, 11, x + 2, 14, 0.8))
    pen.turned((58, 56, 64), pen.rounded(15, 4, 25, 8, 1.5), 15, 25, gloss=0.35, light_x=0.45)
    pen.turned((44, 42, 48), pen.rounded(4, 15, 36, 18, 1.5), 4, 36, gloss=0.3, light_x=0.45)
    # The font: a brass drum on a rimmed foot.
    pen.turned((176, 132, 64), pen.rounded(5, 43, 35, 53, 2), 5, 35, gloss=0.4, light_x=0.45, floor=0.3)
    pen.turned((44, 42, 48), pen.rounded(3, 52, 37, 57, 1.5), 3, 37, gloss=0.3, light_x=0.45)
    c.over((30, 26, 28), pen.rounded(5, 46.5, 35, 47.5, 0.5) * np.float32(0.6))
    if lit:
        c.add((255, 200, 120), pen.poly([(4, 4), (36, 4), (36, 57), (4, 57)]) * np.float32(0.12) * M(c.a))


def lantern_dark():
    """The cold lantern (40 x 58), its foot on the quay."""
    c = Canvas(40, 58, alpha=0.0)
    _lantern(c, 0, 1, False)
    return c


def lantern_lit():
    """The lantern burning, in its glow (112 x 130; the lantern at 36, 37)."""
    c = Canvas(112, 130, alpha=0.0)
    c.add((255, 180, 90), glow(112, 130, 56, 68, 56, 2.0))
    _lantern(c, 36, 37, True)
    return c


# --- the sea chest ------------------------------------------------------------------------------------------

CHEST = (116, 68, 44)
STONE = (122, 106, 98)


def _chest_front(c, pen, top, seed, foot=82):
    """The chest's body from top down to the foot: two broad boards, iron bands with rivets, rope beckets at
    the ends. Returns its mask."""
    body = pen.poly([(4, top), (116, top), (115, foot), (5, foot)])
    cast_shadow(c, body, -4, 2, 3, 0.45)
    mid = (top + foot) / 2
    for ya, yb, s in ((top, mid, 0), (mid, foot, 1)):
        timber(c, pen.poly([(4, ya + 0.5), (116, ya + 0.5), (116, yb - 0.5), (4, yb - 0.5)]), CHEST, seed + s,
               radius=1.5, strength=0.5)
    c.over((40, 24, 18), pen.poly([(4, mid - 0.8), (116, mid - 0.8), (116, mid + 0.8), (4, mid + 0.8)]))
    for x in (14, 100):
        band = pen.poly([(x, top), (x + 7, top), (x + 7, foot), (x, foot)])
        pen.fill(IRON, band, 1.2, 0.55, gloss=0.25)
        for y in np.linspace(top + 5, foot - 4, 4):
            nail(c, x + 3.5, y, 1.1)
    for x0 in (0, 116):  # the rope beckets at the ends
        pen.fill((168, 136, 90), pen.ellipse(x0 - 3, top + 8, x0 + 5, top + 24, width=2.2), 0.8, 0.5)
    wear(c, body, seed + 5, 0.14)
    return body


def chest_small():
    """The sea chest shut, its lid domed, its lock plate in brass (120 x 84)."""
    c = Canvas(120, 84, alpha=0.0)
    pen = Pen(c)
    lid = pen.poly([(3, 32)] + [(60 - 57 * math.cos(a), 32 - 28 * math.sin(a)) for a in np.linspace(0, math.pi, 24)]
                   + [(117, 32)])
    cast_shadow(c, lid, -4, 2, 3, 0.45)
    dome = turned_y(120, 84, 4, 32, tuple(int(v * 1.1) for v in CHEST), gloss=0.12, light_y=-0.7, floor=0.45)
    c.over(dome * grain(120, 84, np.random.default_rng(321), (255, 255, 255), 0.25, True, 5), lid)
    relief(c, lid, 3, 0.6, LIGHT)
    for y in (14, 24):
        c.over((44, 28, 20), pen.arc(3, 4 + (y - 14) * 0.2, 117, 60 - (24 - y), 190, 350, 0.8) * np.float32(0.6))
    _chest_front(c, pen, 32, 322)
    c.over((36, 22, 16), pen.poly([(3, 31), (117, 31), (117, 34), (3, 34)]))
    for x in (14, 100):
        band = pen.poly([(x, 6 if x < 60 else 6), (x + 7, 6), (x + 7, 32), (x, 32)]) * lid
        pen.fill(IRON, band, 1.2, 0.55, gloss=0.25)
    plate = pen.rounded(50, 30, 70, 54, 3)
    cast_shadow(c, plate, -1, 1, 1, 0.6)
    pen.fill(BRASS, plate, 1.5, 0.55, gloss=0.45)
    c.over((26, 18, 10), pen.poly([(58.5, 40), (61.5, 40), (62, 48), (58, 48)]))
    c.over((26, 18, 10), pen.ellipse(57.5, 37, 62.5, 42))
    sunset_side(c)
    ground_shadow(c, 5, 115, 82, 3)
    return c


def chest_open():
    """The sea chest with its lid thrown back: the lid's pale inner face, the empty inside over the front's rim,
    the hasp hanging loose (120 x 108, its foot at the same place as the shut chest's)."""
    c = Canvas(120, 108, alpha=0.0)
    pen = Pen(c)
    lid = pen.poly([(6, 0), (114, 0), (118, 40), (2, 40)])
    timber(c, lid, tuple(int(v * 0.8) for v in CHEST), 331, radius=1.5)
    face = pen.poly([(12, 4), (108, 4), (111, 36), (9, 36)])
    timber(c, face, (176, 128, 86), 332, radius=1.5, strength=0.4)
    for x in (14, 100):
        pen.fill(IRON, pen.poly([(x, 0), (x + 7, 0), (x + 7.5, 40), (x - 0.5, 40)]), 1.2, 0.55, gloss=0.2)
    c.over((24, 16, 12), pen.poly([(4, 40), (116, 40), (112, 64), (8, 64)]))
    c.multiply(0.7, pen.poly([(8, 40), (112, 40), (112, 48), (8, 48)]))
    c.over((150, 98, 62), pen.poly([(2, 37), (118, 37), (118, 42), (2, 42)]))
    _chest_front(c, pen, 62, 333, 106)
    c.over((168, 116, 76), pen.poly([(4, 60), (116, 60), (116, 64), (4, 64)]))
    hasp = pen.poly([(55, 64), (65, 64), (67, 84), (53, 84)])
    cast_shadow(c, hasp, -1, 2, 1, 0.6)
    pen.fill(BRASS, hasp, 1.2, 0.55, gloss=0.45)
    pen.fill((150, 112, 50), pen.rounded(56, 84, 64, 91, 2), 1, 0.5, gloss=0.3)
    sunset_side(c)
    # The shut chest's picture is 84 high at y + 24: the foot's shadow at the same place.
    c2 = Canvas(120, 108, alpha=0.0)
    c2.paste(c, 0, 0)
    ground_shadow(c2, 5, 115, 106, 3)
    return c2


# --- the notice board -----------------------------------------------------------------------------------------

NOTICES = ("Fresh herring at the morning bell", "Nets mended, ask at the chandler's", "Lamp oil by the pint",
           "Lost: a brass compass, reward", "The ferry sails on Thursdays", "Rooms to let above the bakery")


def _small_print(c, x0, y0, x1, lines, seed, size=5, ink=(70, 54, 44)):
    """Lines of small print from x0, y0, cut at x1: too small to read from the quay."""
    fnt = font("DejaVuSerif.ttf", size)
    rng = np.random.default_rng(seed)
    y = y0
    for k in range(lines):
        text = NOTICES[(seed + k) % len(NOTICES)]
        m, _ = text_mask(text, fnt, pad=0)
        cut = int(min(m.shape[1], x1 - x0 - rng.uniform(0, 10)))
        c.over(ink, M(blur_f(m[:, :max(cut, 1)], 0.3) * 0.6, x0, y))
        y += size + 2


def sign():
    """The market's notice board on its two posts: a framed board under a little roof, its notices pinned on
    it (the heading, written by the game, on the big one; the small print below it too small to read from the
    quay); 170 x 84."""
    w, h = 170, 84
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    for x in (22, 140):
        post = pen.poly([(x, 40), (x + 8, 40), (x + 8, 84), (x, 84)])
        cast_shadow(c, post, -3, 1, 2, 0.4)
        timber(c, post, OAK, 341 + x, along_y=True, radius=1.2)
    frame = pen.rounded(2, 4, 168, 56, 3)
    cast_shadow(c, frame, -4, 3, 3, 0.5)
    timber(c, frame, OAK, 343, radius=2)
    back = pen.poly([(8, 9), (162, 9), (162, 50), (8, 50)])
    timber(c, back, (88, 64, 44), 344, radius=1, strength=0.3)
    c.multiply(0.7, back)
    roof = pen.poly([(0, 6), (170, 6), (164, 0), (6, 0)])
    timber(c, roof, (70, 50, 38), 345, radius=1, strength=0.5)
    # The big notice for the heading, and its small print.
    paper = (226, 212, 176)
    big = pen.poly([(14, 11), (156, 10), (157, 47), (13, 48)])
    cast_shadow(c, big, -2, 2, 1.5, 0.55)
    c.over(paper, big)
    relief(c, big, 1.2, 0.3, LIGHT)
    c.multiply(0.9, M(np.clip(radial(w, h, 60, 30, 90, 30, 1.0), 0, 1)) * big)
    _small_print(c, 44, 30, 118, 3, 3)
    # Two older slips pinned at its corners, curled and yellowed.
    for pts, seed in (([(126, 31), (158, 30), (160, 50), (127, 51)], 1), ([(10, 36), (38, 35), (39, 51), (9, 52)], 4)):
        slip = pen.poly(pts)
        cast_shadow(c, slip, -1.5, 1.5, 1.2, 0.55)
        c.over((206, 190, 150), slip)
        relief(c, slip, 1, 0.3, LIGHT)
        _small_print(c, int(pts[0][0]) + 3, int(pts[0][1]) + 5, int(pts[1][0]) - 2, 2, seed, 5, (70, 56, 46))
    c.multiply(0.82, pen.poly([(150, 44), (158, 44), (160, 50), (154, 50)]))  # a curled corner
    for x, y in ((18, 14), (152, 13), (130, 34), (14, 39), (34, 38)):
        pen.fill((176, 40, 30) if x % 3 else BRASS, pen.ellipse(x - 1.8, y - 1.8, x + 1.8, y + 1.8), 0.8, 0.5,
                 gloss=0.5)
    wear(c, frame, 346, 0.2)
    sunset_side(c, 0.35, 0.78)
    ground_shadow(c, 18, 152, 83, 3, 0.4)
    return c


# --- the harbour master's door ----------------------------------------------------------------------------

def _door(open_):
    """The harbour master's door in its stone surround (60 x 100): boards on iron straps, studs and a ring,
    MASTER carved and gilt on the lintel board; open, warm lamplight within."""
    w, h = 60, 100
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    rng = np.random.default_rng(351)
    # The stone surround: dressed blocks round a round-headed opening.
    surround = pen.poly([(0, h), (0, 26)] + [(30 - 30 * math.cos(a), 26 - 12 * math.sin(a))
                                          for a in np.linspace(0, math.pi, 16)] + [(60, 26), (60, h)])
    cast_shadow(c, surround, -4, 2, 3, 0.45)
    c.over(STONE, surround)
    for ya in range(26, h, 12):
        for side in (0, 1):
            xa = 0 if side == 0 else 51
            block = pen.rounded(xa + 0.6, ya + 0.6, xa + 8.4, min(ya + 11.4, h), 1)
            c.over(tinted(STONE, rng.uniform(0.85, 1.12)), block)
            relief(c, block, 1.2, 0.55, LIGHT)
    arch = pen.poly([(0, 26)] + [(30 - 30 * math.cos(a), 26 - 12 * math.sin(a)) for a in np.linspace(0, math.pi, 16)]
                    + [(60, 26), (52, 28), (8, 28)])
    relief(c, arch, 1.5, 0.55, LIGHT)
    # The opening: the door, or the lit hall when open.
    x0, y0, x1 = 9, 28, 51
    opening = pen.poly([(x0, y0), (x1, y0), (x1, h), (x0, h)])
    if open_:
        c.over((255, 196, 116), opening)
        c.add((255, 238, 190), radial_at(w, h, w / 2 + 4, h * 0.62, 18, 36, 1.0) * 0.6)
        c.multiply(0.7, pen.poly([(x0, h - 6), (x1, h - 6), (x1, h), (x0, h)]))
        leaf = pen.poly([(x0, y0), (x0 + 9, y0 + 3), (x0 + 9, h - 2), (x0, h)])
        timber(c, leaf, (80, 50, 34), 352, along_y=True, radius=1)
    else:
        leaf = opening
        bw = (x1 - x0) / 4
        for k in range(4):
            board = pen.poly([(x0 + k * bw + 0.4, y0), (x0 + (k + 1) * bw - 0.4, y0), (x0 + (k + 1) * bw - 0.4, h),
                              (x0 + k * bw + 0.4, h)])
            timber(c, board, tinted((104, 64, 42), rng.uniform(0.88, 1.06)), 353 + k,
                   along_y=True, radius=1, strength=0.45)
        for y in (y0 + 16, h - 18):
            strap = pen.poly([(x0, y), (x1 - 4, y), (x1 - 2, y + 2.5), (x1 - 4, y + 5), (x0, y + 5)])
            cast_shadow(c, strap, -1, 1, 1, 0.6)
            pen.fill(IRON, strap, 1, 0.55, gloss=0.3)
            for x in np.linspace(x0 + 4, x1 - 8, 4):
                nail(c, x, y + 2.5, 1.1)
        rx, ry = x1 - 10, y0 + 40
        pen.fill(IRON, pen.ellipse(rx - 2.5, ry - 2.5, rx + 2.5, ry + 2.5), 1)
        pen.fill(IRON, pen.ellipse(rx - 5, ry - 1, rx + 5, ry + 10, width=1.8), 0.8, 0.5, gloss=0.4)
        pen.fill(BRASS, pen.rounded(x0 + 4, y0 + 36, x0 + 10, y0 + 46, 1.5), 0.8, 0.5, gloss=0.4)
        c.over((20, 14, 10), pen.ellipse(x0 + 5.8, y0 + 38, x0 + 8.2, y0 + 41))
        wear(c, leaf, 357, 0.25)
    c.multiply(0.55, pen.poly([(x0, y0), (x1, y0), (x1, y0 + 3), (x0, y0 + 3)]))
    # The lintel board over the door with the name carved in it.
    board = pen.rounded(5, 4, 55, 20, 2)
    cast_shadow(c, board, -2, 2, 1.5, 0.55)
    timber(c, board, (132, 92, 58), 358, radius=1.2, strength=0.55)
    carve(c, "MASTER", 9, 30, 12, (214, 176, 96))
    for x in (8.5, 51.5):
        nail(c, x, 12, 1)
    sunset_side(c, 0.3, 0.75)
    return c


def study_door():
    return _door(False)


def study_door_open():
    return _door(True)


# --- the signpost to the pier -------------------------------------------------------------------------------------

def _signpost(back):
    """A finger post pointing along the quay (90 x 92): a weathered board with a pointed end on its post,
    nailed on, the arrow's line cut along it; back: pointing to the left."""
    w, h = 90, 92
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)

    def poly(pts):
        return pen.poly([(w - x if back else x, y) for x, y in pts])

    post = poly([(40, 14), (48, 14), (48, 92), (40, 92)])
    cast_shadow(c, post, -3, 1, 2, 0.4)
    timber(c, post, OAK, 361, along_y=True, radius=1.2)
    c.over((40, 30, 26), poly([(39, 12), (49, 12), (44, 8)]))
    arm = poly([(3, 8), (72, 8), (88, 22), (72, 36), (3, 36)])
    cast_shadow(c, arm, -3, 3, 2, 0.55)
    timber(c, arm, (130, 92, 60), 362, radius=2, strength=0.6)
    c.over((46, 32, 24), poly([(3, 21.4), (80, 21.4), (80, 22.6), (3, 22.6)]) * np.float32(0.6))
    # The arrow cut along the board.
    c.over((36, 24, 16), poly([(12, 20.5), (62, 20.5), (62, 16), (72, 22), (62, 28), (62, 23.5), (12, 23.5)])
           * np.float32(0.85))
    c.add((255, 214, 160), poly([(12, 23.5), (62, 23.5), (62, 24.5), (12, 24.5)]) * np.float32(0.3))
    for x, y in ((44, 14), (44, 30)):
        nail(c, w - x if back else x, y, 1.3)
    wear(c, arm, 363, 0.22)
    sunset_side(c, 0.4, 0.75)
    return c


def signpost():
    return _signpost(False)


def signpost_back():
    """The signpost pointing back along the quay (to the left)."""
    return _signpost(True)
