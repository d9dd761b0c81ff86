"""The last chapter's scene aboard the keeper's boat at night: its deck
(data-src/scenes/deck.toml), in the boat's own colours (things/keeper_boat.py); the
hold below it is below_deck.py. Each function paints one layer; the toml
names them."""
import math

import numpy as np

from ..kit.blur_noise import blur_f, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, floor_shadow, relief
from ..kit.shapes import glow, polygon, radial, radial_at, shapes, vgradient
from ..materials import sea_sky
from ..materials.cloth import folded_cloth
from ..materials.metal import IRON
from ..materials.wood import grain
from ..things import keeper_boat, props

W, H = 1024, 768
HORIZON = 300
MOON = (820, 96)
WOOD, WOOD_DARK, WOOD_LIGHT = (110, 76, 52), (50, 34, 26), (150, 108, 74)
NIGHT = np.array([0.55, 0.6, 0.9], np.float32)  # moonlight on everything


def _poly(c, col, pts, alpha=1.0):
    c.over(col, polygon(c.w, c.h, pts) * alpha)


def _sky_and_sea(c, rng):
    c.rgb[:HORIZON] = vgradient(W, HORIZON, [(0, (8, 10, 30)), (200, (22, 26, 60)), (HORIZON, (52, 50, 90))])
    for _ in range(380):
        x, y = rng.uniform(0, W), rng.uniform(0, 1) ** 1.3 * (HORIZON - 20)
        b = rng.uniform(0.2, 1.0) * max(0.0, 1 - y / HORIZON)
        m = radial(7, 7, 3 + (x % 1), 3 + (y % 1), 1.7 if rng.uniform() < 0.1 else 1.0, power=1.5)
        c.add((235, 240, 255), m * b, int(x) - 3, int(y) - 3)
    mx, my = MOON
    c.add((150, 170, 230), glow(W, H, mx, my, 240, 2.8) * 0.5)
    _clouds(c, rng)
    c.over((236, 236, 220), shapes(W, H, lambda d, s: d.ellipse([(mx - 22) * s, (my - 22) * s, (mx + 22) * s,
                                                                 (my + 22) * s], fill=255)))
    sea = vgradient(W, H - HORIZON, [(0, (30, 36, 72)), (160, (14, 18, 40)), (H - HORIZON, (8, 10, 24))])
    c.rgb[HORIZON:] = sea
    n = noise2d(W, H - HORIZON, rng, cell=16, octaves=3)
    c.rgb[HORIZON:] *= (0.8 + 0.35 * n)[..., None]
    # The moon's path on the water: broken bright ripples.
    for _ in range(260):
        y = rng.uniform(HORIZON + 2, H)
        spread = 20 + (y - HORIZON) * 0.5
        x = mx + rng.normal(0, spread * 0.5)
        lw = rng.uniform(6, 22) * (0.5 + (y - HORIZON) / 300)
        c.add((200, 210, 255), radial_at(W, H, x, y, lw, 1.4, power=1.0) * rng.uniform(0.2, 0.7))
    c.over((70, 66, 110), polygon(W, H, [(0, HORIZON - 1), (W, HORIZON - 1), (W, HORIZON + 1), (0, HORIZON + 1)]) * 0.6)


def _clouds(c, rng):
    """Thin night clouds drifting across the sky, their edges silvered where the moon is near."""
    sea_sky.moon_clouds(c, rng, ((700, 150, 380, 10), (240, 90, 320, 9), (560, 230, 440, 7), (930, 250, 240, 6)),
                        HORIZON, MOON[0], ((22, 24, 50), (140, 150, 196)), 480, 0.75)


