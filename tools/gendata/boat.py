"""The last chapter's scenes aboard the keeper's boat at night: the deck
(data-src/scenes/deck.toml) and the hold below it (hold.toml). Each
function paints one layer; the tomls name them."""
import math

import numpy as np

from . import props
from .paint import Canvas, blur_f, glow, noise2d, polygon, radial, radial_at, shapes, vgradient

W, H = 1024, 768
HORIZON = 300
MOON = (820, 96)
WOOD, WOOD_DARK, WOOD_LIGHT = (110, 76, 52), (50, 34, 26), (150, 108, 74)
IRON = (52, 50, 60)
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


def _deck(c, rng):
    """Planks running toward the bow, the gunwale round them."""
    top = 440
    _poly(c, WOOD, [(120, top), (904, top), (1100, H), (-76, H)])
    for k in range(-9, 10):
        x_top = 512 + k * 44
        x_bot = 512 + k * 120
        _poly(c, WOOD_DARK, [(x_top - 1, top), (x_top + 1, top), (x_bot + 2, H), (x_bot - 2, H)], 0.8)
    n = noise2d(W, H, rng, cell=20, octaves=2)
    c.rgb[top:] *= (0.85 + 0.2 * n[top:])[..., None]


def deck_back():
    rng = np.random.default_rng(71)
    c = Canvas(W, H)
    _sky_and_sea(c, rng)
    _deck(c, rng)
    c.rgb *= NIGHT
    # The moon on the planks.
    c.add((120, 130, 190), radial(W, H, 640, 620, 420, 170, power=1.6) * 0.22)
    return c


def deckhouse():
    """The deckhouse on the left: walls, a shut door, a lit window, a roof."""
    c = Canvas(W, H, alpha=0.0)
    _poly(c, (92, 64, 46), [(30, 330), (300, 330), (300, 560), (30, 560)])
    for y in range(346, 560, 22):
        _poly(c, WOOD_DARK, [(30, y), (300, y), (300, y + 2), (30, y + 2)], 0.7)
    _poly(c, (40, 28, 22), [(20, 318), (312, 318), (300, 334), (30, 334)])
    _poly(c, (36, 26, 20), [(190, 420), (250, 420), (250, 560), (190, 560)])
    _poly(c, (255, 190, 110), [(60, 380), (120, 380), (120, 420), (60, 420)], 0.85)  # a warm window
    c.rgb *= NIGHT
    c.add((255, 170, 90), glow(W, H, 90, 400, 70, 2.4) * 0.4)
    c.add((255, 190, 110), radial(W, H, 90, 400, 34, 24, power=1.0) * 0.35)
    return c


def deck_sea():
    """The water behind the gunwale, rocked by the sea layer: wider than the screen."""
    rng = np.random.default_rng(71)
    c = Canvas(W, H)
    _sky_and_sea(c, rng)
    return c.crop(0, HORIZON - 6, W, 170)


def deck_rail():
    """The gunwale in front of the water, port and starboard."""
    c = Canvas(W, H, alpha=0.0)
    _poly(c, WOOD_LIGHT, [(0, 420), (1024, 420), (1024, 446), (0, 446)])
    _poly(c, WOOD_DARK, [(0, 446), (1024, 446), (1024, 452), (0, 452)])
    for x in range(10, W, 92):
        _poly(c, WOOD_DARK, [(x, 380), (x + 10, 380), (x + 10, 446), (x, 446)])
    _poly(c, WOOD_LIGHT, [(0, 372), (1024, 372), (1024, 382), (0, 382)])
    c.rgb *= NIGHT
    c.add((140, 150, 210), polygon(W, H, [(0, 372), (1024, 372), (1024, 375), (0, 375)]) * 0.5)
    c.a[300:560, 0:310] = 0.0  # the deckhouse stands in front of the rail
    return c


def mast():
    """The mast, its yard and the empty lamp bracket."""
    c = Canvas(140, 560, alpha=0.0)
    _poly(c, (120, 86, 58), [(62, 0), (78, 0), (82, 560), (58, 560)])
    _poly(c, (70, 50, 36), [(62, 0), (68, 0), (66, 560), (58, 560)])
    _poly(c, (120, 86, 58), [(0, 60), (140, 60), (140, 70), (0, 70)])  # the yard
    _poly(c, IRON, [(80, 150), (116, 150), (116, 155), (80, 155)])  # the bracket
    _poly(c, IRON, [(110, 150), (114, 150), (114, 168), (110, 168)])  # its hook
    # Where the lantern will hang below the hook: barely there, but it takes the mouse (and the lantern).
    c.over((20, 16, 12), polygon(140, 560, [(80, 146), (140, 146), (140, 236), (80, 236)]) * 0.012)
    for y in (200, 330, 460):
        _poly(c, IRON, [(58, y), (82, y), (82, y + 6), (58, y + 6)])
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


