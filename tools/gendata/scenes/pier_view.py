"""The pier at nightfall, its own view: a timber jetty running out across the bay from the keeper's boathouse,
its lamps along it, the keeper's boat moored at its side, the wreck in the shallows before it, the lighthouse on
its headland far off and the town's lights on the hill behind. The sky and the sea are the harbour's (the same
evening, a little later); the pier's things are layers of their own (data-src/scenes/pier.toml)."""
import functools
import math

import numpy as np

from ..kit.blur_noise import noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import box, glow, polygon, radial, radial_at
from ..kit.text import font, text_mask
from ..materials import sea_sky
from ..materials.metal import BRASS
from ..things import keeper_boat
from ..things.pier import DECK_FAR, DECK_NEAR, DOOR, planks

W, H = 1024, 768
HZ = sea_sky.HZ

FACE = 604  # the foot of the deck's front beam
PILE_WATER = 652  # where the piles stand in the water
PIER_END = 996
BOATHOUSE = (-12, 262)  # its walls' x span
EAVES, RIDGE = 380, 296

WINDOW = (188, 430, 232, 486)
LIGHT_POSTS = (416,)  # the pier lights' posts (the group "lights"), beside the lamp over the door
DOOR_LAMP = (100, 404)  # the pier light over the boathouse door
OIL_POST = 598  # the dry lamp's post
OIL_HEAD = (OIL_POST + 22, 452)  # its lantern, hung from the arm
BOAT_X, BOAT_WATER, BOAT_LENGTH = 636, 662, 296  # the boat: its picture's left edge, its water line (its hull clear of the open bag strip), its length
BOLLARDS = (384, 664, 948)  # along the deck's near edge; the boat's lines go to the last two
TWILIGHT = np.array([0.62, 0.56, 0.74], np.float32)
TIMBER = (104, 82, 64)
WOOD_DARK = (48, 36, 30)
LAMP = (255, 176, 96)


@functools.lru_cache(maxsize=1)
def _bay():
    """The harbour's sky, headland and sea, later in the evening: the sun gone, its glow low and red."""
    rng = np.random.default_rng(11)
    c = Canvas(W, H)
    sea_sky.sky(c, rng)
    sea_sky.far_land(c, rng)
    sea_sky.sea(c, rng)
    rows = np.arange(H, dtype=np.float32)[:, None]
    deep = np.clip(1 - np.abs(rows - HZ) / 420, 0, 1) ** 1.5
    c.rgb *= (TWILIGHT[None, None, :] * (0.75 + 0.35 * deep[..., None]))
    c.rgb = np.clip(c.rgb, 0, 1)
    return c


def _town(c, rng):
    """The town on its hill across the water, behind the boathouse: dark roofs and a scatter of lit windows."""
    pts = [(0, HZ + 1)]
    for x in range(0, 420, 6):
        pts.append((x, HZ - 86 + (x / 420) ** 1.6 * 80 + 6 * math.sin(x / 23) + 4 * math.sin(x / 7.3)))
    pts.append((420, HZ + 1))
    hill = polygon(W, H, pts)
    c.over((30, 24, 44), hill)
    roofs = np.zeros((H, W), np.float32)
    x = 0.0
    while x < 400:
        w = rng.uniform(10, 22)
        base = HZ - 80 + (x / 420) ** 1.6 * 80 + rng.uniform(0, 50)
        h = rng.uniform(8, 16)
        roofs = np.maximum(roofs, polygon(W, H, [(x, base), (x + w, base), (x + w, base - h), (x + w / 2, base - h - 6),
                                                 (x, base - h)]).full(W, H))
        x += w * rng.uniform(0.6, 1.1)
    c.over((24, 20, 36), roofs * hill.full(W, H))
    for _ in range(70):
        wx = rng.uniform(4, 400)
        wy = HZ - 78 + (wx / 420) ** 1.6 * 80 + rng.uniform(4, 72)
        if wy > HZ - 2:
            continue
        c.over((255, 200, 120), radial_at(W, H, wx, wy, 1.6, 1.8, 0.6) * rng.uniform(0.5, 1.0))
        c.add((255, 160, 80), radial_at(W, H, wx, wy, 6, 6, 2.0) * 0.25)
    # The church's lit window, as from the harbour.
    c.over((255, 210, 140), radial_at(W, H, 214, HZ - 60, 2.2, 3.2, 0.5))