def _deck(c, rng):
    """Planks running toward the bow, caulked, worn and damp, the moon's sheen on them."""
    top = 440
    deck = polygon(W, H, [(120, top), (904, top), (1100, H), (-76, H)])
    tex = grain(W, H, rng, (118, 84, 58), 0.22, horizontal=False, cell=8)
    c.over(tex, deck)
    for k in range(-9, 10):
        x_top, x_bot = 512 + k * 44, 512 + k * 120
        seam = polygon(W, H, [(x_top - 0.8, top), (x_top + 0.8, top), (x_bot + 2, H), (x_bot - 2, H)])
        c.over((26, 18, 14), seam * 0.9)
        c.add((255, 230, 190), polygon(W, H, [(x_top + 0.8, top), (x_top + 1.4, top), (x_bot + 4, H),
                                              (x_bot + 2, H)]) * 0.06)
    y, step = float(top) + 6, 10.0
    while y < H:  # where planks butt end to end: a joint across one plank
        t = (y - top) / (H - top)
        for k in rng.integers(-9, 9, 3):
            xa = _lerp(512 + k * 44, 512 + k * 120, t)
            xb = _lerp(512 + (k + 1) * 44, 512 + (k + 1) * 120, t)
            c.over((26, 18, 14), polygon(W, H, [(xa, y), (xb, y), (xb, y + 1.2 + t), (xa, y + 1.2 + t)]) * 0.7)
        y += step
        step *= 1.22
    n = noise2d(W, H, rng, cell=20, octaves=2)
    c.rgb[top:] *= (0.85 + 0.2 * n[top:])[..., None]
    c.rgb[top:top + 30] *= np.linspace(0.55, 1, 30, dtype=np.float32)[:, None, None]


def _lerp(a, b, t):
    return a + (b - a) * t


def deck_back():
    rng = np.random.default_rng(71)
    c = Canvas(W, H)
    _sky_and_sea(c, rng)
    _deck(c, rng)
    c.rgb *= NIGHT
    # The moon on the planks, and the shadows of what stands on them.
    c.add((120, 130, 190), radial(W, H, 640, 620, 420, 170, power=1.6) * 0.22)
    for x, y, rx, ry in ((884, 526, 56, 12), (712, 574, 80, 14), (520, 560, 30, 8), (160, 566, 170, 18)):
        floor_shadow(c, x, y, rx, ry, 0.55)
    mx, my = MOON
    c.multiply(0.82, radial(W, H, mx - 7, my - 5, 8, power=1) * 1.2 + radial(W, H, mx + 8, my + 8, 6, power=1))
    return c