def _far_light(strength, size=14):
    c = Canvas(4 * size, 4 * size, alpha=0.0)
    m = 2 * size
    c.over((255, 220, 150), glow(c.w, c.h, m, m, m, 2.2).full(c.w, c.h) * strength)
    c.over((255, 250, 230), radial(c.w, c.h, m, m, size * 0.2, power=0.6) * strength)
    return c


def farlight0():
    """The far light between its flashes: barely there."""
    return _far_light(0.1)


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
    """The open hatch in the deck, the ladder's top in it."""
    c = Canvas(150, 96, alpha=0.0)
    _poly(c, WOOD_DARK, [(10, 10), (140, 10), (150, 96), (0, 96)])
    _poly(c, (16, 12, 12), [(20, 18), (130, 18), (138, 90), (12, 90)])
    for x in (46, 98):
        _poly(c, WOOD_LIGHT, [(x, 18), (x + 6, 18), (x + 8, 90), (x + 2, 90)])
    for y in (34, 56, 78):
        _poly(c, WOOD_LIGHT, [(48, y), (104, y), (104, y + 4), (48, y + 4)])
    _poly(c, WOOD, [(0, 0), (150, 0), (150, 12), (0, 12)])  # the raised lid
    c.rgb *= NIGHT
    c.add((255, 180, 100), radial(150, 96, 75, 90, 60, 30, power=1.4) * 0.35)  # the stove's glow below
    return c


def wheel():
    """The ship's wheel on its post."""
    c = Canvas(130, 170, alpha=0.0)
    _poly(c, WOOD_DARK, [(55, 70), (75, 70), (80, 170), (50, 170)])
    cx, cy, r = 65, 62, 48

    def draw(d, s):
        d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], outline=255, width=8 * s)
        for k in range(8):
            a = k * math.pi / 4
            d.line([(cx + math.cos(a) * 10) * s, (cy + math.sin(a) * 10) * s, (cx + math.cos(a) * (r + 12)) * s,
                    (cy + math.sin(a) * (r + 12)) * s], fill=255, width=6 * s)
        d.ellipse([(cx - 12) * s, (cy - 12) * s, (cx + 12) * s, (cy + 12) * s], fill=255)
    c.over(WOOD_LIGHT, shapes(130, 170, draw))
    c.rgb *= NIGHT
    return c


def logbook():
    """The boat's log lying open on a chest by the wheel (boat_closeups.py)."""
    from . import boat_closeups
    return boat_closeups.logbook()


def pipe():
    """The deckhouse's stovepipe and its cap."""
    c = Canvas(40, 96, alpha=0.0)
    _poly(c, IRON, [(12, 20), (28, 20), (28, 96), (12, 96)])
    _poly(c, (34, 32, 40), [(2, 8), (38, 8), (30, 22), (10, 22)])
    c.rgb *= 1.2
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


# --- the hold -----------------------------------------------------------------

def hold_back():
    rng = np.random.default_rng(73)
    c = Canvas(W, H)
    c.rgb = vgradient(W, H, [(0, (40, 28, 22)), (470, (70, 50, 36)), (471, (58, 40, 30)), (H, (30, 20, 16))])
    # The hull's planks and ribs.
    for y in range(20, 470, 34):
        _poly(c, WOOD_DARK, [(0, y), (W, y), (W, y + 3), (0, y + 3)], 0.7)
    for x in range(60, W, 150):
        _poly(c, (46, 32, 24), [(x, 0), (x + 26, 0), (x + 34, 470), (x - 8, 470)])
    for k in range(-8, 9):
        _poly(c, (40, 28, 22), [(512 + k * 70, 471), (514 + k * 70, 471), (514 + k * 150, H), (510 + k * 150, H)])
    n = noise2d(W, H, rng, cell=26, octaves=3)
    c.rgb *= (0.8 + 0.3 * n)[..., None]
    # The hatch overhead, open to the moonlit sky.
    _poly(c, (70, 80, 130), [(190, 0), (330, 0), (330, 40), (190, 40)])
    # Darker toward the far corners; warm near the stove.
    c.rgb *= (0.55 + 0.45 * radial(W, H, 540, 380, 700, 520, 0.8))[..., None]
    c.add((255, 150, 70), glow(W, H, 760, 440, 300, 2.4) * 0.35)
    return c