def _pier(c, rng):
    """The deck seen a little from above, its front beam, the piles and their cross braces, bollards and the
    iron ladder at its end; the water round the piles."""
    wood = planks(W, H, rng, TIMBER, False)
    deck = polygon(W, H, [(-4, DECK_FAR), (PIER_END, DECK_FAR), (PIER_END + 6, DECK_NEAR), (-4, DECK_NEAR)])
    c.over(wood, deck)
    # The planks run across: seams from the far edge to the near, a little splayed by the view.
    x = -4.0
    while x < PIER_END:
        pw = rng.uniform(9, 13)
        off = (x - 512) * 0.035
        seam = polygon(W, H, [(x, DECK_FAR), (x + 1, DECK_FAR), (x + off + 1.4, DECK_NEAR), (x + off, DECK_NEAR)])
        c.over((30, 22, 18), seam * 0.7)
        if rng.uniform() < 0.35:  # a worn or darker plank
            c.multiply(rng.uniform(0.75, 0.9), polygon(W, H, [(x + 1, DECK_FAR), (x + pw, DECK_FAR),
                                                             (x + pw + off, DECK_NEAR), (x + off + 1, DECK_NEAR)]))
        for ny in (DECK_FAR + 4, DECK_NEAR - 4):  # nail heads
            c.over((26, 22, 22), radial_at(W, H, x + pw / 2 + off * (ny - DECK_FAR) / 22, ny, 1.0, 0.8, 0.5) * 0.8)
        x += pw
    c.multiply(0.8, polygon(W, H, [(-4, DECK_FAR), (PIER_END, DECK_FAR), (PIER_END, DECK_FAR + 3),
                                   (-4, DECK_FAR + 3)]))
    # The front beam, its top catching the last of the sky.
    beam = polygon(W, H, [(-4, DECK_NEAR), (PIER_END + 6, DECK_NEAR), (PIER_END + 6, FACE), (-4, FACE)])
    c.over(planks(W, H, rng, (86, 64, 50), True), beam)
    box(c, -4, DECK_NEAR, PIER_END + 6, DECK_NEAR + 2, (200, 150, 130), 0.35)
    box(c, -4, FACE - 3, PIER_END + 6, FACE, (12, 8, 10), 0.5)
    for bx in range(30, PIER_END, 74):  # bolt heads
        for by in (DECK_NEAR + 5, FACE - 5):
            c.over((20, 16, 18), radial_at(W, H, bx, by, 1.8, 1.8, 0.6))
    # The piles: round posts into the water, braced crosswise, green with weed at the water.
    piles = list(range(20, PIER_END, 74)) + [PIER_END - 8]
    for k, px in enumerate(piles[:-1]):
        nx = piles[k + 1]
        for a, b in (((px + 6, FACE), (nx + 2, PILE_WATER - 8)), ((nx + 2, FACE), (px + 6, PILE_WATER - 8))):
            brace = Pen(c).line([a, b], 4)
            c.over((40, 30, 26), brace)
    for px in piles:
        pile = polygon(W, H, [(px - 7, FACE), (px + 7, FACE), (px + 7, PILE_WATER + 2), (px - 7, PILE_WATER + 2)])
        tex = np.empty((H, W, 3), np.float32)
        xs = np.clip((np.arange(W, dtype=np.float32) - (px - 7)) / 14, 0, 1)
        turn = 0.45 + 0.75 * np.clip(np.sin(xs * math.pi), 0, 1) ** 0.8 * (0.6 + 0.4 * xs)
        tex[:] = np.array((70, 54, 46), np.float32) / 255 * turn[None, :, None]
        c.over(tex, pile)
        c.over((40, 56, 44), polygon(W, H, [(px - 7, PILE_WATER - 14), (px + 7, PILE_WATER - 14),
                                           (px + 7, PILE_WATER + 2), (px - 7, PILE_WATER + 2)]) * 0.35)
        # The pile's reflection, broken by the ripples.
        for i in range(0, 70, 3):
            wob = math.sin(i * 0.7 + px) * (1 + i * 0.05)
            c.over((22, 18, 30), polygon(W, H, [(px - 7 + wob, PILE_WATER + 2 + i), (px + 7 + wob, PILE_WATER + 2 + i),
                                               (px + 7 + wob, PILE_WATER + 4 + i), (px - 7 + wob, PILE_WATER + 4 + i)])
                   * (0.55 * (1 - i / 70)))
    # Under the deck: darkness between the piles.
    c.multiply(0.55, polygon(W, H, [(-4, FACE), (PIER_END, FACE), (PIER_END, FACE + 10), (-4, FACE + 10)]))
    # The pier's end post and the bollards along the edge.
    end = polygon(W, H, [(PIER_END - 10, DECK_FAR - 30), (PIER_END + 6, DECK_FAR - 30), (PIER_END + 6, FACE),
                         (PIER_END - 10, FACE)])
    c.over((76, 58, 48), end)
    relief(c, end, 2, 0.5, (0.7, -0.7))
    for bx in BOLLARDS:
        b = Pen(c)
        m = b.rounded(bx - 8, DECK_NEAR - 24, bx + 8, DECK_NEAR - 2, 3)
        cast_shadow(c, m, -5, 2, 2, 0.4)
        c.over((34, 32, 38), m)
        cap = b.ellipse(bx - 11, DECK_NEAR - 30, bx + 11, DECK_NEAR - 20)
        c.over((40, 38, 46), cap)
        relief(c, m, 2, 0.5, (0.7, -0.7), gloss=0.2)
        relief(c, cap, 1.5, 0.5, (0.7, -0.7), gloss=0.2)