def deckhouse():
    """The deckhouse over the keeper's cabin, forward of the mast: varnished planked sides, a pale roof with its
    grab rail, two portlights glowing from the cabin lamp below, and its door shut fast (the cabin is reached from
    the hold); its after end turned toward the mast."""
    rng = np.random.default_rng(75)
    c = Canvas(W, H, alpha=0.0)
    pen = Pen(c)
    light = (0.55, -0.83)  # the moon, high on the right
    side = [(30, 334), (252, 334), (252, 560), (30, 560)]
    end = [(252, 334), (300, 342), (300, 548), (252, 560)]
    cast_shadow(c, polygon(W, H, side + end), 14, 10, 10, 0.5)
    wood = grain(W, H, rng, keeper_boat.HOUSE, 0.24, horizontal=True, cell=6)
    for pts, shade_k in ((side, 0.8), (end, 1.05)):
        m = polygon(W, H, pts)
        c.over(np.clip(wood * shade_k, 0, 1), m)
    for y in range(352, 560, 22):  # the planks' seams along the side
        c.over(WOOD_DARK, polygon(W, H, [(30, y), (252, y), (252, y + 2), (30, y + 2)]) * 0.7)
    for k in range(1, 10):
        y = 334 + k * 22
        c.over(WOOD_DARK, polygon(W, H, [(252, y + (k * 22) * -0.02), (300, y + 8 - k * 0.6), (300, y + 10 - k * 0.6),
                                         (252, y + 2)]) * 0.6)
    relief(c, polygon(W, H, side), 4, 0.4, light)
    relief(c, polygon(W, H, end), 4, 0.4, light)
    # Corner posts and the coaming at the foot.
    for pts in ([(26, 330), (36, 330), (36, 560), (26, 560)], [(248, 330), (258, 330), (258, 562), (248, 562)],
                [(20, 548), (262, 548), (262, 562), (20, 562)]):
        m = pen.poly(pts)
        c.over(keeper_boat.RAIL, m)
        relief(c, m, 2, 0.55, light, gloss=0.2)
    # The roof: pale painted canvas over its boards, an overhang, the grab rail on top.
    roof = pen.poly([(18, 320), (268, 320), (310, 328), (310, 340), (262, 336), (18, 336)])
    c.over(keeper_boat.ROOF, roof)
    relief(c, roof, 2, 0.5, light)
    c.over((30, 24, 20), pen.poly([(18, 336), (262, 336), (262, 340), (18, 340)]) * np.float32(0.6))
    for x in (50, 130, 210):
        pen.fill(keeper_boat.RAIL, pen.rounded(x - 3, 308, x + 3, 322, 1), 1)
    pen.fill(keeper_boat.RAIL, pen.rounded(44, 304, 216, 311, 3), 1.5, gloss=0.2)
    # The portlights: brass rims round the cabin lamp's glow.
    for px in (80, 176):
        pen.fill(keeper_boat.BRASS, pen.ellipse(px - 22, 388, px + 22, 432), 3, gloss=0.45)
        c.over((255, 196, 116), pen.ellipse(px - 16, 394, px + 16, 426))
        c.add((255, 244, 210), radial_at(W, H, px - 4, 406, 9, 9, 1.0) * 0.8)
    # The door in the after end, shut: planks, a brass handle and its padlocked hasp.
    door = pen.poly([(262, 368), (292, 374), (292, 544), (262, 552)])
    c.over(np.clip(wood * 0.8, 0, 1), door)
    relief(c, door, 2, 0.5, light)
    c.over(WOOD_DARK, pen.line([(262, 368), (292, 374), (292, 544), (262, 552), (262, 368)], 2))
    pen.fill(keeper_boat.BRASS, pen.rounded(284, 452, 289, 470, 1.5), 1, gloss=0.5)
    pen.fill(IRON, pen.rounded(280, 474, 292, 480, 1), 1, gloss=0.3)
    c.rgb *= NIGHT
    # The portlights shine; the moon on the roof's edge.
    for px in (80, 176):
        c.add((255, 180, 100), glow(W, H, px, 410, 70, 2.4) * 0.35)
        c.over((255, 214, 150), pen.ellipse(px - 14, 396, px + 14, 424) * np.float32(0.7))
    c.add((170, 180, 230), pen.poly([(18, 320), (310, 328), (310, 331), (18, 323)]) * np.float32(0.35))
    return c


def deck_sea():
    """The water behind the gunwale, rocked by the sea layer: wider than the screen."""
    rng = np.random.default_rng(71)
    c = Canvas(W, H)
    _sky_and_sea(c, rng)
    return c.crop(0, HORIZON - 6, W, 170)


def deck_rail():
    """The bulwarks round the deck, painted the hull's green inside, their timberheads and the varnished cap
    rail on top, the moon along its edge."""
    rng = np.random.default_rng(77)
    c = Canvas(W, H, alpha=0.0)
    pen = Pen(c)
    light = (0.55, -0.83)
    green = np.empty((H, W, 3), np.float32)
    green[:] = np.array(keeper_boat.HULL, np.float32) / 255 * 0.9
    green *= grain(W, H, rng, (255, 255, 255), 0.18, horizontal=True, cell=6)
    board = pen.poly([(0, 382), (W, 382), (W, 452), (0, 452)])
    c.over(np.clip(green, 0, 1), board)
    for y in (404, 428):
        c.over((14, 26, 22), pen.poly([(0, y), (W, y), (W, y + 1.5), (0, y + 1.5)]) * np.float32(0.8))
    c.rgb[382:452] *= np.linspace(1.0, 0.7, 70, dtype=np.float32)[:, None, None]
    for x in range(10, W, 92):  # timberheads
        post = pen.poly([(x, 372), (x + 12, 372), (x + 12, 452), (x, 452)])
        cast_shadow(c, post, -5, 3, 3, 0.5)
        c.over(grain(W, H, rng, keeper_boat.RAIL, 0.25, horizontal=False, cell=5), post)
        relief(c, post, 2, 0.55, light, gloss=0.15)
    cap = pen.poly([(0, 368), (W, 368), (W, 382), (0, 382)])
    c.over(grain(W, H, rng, (160, 112, 72), 0.2, horizontal=True, cell=6), cap)
    relief(c, cap, 2, 0.6, light, gloss=0.25)
    waterway = pen.poly([(0, 446), (W, 446), (W, 454), (0, 454)])
    c.over((40, 30, 24), waterway)
    c.rgb *= NIGHT
    c.add((170, 180, 235), pen.poly([(0, 368), (W, 368), (W, 371), (0, 371)]) * np.float32(0.5))
    c.a[300:566, 0:312] = 0.0  # the deckhouse stands in front of the rail
    # The mast's shrouds, from its crosstrees down to the bulwarks on either side.
    for x0, x1 in ((454, 420), (586, 626)):
        c.over((24, 22, 28), pen.line([(x0, 66), (x1, 372)], 1.4))
    return c