def beam():
    """Moonlight falling through the hatch onto the floor."""
    c = Canvas(W, H, alpha=0.0)
    m = polygon(W, H, [(190, 0), (330, 0), (520, 560), (300, 560)]).full(W, H)
    m = blur_f(m, 8) * (1 - np.clip(np.arange(H, dtype=np.float32) / 700, 0, 1))[:, None]
    c.over((170, 180, 230), m * 0.35)
    return c


def ladder():
    c = Canvas(150, 520, alpha=0.0)
    for x in (20, 118):
        _poly(c, WOOD_LIGHT, [(x, 0), (x + 12, 0), (x + 14, 520), (x + 2, 520)])
    for y in range(30, 520, 56):
        _poly(c, WOOD, [(24, y), (128, y), (128, y + 9), (24, y + 9)])
    c.add((170, 180, 230), polygon(150, 520, [(20, 0), (32, 0), (34, 300), (22, 300)]) * 0.25)
    return c


def stove():
    """An iron stove with its pipe going up through the deck."""
    c = Canvas(150, 330, alpha=0.0)
    _poly(c, IRON, [(60, 0), (84, 0), (84, 170), (60, 170)])
    _poly(c, (44, 42, 50), [(10, 160), (140, 160), (140, 310), (10, 310)])
    _poly(c, (30, 28, 34), [(4, 150), (146, 150), (146, 166), (4, 166)])
    _poly(c, (30, 28, 34), [(20, 310), (34, 310), (34, 330), (20, 330)])
    _poly(c, (30, 28, 34), [(116, 310), (130, 310), (130, 330), (116, 330)])
    _poly(c, (20, 16, 18), [(40, 200), (110, 200), (110, 270), (40, 270)])  # the door's opening
    return c


def _stove_fire(k):
    c = Canvas(70, 70, alpha=0.0)
    rng = np.random.default_rng(100 + k)
    c.over((255, 120, 40), radial(70, 70, 35, 44, 34, 30, power=0.8))
    for _ in range(5):
        x = rng.uniform(14, 56)
        h = rng.uniform(18, 40)
        c.over((255, 200, 90), polygon(70, 70, [(x - 6, 66), (x + 6, 66), (x + rng.uniform(-4, 4), 66 - h)]))
    return c


def fire1():
    return _stove_fire(0)


def fire2():
    return _stove_fire(1)


def fire3():
    return _stove_fire(2)


def cask():
    """An oil cask lying in its cradle, a tap at its end."""
    c = Canvas(170, 130, alpha=0.0)
    c.over((96, 62, 40), shapes(170, 130, lambda d, s: d.rounded_rectangle([10 * s, 10 * s, 150 * s, 100 * s],
                                                                          radius=40 * s, fill=255)))
    for x in (34, 80, 126):
        _poly(c, IRON, [(x, 12), (x + 6, 12), (x + 6, 98), (x, 98)])
    _poly(c, (120, 110, 90), [(150, 60), (168, 60), (168, 68), (150, 68)])  # the tap
    _poly(c, (120, 110, 90), [(160, 68), (166, 68), (166, 80), (160, 80)])
    _poly(c, WOOD_DARK, [(20, 100), (50, 100), (40, 130), (30, 130)])
    _poly(c, WOOD_DARK, [(110, 100), (140, 100), (130, 130), (120, 130)])
    c.add((255, 160, 80), polygon(170, 130, [(120, 14), (148, 30), (148, 80), (120, 96)]) * 0.2)
    props.plaque(c, "OIL", 56, 46, 50, 16, (214, 196, 150))
    return c


def cabin_door():
    """The door to the keeper's cabin, with a round window."""
    c = Canvas(120, 250, alpha=0.0)
    _poly(c, WOOD_DARK, [(0, 0), (120, 0), (120, 250), (0, 250)])
    _poly(c, (104, 70, 48), [(10, 10), (110, 10), (110, 250), (10, 250)])
    for y in (60, 150, 230):
        _poly(c, WOOD_DARK, [(10, y), (110, y), (110, y + 3), (10, y + 3)], 0.6)
    c.over((34, 30, 40), shapes(120, 250, lambda d, s: d.ellipse([36 * s, 24 * s, 84 * s, 72 * s], fill=255)))
    c.over((200, 170, 110), shapes(120, 250, lambda d, s: d.ellipse([40 * s, 28 * s, 80 * s, 68 * s], fill=255)))
    c.over((200, 180, 100), shapes(120, 250, lambda d, s: d.ellipse([90 * s, 130 * s, 102 * s, 142 * s], fill=255)))
    props.plaque(c, "CABIN", 20, 90, 80, 16, (214, 196, 150), 10)
    return c


def cabin_door_searched():
    c = cabin_door()
    c.rgb *= 0.85
    return c