def _water_front(c, rng):
    """The water before the pier: ripples in bands, darker toward the viewer."""
    top = PILE_WATER
    n = H - top
    y = np.arange(n, dtype=np.float32)
    ripples = np.repeat(noise2d(W // 8 + 2, n, rng, cell=5, octaves=2), 8, axis=1)[:, :W]
    band = 0.5 + 0.5 * np.sin(y[:, None] * (0.55 - 0.25 * y[:, None] / n) + ripples * 6)
    c.rgb[top:] *= (0.82 + 0.22 * band)[..., None]
    c.rgb[top:] *= (1 - 0.35 * np.clip(y / n, 0, 1))[:, None, None]
    # The pier's shadow on the water right below it.
    c.multiply(0.6, polygon(W, H, [(-4, top), (PIER_END + 6, top), (PIER_END + 6, top + 6), (-4, top + 10)]))


def _lettering(c, text, x, y, size, colour, wear_seed, slant=0.0):
    """Letters painted on boards: worn, lifted where the paint is thick, the wood's seams showing through."""
    m, _ = text_mask(text, font("DejaVuSerif-Bold.ttf", size), pad=2)
    mh, mw = m.shape
    rng = np.random.default_rng(wear_seed)
    wear = np.clip(noise2d(mw, mh, rng, cell=3, octaves=2) * 1.6 - 0.2, 0, 1)
    paint = m * (0.55 + 0.45 * wear)
    x0, y0 = int(x - mw / 2), int(y - mh / 2)
    c.over(colour, paint, x0, y0)
    relief(c, M(m, x0, y0), 0.8, 0.35, (0.7, -0.7))


def _boathouse(c, rng):
    """The keeper's boathouse at the pier's root: tarred board-and-batten walls, a shingled gable roof, its
    name painted across the gable, a small window, and the dark opening of its big door."""
    x0, x1 = BOATHOUSE
    mid = (x0 + x1) / 2
    pen = Pen(c)
    cast_shadow(c, polygon(W, H, [(x0, RIDGE), (x1, EAVES), (x1, DECK_NEAR), (x0, DECK_NEAR)]), 12, 4, 8, 0.35)
    walls = polygon(W, H, [(x0, EAVES), (mid, RIDGE + 18), (x1, EAVES), (x1, DECK_NEAR), (x0, DECK_NEAR)])
    c.over(planks(W, H, rng, (88, 74, 62), False), walls)
    for bx in np.arange(x0 + 4, x1, 19.0):  # battens over the board seams
        batten = polygon(W, H, [(bx, RIDGE), (bx + 5, RIDGE), (bx + 5, DECK_NEAR), (bx, DECK_NEAR)]) * walls
        c.over((70, 58, 50), batten)
        c.add((255, 200, 150), polygon(W, H, [(bx + 4, RIDGE), (bx + 5, RIDGE), (bx + 5, DECK_NEAR),
                                             (bx + 4, DECK_NEAR)]) * walls * 0.12)
    # The name, painted white across the boards of the gable.
    _lettering(c, "BOATHOUSE", mid, EAVES + 12, 21, (222, 214, 196), 301)
    # The roof's shingles and its bargeboards.
    roof = polygon(W, H, [(x0 - 14, EAVES + 6), (mid, RIDGE - 4), (x1 + 14, EAVES + 6), (x1 + 14, EAVES - 4),
                          (mid, RIDGE - 16), (x0 - 14, EAVES - 4)])
    c.over((58, 44, 46), roof)
    relief(c, roof, 2, 0.5, (0.7, -0.7))
    for k in range(12):
        t = k / 11
        for side in (-1, 1):
            sx = mid + side * t * (mid - x0 + 14)
            sy = RIDGE - 10 + t * (EAVES - RIDGE + 4)
            c.over((30, 22, 26), pen.line([(sx, sy - 6), (sx, sy + 6)], 1.2) * np.float32(0.6))
    # The window: small panes, a faint glow of the workshop's lamps inside.
    wx0, wy0, wx1, wy1 = WINDOW
    box(c, wx0 - 5, wy0 - 5, wx1 + 5, wy1 + 7, (60, 50, 44))
    box(c, wx0, wy0, wx1, wy1, (30, 30, 44))
    c.add((255, 170, 90), radial_at(W, H, (wx0 + wx1) / 2, wy1, 30, 26, 1.4) * 0.25)
    box(c, (wx0 + wx1) / 2 - 1.5, wy0, (wx0 + wx1) / 2 + 1.5, wy1, (60, 50, 44))
    box(c, wx0, (wy0 + wy1) / 2 - 1.5, wx1, (wy0 + wy1) / 2 + 1.5, (60, 50, 44))
    c.add((200, 200, 255), polygon(W, H, [(wx0 + 3, wy1), (wx0 + 14, wy0), (wx0 + 20, wy0), (wx0 + 9, wy1)]) * 0.08)
    # The door's frame and the dark behind it (the door itself is a layer).
    dx0, dy0, dx1, dy1 = DOOR
    box(c, dx0 - 8, dy0 - 10, dx1 + 8, dy1, (66, 52, 44))
    relief(c, polygon(W, H, [(dx0 - 8, dy0 - 10), (dx1 + 8, dy0 - 10), (dx1 + 8, dy1), (dx0 - 8, dy1)]), 3, 0.5,
           (0.7, -0.7))
    box(c, dx0, dy0, dx1, dy1, (14, 10, 10))
    # Evening shade on the wall away from the water's glow.
    c.rgb *= (0.62 + 0.38 * np.clip((np.arange(W, dtype=np.float32) - x0) / (x1 - x0), 0, 1))[None, :, None] ** \
        walls.full(W, H)[..., None]


def _lamp_post(c, x, top, arm=0, electric=True):
    """A lamp post on the pier: a turned iron post from the deck, with an arm to the right when arm > 0. Its
    lamp is a layer of its own. Returns where the lamp hangs."""
    pen = Pen(c)
    foot = DECK_FAR + 12
    post = pen.poly([(x - 3, foot), (x + 3, foot), (x + 2, top), (x - 2, top)])
    cast_shadow(c, post, -6, 3, 2, 0.35)
    c.over((30, 28, 34), post)
    base = pen.poly([(x - 8, foot + 2), (x + 8, foot + 2), (x + 5, foot - 16), (x - 5, foot - 16)])
    c.over((34, 32, 38), base)
    relief(c, base, 2, 0.5, (0.7, -0.7), gloss=0.25)
    relief(c, post, 1.5, 0.5, (0.7, -0.7), gloss=0.25)
    if electric:
        c.over((30, 28, 34), pen.poly([(x - 10, top + 2), (x + 10, top + 2), (x + 6, top - 4), (x - 6, top - 4)]))
        return x, top + 14
    # A wooden arm and its iron hook, for the oil lamp.
    c.over((60, 46, 38), pen.line([(x, top + 6), (x + arm + 4, top + 6)], 5))
    c.over((30, 28, 34), pen.line([(x, top + 22), (x + arm * 0.6, top + 7)], 2.2))
    c.over((30, 28, 34), pen.line([(x + arm, top + 8), (x + arm, top + 18)], 1.6))
    return x + arm, top + 18


def _paint_back():
    """The pier's backdrop (opaque), its lamps dark."""
    rng = np.random.default_rng(41)
    c = Canvas(W, H)
    bay = _bay()
    c.rgb = bay.rgb.copy()
    _town(c, rng)
    _water_front(c, rng)
    _pier(c, rng)
    _boathouse(c, rng)
    for x in LIGHT_POSTS:
        _lamp_post(c, x, 404, electric=True)
    _lamp_post(c, OIL_POST, OIL_HEAD[1] - 18, arm=OIL_HEAD[0] - OIL_POST, electric=False)
    # The dusk deepens toward the edges.
    c.rgb *= (1 - 0.4 * (1 - radial(W, H, W * 0.55, H * 0.5, W * 0.9, H * 0.85, 0.8)))[..., None]
    c.rgb += rng.uniform(-0.5, 0.5, c.rgb.shape).astype(np.float32) / 255
    return c


# --- the lights ---------------------------------------------------------------------------------------------

def _over_light(dark, lit, parts):
    """A layer that turns the dark backdrop into the lit one (what the light adds), with the lit lamp's own
    drawing (parts: (canvas, x, y) on the screen) laid over it; (canvas, x, y) cut to what it shows."""
    from ..kit.canvas import light_layer
    from ..kit.canvas import cropped
    light, lx, ly = light_layer(lit, dark)
    full = Canvas(W, H, alpha=0.0)
    full.paste(light, lx, ly)
    for part, px, py in parts:
        full.paste(part, px, py)
    return cropped(full)


def _shine(c, x, y, strength, reach, rng, water_x=None):
    """A lamp's light at (x, y): its glow, the pool it throws on the deck and its column on the water."""
    c.add(LAMP, glow(W, H, x, y, reach, 2.4) * 0.5 * strength)
    c.add((255, 214, 150), glow(W, H, x, y, reach * 0.28, 2.0) * 0.7 * strength)
    c.add((255, 180, 110), radial_at(W, H, x, (DECK_FAR + DECK_NEAR) / 2, reach * 0.7, 16, 1.3) * 0.45 * strength)
    sea_sky.reflect_light(c, water_x if water_x is not None else x, PILE_WATER + 4, (255, 170, 80), 0.6 * strength,
                          rng, width=9, length=110)


def _globe(lit):
    """An electric pier light: an iron shade over a glass globe."""
    c = Canvas(30, 34, alpha=0.0)
    pen = Pen(c)
    shade = pen.poly([(2, 12), (28, 12), (20, 2), (10, 2)])
    globe = pen.ellipse(7, 10, 23, 28)
    c.over((255, 232, 180) if lit else (66, 64, 84), globe)
    if lit:
        c.add((255, 255, 240), radial_at(30, 34, 15, 19, 5, 6, 0.8))
    else:
        c.add((200, 190, 230), pen.ellipse(10, 14, 14, 19) * np.float32(0.35))
    relief(c, globe, 2, 0.4, (0.7, -0.7), gloss=0.3 if not lit else 0.0)
    c.over((30, 28, 34), shade)
    relief(c, shade, 1.5, 0.5, (0.7, -0.7), gloss=0.3)
    c.over((30, 28, 34), pen.rounded(13, 0, 17, 4, 1))
    return c


def _door_lamp(lit):
    """The pier light over the boathouse door: a gooseneck arm from the wall and its shade and globe."""
    c = Canvas(60, 60, alpha=0.0)
    pen = Pen(c)
    arm = pen.line([(4, 40), (16, 36), (26, 24), (34, 16), (40, 14)], 3)
    c.over((30, 28, 34), arm)
    c.over((30, 28, 34), pen.rounded(0, 34, 8, 48, 2))
    c.paste(_globe(lit), 26, 14)
    return c


def _electric(k, lit):
    """(canvas, x, y) of pier light k: 0 the lamp over the boathouse door, 1 the lamp post."""
    if k == 0:
        return _door_lamp(lit), DOOR_LAMP[0] - 30, DOOR_LAMP[1] - 28
    x = LIGHT_POSTS[0]
    return _globe(lit), x - 15, 404 - 12


def _dark_back():
    """The backdrop with every lamp dark and in its place."""
    c = _paint_back()
    for k in (0, 1):
        part, x, y = _electric(k, False)
        c.paste(part, x, y)
    return c


@functools.lru_cache(maxsize=1)
def _dark():
    c = _dark_back()
    c.rgb.setflags(write=False)
    return c


def pier_back():
    """The opaque backdrop layer: the pier at nightfall, its lamps dark."""
    c = Canvas(W, H)
    c.rgb = _dark().rgb.copy()
    return c


def _electric_light(k):
    dark = _dark()
    lit = Canvas(W, H)
    lit.rgb = dark.rgb.copy()
    rng = np.random.default_rng(50 + k)
    if k == 0:
        _shine(lit, DOOR_LAMP[0] + 11, DOOR_LAMP[1] + 5, 0.8, 170, rng, water_x=DOOR_LAMP[0] + 40)
    else:
        _shine(lit, LIGHT_POSTS[0], 404 + 8, 1.0, 210, rng)
    canvas, x, y = _over_light(dark, lit, [_electric(k, True)])
    return canvas, x, y


def pier_lights_door():
    """The pier light over the boathouse door, burning (in the group "lights")."""
    return _electric_light(0)


def pier_lights_post():
    """The pier light on its post, burning (in the group "lights")."""
    return _electric_light(1)


# --- the dry lamp -------------------------------------------------------------------------------------------

LANTERN_W, LANTERN_H = 40, 60


def _lantern(lit):
    """The pier's oil lamp hung from its arm: a ring, a pointed iron cap, four panes of glass in an iron frame
    round the burner, a drip pan below. Dry, its glass is dark and the wick's last ember glows; lit, the
    flame fills the glass."""
    w, h = LANTERN_W, LANTERN_H
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    iron = (34, 32, 38)
    light = (0.7, -0.7)
    ring = pen.ellipse(16, 0, 24, 8, width=2)
    c.over(iron, ring)
    cap = pen.poly([(6, 20), (34, 20), (24, 8), (16, 8)])
    c.over(iron, cap)
    relief(c, cap, 2, 0.55, light, gloss=0.3)
    c.over(iron, pen.rounded(4, 18, 36, 22, 1.5))
    glass = pen.poly([(8, 22), (32, 22), (30, 48), (10, 48)])
    if lit:
        c.over((255, 214, 140), glass)
        c.add((255, 250, 225), radial_at(w, h, 20, 36, 8, 11, 0.7))
        c.over((255, 252, 236), pen.poly([(20, 28), (22.5, 36), (21.5, 42), (18.5, 42), (17.5, 36)]))
    else:
        c.over((40, 42, 62), glass)
        # The evening sky caught in the panes, and the wick's ember.
        c.add((150, 120, 170), pen.poly([(10, 24), (15, 24), (13, 46), (11, 46)]) * np.float32(0.35))
        c.add((255, 120, 40), radial_at(w, h, 20, 41, 2.2, 1.8, 0.7) * 0.9)
        c.add((255, 110, 40), radial_at(w, h, 20, 41, 6, 5, 1.6) * 0.35)
    for x0, x1, xb0, xb1 in ((7, 10, 9, 12), (18.5, 21.5, 18.5, 21.5), (30, 33, 28, 31)):  # the frame's bars
        c.over(iron, pen.poly([(x0, 22), (x1, 22), (xb1, 48), (xb0, 48)]))
    pan = pen.poly([(6, 47), (34, 47), (30, 56), (10, 56)])
    c.over(iron, pan)
    relief(c, pan, 2, 0.55, light, gloss=0.3)
    c.over(BRASS, pen.rounded(15, 45, 25, 49, 1))
    return c


def pier_lamp_dark():
    """The pier's oil lamp, dry: (canvas, x, y)."""
    return _lantern(False), OIL_HEAD[0] - LANTERN_W // 2, OIL_HEAD[1] - 2


def pier_lamp_lit():
    """The pier's oil lamp burning: its light over the pier, the water and the boat's berth, the lantern in
    it: (canvas, x, y)."""
    dark = _dark()
    lit = Canvas(W, H)
    lit.rgb = dark.rgb.copy()
    rng = np.random.default_rng(60)
    x, y = OIL_HEAD[0], OIL_HEAD[1] + 30
    _shine(lit, x, y, 1.1, 260, rng)
    lit.add(LAMP, radial_at(W, H, x + 110, BOAT_WATER - 30, 260, 90, 1.4) * 0.22)  # over the berth
    return _over_light(dark, lit, [(_lantern(True), OIL_HEAD[0] - LANTERN_W // 2, OIL_HEAD[1] - 2)])


def lamp_glow_point():
    """Where the dry lamp's flame is (the oil can's sparkles start there)."""
    return OIL_HEAD[0], OIL_HEAD[1] + 34


# --- the keeper's boat at its berth -------------------------------------------------------------------------

def _boat(sail=False):
    """The keeper's boat at the pier, in the dry lamp's light (it is only seen once the lamp burns), or only
    its sails, set: (canvas, x, y)."""
    c, pts = keeper_boat.paint(BOAT_LENGTH, "set" if sail else "furled", tone="dusk", window=False,
                               parts="sails" if sail else "all")
    x0 = BOAT_X
    y0 = int(round(BOAT_WATER - pts["water"]))
    # The lamp's warm light from the left and above, fading along the boat.
    yy, xx = np.mgrid[0:c.h, 0:c.w].astype(np.float32)
    lamp_x, lamp_y = OIL_HEAD[0] - x0, OIL_HEAD[1] + 30 - y0
    near = np.clip(1 - np.hypot(xx - lamp_x, (yy - lamp_y) * 1.2) / 420, 0, 1) ** 1.4
    c.rgb = np.clip(c.rgb * (0.62 + 0.5 * near[..., None]) + np.array(LAMP, np.float32) / 255 * near[..., None]
                    * 0.12, 0, 1)
    if sail:
        c.rgb *= 0.85  # the sails are high above the lamp, in the dusk
    from ..kit.canvas import cropped
    part, px, py = cropped(c.crop(0, 0, c.w, min(c.h, H - y0)))
    return part, x0 + px, y0 + py


def pier_boat():
    """The keeper's boat lying at the pier, its sails furled: (canvas, x, y)."""
    return _boat()


def pier_boat_sail():
    """Its sails, set once the boat is moored: laid over the boat (canvas, x, y)."""
    return _boat(sail=True)


def pier_boat_dark():
    """What the dark shows of the boat before the lamp burns: only a few glints of broken water where something
    knocks against the pier. The boat's shape stays in the picture at a trace of alpha, unseen, so that it still
    takes the mouse (and the rope), but only below the pier's deck, on the water where the glints are: its mast
    over the empty boards does not."""
    boat, x, y = _boat()
    c = Canvas(boat.w, boat.h, alpha=0.0)
    below_deck = (np.arange(boat.h) + y >= DECK_NEAR + 20).astype(np.float32)[:, None]
    c.over((8, 10, 20), boat.a * below_deck * 0.02)
    pen = Pen(c)
    wy = BOAT_WATER - y
    sx = 0.06 * BOAT_LENGTH + 30
    for dx, dy, length in ((10, 2, 30), (60, 6, 40), (130, 3, 26), (200, 7, 44), (250, 1, 20), (96, 12, 18)):
        c.over((150, 140, 180), pen.line([(sx + dx, wy + dy), (sx + dx + length / 2, wy + dy - 1),
                                          (sx + dx + length, wy + dy)], 1.0) * np.float32(0.35))
    return c, x, y


def pier_boat_moored():
    """The boat made fast: a line from its bow and one from its stern up to the pier's bollards."""
    c, x, y = _boat()
    full = Canvas(W, H, alpha=0.0)
    full.paste(c, x, y)
    pen = Pen(full)
    stern = (BOAT_X + 0.08 * BOAT_LENGTH + 30, BOAT_WATER - 0.11 * BOAT_LENGTH)
    bow = (BOAT_X + 0.97 * BOAT_LENGTH + 30, BOAT_WATER - 0.15 * BOAT_LENGTH)
    for (ax, ay), (bx, by) in ((stern, (BOLLARDS[1], DECK_NEAR - 26)), (bow, (BOLLARDS[2], DECK_NEAR - 26))):
        sag = [(ax + (bx - ax) * t, ay + (by - ay) * t + math.sin(t * math.pi) * 10) for t in np.linspace(0, 1, 12)]
        rope = pen.line(sag, 2.4)
        full.over((176, 150, 104), rope)
        relief(full, rope, 1, 0.5, (0.7, -0.7))
        full.over((176, 150, 104), pen.ellipse(bx - 9, by - 2, bx + 9, by + 5, width=2.4))  # the loop on the bollard
    from ..kit.canvas import cropped
    return cropped(full)