def boom():
    """The boom, aft from the mast over the wheel, the tanbark mainsail furled along it under its ties, the gaff
    lowered on top and the topping lift up to the masthead: the sails the boat came out under."""
    c = Canvas(W, H, alpha=0.0)
    pen = Pen(c)
    light = (0.55, -0.83)
    y0, y1 = 246, 240  # the boom's height at the mast and at its end, beyond the picture's right edge
    spar = pen.poly([(520, y0 - 6), (W + 10, y1 - 6), (W + 10, y1 + 6), (520, y0 + 6)])
    c.over(keeper_boat.SPAR, spar)
    relief(c, spar, 3, 0.6, light, gloss=0.25)
    def boom_y(x):
        return y0 + (y1 - y0) * (x - 520) / (W - 520)
    # The sail flaked along the boom in sagging folds, bulging between the ties (every 90 px from 600) and
    # pinched under each.
    top = [(x, boom_y(x) - 26 - 9 * abs(math.sin(math.pi * (x - 600) / 90.0)) ** 0.7)
           for x in np.linspace(526, W + 10, 120)]
    bottom = [(x, boom_y(x) - 5) for x, _ in top[::-1]]
    bundle = pen.poly(top + bottom)
    cloth = folded_cloth(W, H, keeper_boat.SAIL, np.random.default_rng(208),
                         ((0.012, 0.42, 0.9), (0.03, 0.2, 1.1), (0.11, 0.05, 0.5)), 0.12, 0.06, 2.0)
    c.over(cloth, bundle)
    relief(c, bundle, 6, 0.6, light)
    for x in range(600, W, 90):  # the cloth gathered into each tie
        pinch = pen.poly([(x - 9, boom_y(x) - 36), (x + 5, boom_y(x) - 36), (x + 1, boom_y(x)), (x - 7, boom_y(x))])
        c.multiply(0.7, M(blur_f(pinch.full(W, H), 2) * bundle.full(W, H), 0, 0))
    gaff = pen.line([(530, y0 - 33), (W + 10, y1 - 33)], 8)
    c.over(keeper_boat.SPAR, gaff)
    relief(c, gaff, 2.5, 0.6, light, gloss=0.2)
    for x in range(600, W, 90):  # the ties round sail and spars
        tie = pen.line([(x, boom_y(x) + 6), (x - 3, boom_y(x) - 38)], 2)
        c.over((150, 130, 96), tie)
    c.over((24, 22, 28), pen.line([(520, 2), (W, 120)], 1.3))  # the topping lift
    c.rgb *= NIGHT
    c.add((160, 170, 230), pen.poly([(526, y0 - 38), (W, y1 - 38), (W, y1 - 34), (526, y0 - 34)]) * np.float32(0.25))
    return c


def mast():
    """The mast, varnished and round, its iron bands, the crosstrees and their shrouds, and the empty lamp
    bracket with its hook."""
    c = Canvas(140, 560, alpha=0.0)
    pen = Pen(c)
    spar = pen.poly([(60, 0), (80, 0), (84, 560), (56, 560)])
    pen.turned(keeper_boat.SPAR, spar, 56, 84, gloss=0.35, light_x=0.45)
    c.over((30, 24, 20), pen.line([(63, 0), (62, 560)], 1.2) * np.float32(0.3))  # a split in the grain
    cross = pen.poly([(0, 60), (140, 60), (140, 70), (0, 70)])
    c.over(keeper_boat.SPAR, cross)
    relief(c, cross, 2, 0.55, (0.55, -0.83))
    pen.fill(IRON, pen.poly([(80, 150), (116, 150), (116, 156), (80, 156)]), 1, gloss=0.3)  # the bracket
    pen.fill(IRON, pen.poly([(110, 150), (114, 150), (114, 168), (110, 168)]), 1, gloss=0.3)  # its hook
    pen.fill(IRON, pen.arc(104, 160, 116, 172, 0, 180, 2))
    # Where the lantern will hang below the hook: barely there, but it takes the mouse (and the lantern).
    c.over((20, 16, 12), polygon(140, 560, [(80, 146), (140, 146), (140, 236), (80, 236)]) * 0.012)
    for y in (200, 330, 460):
        band = pen.poly([(57, y), (83, y), (83, y + 6), (57, y + 6)])
        pen.turned((80, 78, 86), band, 57, 83, gloss=0.45, light_x=0.45)
    c.rgb *= NIGHT
    return c


def mast_lamp():
    return props.ship_lantern_lit()


def mast_glow():
    c = Canvas(360, 360, alpha=0.0)
    c.over((255, 200, 120), glow(360, 360, 180, 180, 180, 2.0).full(360, 360))
    return c


def _flare(k):
    c = Canvas(60, 70, alpha=0.0)
    r = 4 + 6 * k
    c.over((255, 230, 160), radial(60, 70, 30, 38, r, r * 1.3, power=0.7))
    return c


def flare1():
    return _flare(0)


def flare2():
    return _flare(1)


def flare3():
    return _flare(2)


def flare4():
    return _flare(3)


def _far_light(strength, size=24):
    c = Canvas(4 * size, 4 * size, alpha=0.0)
    m = 2 * size
    c.over((255, 220, 150), glow(c.w, c.h, m, m, m, 2.2).full(c.w, c.h) * strength)
    c.over((255, 250, 230), radial(c.w, c.h, m, m, size * 0.2, power=0.6) * strength)
    return c


def farlight0():
    """The far light between its flashes: barely there."""
    return _far_light(0.2)


def farlight1():
    return _far_light(0.25)


def farlight2():
    return _far_light(0.6)


def farlight3():
    return _far_light(1.0)


def farlight_near():
    """The answering light, come closer: a lantern on the water and its path."""
    w, h = 240, 230
    c = Canvas(w, h, alpha=0.0)
    c.over((255, 210, 140), glow(w, h, 120, 100, 100, 2.2).full(w, h))
    for k in range(10):
        y = 120 + k * 9
        c.over((255, 200, 120), polygon(w, h, [(110 - k * 2, y), (130 + k * 2, y), (128 + k * 2, y + 3),
                                              (112 - k * 2, y + 3)]) * (0.6 - k * 0.05))
    c.over((255, 250, 230), radial(w, h, 120, 100, 6, power=0.6))
    return c


def hatch():
    """The open hatch in the deck: its raised coaming, the lid thrown back, the ladder's top going down into the
    stove's warm light below."""
    rng = np.random.default_rng(79)
    c = Canvas(150, 96, alpha=0.0)
    pen = Pen(c)
    light = (0.55, -0.83)
    coaming = pen.poly([(10, 10), (140, 10), (150, 96), (0, 96)])
    c.over(grain(150, 96, rng, keeper_boat.RAIL, 0.25, horizontal=True, cell=5), coaming)
    relief(c, coaming, 3, 0.6, light, gloss=0.15)
    hole = pen.poly([(20, 20), (130, 20), (137, 88), (13, 88)])
    c.over((16, 10, 8), hole)
    c.add((255, 150, 70), radial(150, 96, 75, 96, 70, 40, power=1.2) * 0.45 * hole.full(150, 96))
    for x in (44, 98):  # the ladder's stringers
        m = pen.poly([(x, 20), (x + 7, 20), (x + 9, 88), (x + 2, 88)])
        c.over((130, 94, 60), m)
        relief(c, m, 1.5, 0.5, light)
    for y in (32, 56, 80):
        m = pen.poly([(48, y), (104, y), (105, y + 5), (47, y + 5)])
        c.over((118, 86, 56), m)
        relief(c, m, 1.5, 0.5, light)
    lid = pen.poly([(4, 0), (146, 0), (142, 12), (8, 12)])  # the lid, thrown back against its stop
    c.over(grain(150, 96, rng, (130, 94, 62), 0.25, horizontal=True, cell=5), lid)
    relief(c, lid, 2, 0.55, light, gloss=0.2)
    for x in (30, 120):
        pen.fill(IRON, pen.rounded(x - 6, 8, x + 6, 16, 1.5), 1, gloss=0.3)
    c.rgb *= NIGHT
    c.add((255, 170, 90), radial(150, 96, 75, 88, 64, 26, power=1.4) * 0.35 * c.a)  # the stove's glow below
    return c


def wheel():
    """The ship's wheel on its pedestal: eight turned spokes through a varnished rim, a brass hub."""
    c = Canvas(130, 170, alpha=0.0)
    pen = Pen(c)
    light = (0.55, -0.83)
    post = pen.poly([(54, 70), (76, 70), (82, 170), (48, 170)])
    cast_shadow(c, post, -8, 4, 4, 0.5)
    pen.turned(keeper_boat.RAIL, post, 48, 82, gloss=0.25, light_x=0.45)
    cx, cy, r = 65, 62, 46
    spokes = []
    for k in range(8):
        a = k * math.pi / 4 + 0.2
        spokes.append(pen.line([(cx + math.cos(a) * 8, cy + math.sin(a) * 8),
                                (cx + math.cos(a) * (r + 13), cy + math.sin(a) * (r + 13))], 5))
    rim = pen.ellipse(cx - r, cy - r, cx + r, cy + r, width=8)
    for m in spokes + [rim]:
        cast_shadow(c, m, -6, 5, 3, 0.5)
    for m in spokes:
        c.over(keeper_boat.SPAR, m)
        relief(c, m, 1.5, 0.55, light, gloss=0.3)
    c.over(keeper_boat.SPAR, rim)
    relief(c, rim, 2.5, 0.6, light, gloss=0.3)
    for k in range(8):  # the handles' turned knobs
        a = k * math.pi / 4 + 0.2
        x, y = cx + math.cos(a) * (r + 12), cy + math.sin(a) * (r + 12)
        pen.fill((150, 104, 64), pen.ellipse(x - 4, y - 4, x + 4, y + 4), 2, gloss=0.35)
    pen.fill(keeper_boat.BRASS, pen.ellipse(cx - 11, cy - 11, cx + 11, cy + 11), 3, gloss=0.5)
    c.rgb *= NIGHT
    return c


def logbook():
    """The boat's log lying open on a chest by the wheel (boat_closeups.py)."""
    from . import boat_closeups
    return boat_closeups.logbook()


def pipe():
    """The stovepipe through the deckhouse's roof and its cap, warm at the top where the smoke comes out."""
    c = Canvas(40, 96, alpha=0.0)
    pen = Pen(c)
    tube = pen.poly([(12, 20), (28, 20), (28, 96), (12, 96)])
    pen.turned((70, 68, 76), tube, 12, 28, gloss=0.35, light_x=0.45)
    for y in (40, 70):
        pen.turned((86, 84, 92), pen.poly([(10, y), (30, y), (30, y + 5), (10, y + 5)]), 10, 30, gloss=0.4,
                   light_x=0.45)
    cap = pen.poly([(2, 8), (38, 8), (30, 22), (10, 22)])
    c.over((50, 48, 56), cap)
    relief(c, cap, 2, 0.55, (0.55, -0.83), gloss=0.3)
    c.rgb *= NIGHT * 1.25
    c.add((255, 120, 50), radial(40, 96, 20, 22, 10, 5, 1.0) * 0.3 * c.a)
    return c


def log_back():
    """The log's close-up: the book open on the chest (boat_closeups.py)."""
    from . import boat_closeups
    return boat_closeups.log_back()


def text_page():
    """A text layer's box (read, not drawn; it takes the mouse)."""
    c = Canvas(196, 300, alpha=0.0)
    c.a[:] = 0.004
    return c


def text_line():
    """The box of a one-line text layer (read, not drawn)."""
    c = Canvas(196, 24, alpha=0.0)
    c.a[:] = 0.004
    return c
