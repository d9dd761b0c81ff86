"""Below the keeper's boat's deck (data-src/scenes/hold.toml), looking forward: the planked bulkhead with the
door of the keeper's cabin, the hull's curved sides on their ribs, the deck beams overhead and the open hatch with
the moon's light falling through it, the worn floor. The stove burns against the bulkhead and lights the hold;
the oil cask lies in its cradle in the moonlight, the ladder goes up to the deck. Each function paints one
layer."""
import functools
import math

import numpy as np

from ..kit.blur_noise import blur_f, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, floor_shadow, relief, turned_y
from ..kit.shapes import glow, polygon, radial, radial_at
from ..kit.text import font, text_mask
from ..materials.metal import BRASS, IRON
from ..materials.wood import carve, grain

W, H = 1024, 768
VP = (520, 292)  # where the hold's lines meet, far forward
BULK = (128, 66, 944, 500)  # the bulkhead: x0, y0, x1, y1 (its foot on the floor)
HATCH = (28, 168)  # the hatch's opening in the deck, x0 and x1 (at the top of the picture)
STOVE_LIGHT = (676, 430)  # the fire's middle
MOON = (0.7, 0.74, 1.0)  # the moonlight's colour
LIGHT = (0.45, -0.89)  # the fire is low and to the right of most things, the hatch above: light from above
WOOD, WOOD_DARK = (104, 72, 48), (44, 30, 22)
DOOR = (800, 220, 920, 500)  # the cabin door in the bulkhead


def _lerp(a, b, t):
    return a + (b - a) * t


def _to_vp(x, y, t):
    """The point t of the way from (x, y) to the vanishing point."""
    return _lerp(x, VP[0], t), _lerp(y, VP[1], t)


@functools.lru_cache(maxsize=4)
def _grain(base, horizontal, seed):
    tex = grain(W, H, np.random.default_rng(seed), base, 0.26, horizontal=horizontal, cell=6)
    tex.setflags(write=False)
    return tex


def _bulkhead(c, rng):
    """Upright planks across the hold, worn pale at hand height, tarred dark at the floor, nailed to their
    battens."""
    x0, y0, x1, y1 = BULK
    wall = polygon(W, H, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    c.over(_grain(WOOD, False, 81), wall)
    x = float(x0)
    while x < x1:
        pw = rng.uniform(34, 52)
        c.multiply(rng.uniform(0.78, 1.1), polygon(W, H, [(x, y0), (x + pw, y0), (x + pw, y1), (x, y1)]))
        c.over(WOOD_DARK, polygon(W, H, [(x, y0), (x + 2, y0), (x + 2, y1), (x, y1)]) * 0.9)
        c.add((255, 220, 170), polygon(W, H, [(x + 2, y0), (x + 3, y0), (x + 3, y1), (x + 2, y1)]) * 0.08)
        for ny in (y0 + 40, 280, y1 - 40):
            c.over((24, 20, 18), radial_at(W, H, x + pw / 2, ny, 1.8, 1.8, 0.6))
        if rng.uniform() < 0.4:  # a knot
            kx, ky = x + rng.uniform(8, pw - 8), rng.uniform(y0 + 40, y1 - 60)
            c.over((48, 32, 22), radial_at(W, H, kx, ky, 4, 7, 0.8) * 0.8)
        x += pw
    # Rubbed pale where hands and shoulders pass, dark and damp along the floor.
    wear = np.clip(noise2d(W, H, rng, cell=30, octaves=3) * 1.8 - 0.7, 0, 1) * radial(W, H, 520, 330, 420, 90, 1.2)
    c.add((120, 96, 70), wear * 0.25 * wall.full(W, H))
    damp = np.clip((np.arange(H, dtype=np.float32) - (y1 - 60)) / 60, 0, 1)[:, None] * wall.full(W, H)
    c.multiply(0.55, damp)
    # The battens across, under the deck beams and at the floor.
    for by in (y0, y1 - 14):
        batten = polygon(W, H, [(x0, by), (x1, by), (x1, by + 14), (x0, by + 14)])
        c.over(_grain((86, 60, 40), True, 82), batten)
        relief(c, batten, 2, 0.5, LIGHT)


def _hull_side(c, rng, left):
    """The hull's side between the bulkhead and the viewer: planks running forward along the curve of the
    hull, the ribs standing across them."""
    x0, y0, x1, y1 = BULK
    if left:
        pts = [(0, 0), (x0, y0), (x0, y1), (0, H)]
        edge_x, far_x = 0, x0
    else:
        pts = [(x1, y0), (W, 0), (W, H), (x1, y1)]
        edge_x, far_x = W, x1
    side = polygon(W, H, pts)
    c.over(_grain((92, 64, 44), True, 83 + left), side)
    # The planks' seams run forward to the vanishing point; the hull bellies out at the waterline.
    for k in range(1, 14):
        t = k / 14
        ye = t * H
        yf = y0 + (y1 - y0) * t
        bulge = math.sin(t * math.pi) * 18 * (1 if left else -1)
        pts_seam = [(edge_x + bulge * (1 - u), _lerp(ye, yf, u)) for u in np.linspace(0, 1, 8)]
        pts_seam = [(_lerp(edge_x, far_x, u) + bulge * (1 - u), y) for u, (_, y) in zip(np.linspace(0, 1, 8),
                                                                                       pts_seam)]
        c.over(WOOD_DARK, Pen(c).line(pts_seam, 1.6) * side * np.float32(0.8))
    # Ribs: curved frames standing across the planks, nearer ones thicker.
    for k, t in enumerate((0.12, 0.42, 0.7)):
        xr = _lerp(edge_x, far_x, t)
        top = _lerp(0, y0, t)
        bottom = _lerp(H, y1, t)
        thick = 30 * (1 - t) + 8
        curve = [(xr + (1 if left else -1) * math.sin(u * math.pi) * 10 * (1 - t), _lerp(top, bottom, u))
                 for u in np.linspace(0, 1, 12)]
        rib = Pen(c).line(curve, thick)
        cast_shadow(c, rib, 6 if left else -6, 0, 5, 0.5)
        c.over(_grain((80, 54, 36), False, 84 + k), rib)
        relief(c, rib, thick * 0.2, 0.55, (0.6 if left else -0.6, -0.8))
    c.multiply(0.85, side)


def _deckhead(c, rng):
    """Overhead: the deck's planks seen from below, the beams across them and the open hatch."""
    x0, y0, x1, _ = BULK
    ceil = polygon(W, H, [(0, 0), (W, 0), (x1, y0), (x0, y0)])
    c.over(_grain((76, 54, 38), True, 85), ceil)
    for k in range(-10, 11):
        xb = VP[0] + k * 90
        c.over(WOOD_DARK, Pen(c).line([(xb, 0), _to_vp(xb, 0, y0 / VP[1])], 1.5) * ceil * np.float32(0.8))
    for y in (6, 34, 54):
        beam = polygon(W, H, [(0, y - 6), (W, y - 6), (W, y + 8), (0, y + 8)]) * ceil
        c.over(_grain((70, 48, 32), True, 86), beam)
        relief(c, beam, 3, 0.6, LIGHT)
    # The hatch: the night sky through it, its coaming round it.
    hx0, hx1 = HATCH
    sky = np.empty((H, W, 3), np.float32)
    sky[:] = np.array((44, 54, 104), np.float32) / 255
    sky *= np.linspace(1.2, 0.8, H, dtype=np.float32)[:, None, None]
    c.over(sky, polygon(W, H, [(hx0, 0), (hx1, 0), (hx1, 40), (hx0, 40)]))
    for sx, sy in ((52, 12), (100, 26), (138, 8), (78, 33), (156, 30)):
        c.add((230, 236, 255), radial_at(W, H, sx, sy, 1.6, 1.6, 0.8) * 0.9)
    for pts in ([(hx0 - 10, 0), (hx0, 0), (hx0, 46), (hx0 - 10, 48)], [(hx1, 0), (hx1 + 10, 0), (hx1 + 10, 48),
                                                                       (hx1, 46)],
                [(hx0 - 10, 40), (hx1 + 10, 40), (hx1 + 10, 50), (hx0 - 10, 50)]):
        m = polygon(W, H, pts)
        c.over(_grain((110, 80, 54), True, 87), m)
        relief(c, m, 2, 0.6, LIGHT)
    c.multiply(0.6, ceil)


def _floor(c, rng):
    """The floor boards running forward, scuffed and oil-stained, lighter where feet go."""
    x0, _, x1, y1 = BULK
    floor = polygon(W, H, [(x0, y1), (x1, y1), (W, H), (0, H)])
    c.over(_grain((100, 72, 50), False, 88), floor)
    for k in range(-12, 13):
        xb = VP[0] + k * 70
        xf = _lerp(xb, VP[0], (y1 - H) / (VP[1] - H))
        c.over(WOOD_DARK, Pen(c).line([(xb, H), (xf, y1)], 1.8) * floor * np.float32(0.9))
    y, step = float(y1), 12.0
    while y < H:  # where boards butt end to end
        for e in rng.uniform(0, W, 2):
            c.over(WOOD_DARK, polygon(W, H, [(e - 1, y), (e + 1, y), (e + 1, y + step * 0.8), (e - 1, y + step * 0.8)])
                   * floor * 0.35)
        y += step
        step *= 1.3
    worn = radial(W, H, 420, 640, 260, 110, 1.2) + radial(W, H, 110, 600, 90, 50, 1.2)
    c.add((140, 110, 80), np.clip(worn, 0, 1) * 0.18 * floor.full(W, H))
    stain = radial(W, H, 480, 596, 90, 22, 1.0) * (0.6 + 0.4 * noise2d(W, H, rng, cell=12, octaves=2))
    c.multiply(0.55, np.clip(stain * 1.5, 0, 1))  # oil dripped from the cask's tap
    c.rgb[y1:y1 + 30] *= np.linspace(0.5, 1, 30, dtype=np.float32)[:, None, None]


def _oilskins(c):
    """The keeper's oilskin coat and sou'wester on their pegs on the bulkhead."""
    pen = Pen(c)
    for px in (404, 450):
        pen.fill((60, 44, 32), pen.rounded(px - 4, 150, px + 4, 162, 2), 1.5)
    coat = pen.poly([(384, 156), (424, 156), (440, 200), (446, 330), (380, 334), (370, 250)])
    cast_shadow(c, coat, 8, 8, 6, 0.55)
    c.over((196, 150, 40), coat)
    relief(c, coat, 6, 0.55, LIGHT, gloss=0.25)
    for fx in (392, 410, 428):
        c.multiply(0.8, pen.line([(fx, 180), (fx + 2, 326)], 3))
    hat = pen.poly([(430, 168), (470, 168), (480, 180), (420, 180)])
    crown = pen.ellipse(434, 146, 466, 176)
    for m in (crown, hat):
        cast_shadow(c, m, 8, 8, 5, 0.5)
        c.over((206, 160, 44), m)
        relief(c, m, 3, 0.55, LIGHT, gloss=0.3)


def _shelf(c):
    """A shelf beside the stove: a coffee pot, tins, a tin mug."""
    pen = Pen(c)
    board = pen.poly([(470, 196), (588, 196), (588, 206), (470, 206)])
    cast_shadow(c, board, 4, 8, 4, 0.6)
    c.over(_grain((110, 78, 50), True, 89), board)
    relief(c, board, 2, 0.55, LIGHT)
    for bx in (480, 574):
        c.over((40, 30, 24), pen.poly([(bx, 206), (bx + 6, 206), (bx + 6, 226), (bx, 218)]))
    things = [((484, 160, 512, 196), (120, 124, 136)), ((518, 172, 538, 196), (150, 60, 40)),
              ((542, 176, 558, 196), (90, 110, 80)), ((562, 180, 580, 196), (170, 170, 176))]
    for (a, b, d, e), col in things:
        m = pen.rounded(a, b, d, e, 3)
        cast_shadow(c, m, 4, 6, 3, 0.5)
        pen.turned(col, m, a, d, gloss=0.35)
    pen.fill((120, 124, 136), pen.poly([(512, 168), (522, 160), (524, 164), (512, 176)]), 1)  # the pot's spout
    pen.fill((40, 40, 44), pen.arc(474, 164, 490, 188, 90, 270, 2.5))  # and its handle


def _lantern_hook(c):
    """The empty hook on the beam where the keeper's lantern hangs when it is aboard."""
    pen = Pen(c)
    c.over(IRON, pen.line([(560, 58), (560, 80)], 2))
    c.over(IRON, pen.arc(553, 74, 567, 90, 0, 200, 2.2))


def _lifebuoy(c, cx, cy, r):
    """The boat's lifebuoy on its hook on the bulkhead: cork rings in cream and red quarters, a line round it."""
    pen = Pen(c)
    ring = pen.ellipse(cx - r, cy - r, cx + r, cy + r, width=r * 0.42)
    cast_shadow(c, ring, 8, 10, 6, 0.55)
    c.over((226, 214, 190), ring)
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    quarter = (((np.arctan2(yy - cy, xx - cx) + math.pi / 4) % math.pi) < math.pi / 2).astype(np.float32)
    c.over((176, 44, 34), ring * M(quarter, 0, 0))
    relief(c, ring, r * 0.18, 0.65, LIGHT, gloss=0.2)
    for a in (0.4, 2.0, 3.5, 5.1):
        px, py = cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8
        qx, qy = cx + math.cos(a + 0.9) * r * 0.8, cy + math.sin(a + 0.9) * r * 0.8
        c.over((200, 184, 140), pen.line([(px, py), ((px + qx) / 2 + (px + qx - 2 * cx) * 0.12,
                                                     (py + qy) / 2 + (py + qy - 2 * cy) * 0.12), (qx, qy)], 2.2))
    c.over(IRON, pen.line([(cx, cy - r - 6), (cx, cy - r + 2)], 2.5))


def _sea_chest(c, rng):
    """The keeper's sea chest on the floor right of the cabin's door: a plank box with rope beckets and iron
    corners. It stands well away from the ladder, whose exit takes every click near it."""
    pen = Pen(c)
    x0, y0, x1, y1 = 838, 546, 986, 632
    floor_shadow(c, (x0 + x1) / 2, y1, 84, 12, 0.6)
    box = pen.poly([(x0, y0 + 12), (x1, y0 + 12), (x1, y1), (x0, y1)])
    c.over(_grain((90, 62, 40), True, 90), box)
    for k in (1, 2):
        y = y0 + 12 + (y1 - y0 - 12) * k / 3
        c.over(WOOD_DARK, pen.poly([(x0, y - 1), (x1, y - 1), (x1, y + 0.5), (x0, y + 0.5)]) * np.float32(0.8))
    relief(c, box, 3, 0.55, LIGHT)
    lid = pen.poly([(x0 - 4, y0), (x1 + 4, y0), (x1 + 4, y0 + 14), (x0 - 4, y0 + 14)])
    c.over(_grain((104, 72, 46), True, 91), lid)
    relief(c, lid, 2, 0.6, LIGHT, gloss=0.1)
    for x in (x0, x1 - 8):
        pen.fill(IRON, pen.poly([(x, y0), (x + 8, y0), (x + 8, y1), (x, y1)]), 1.5, gloss=0.25)
    for x in (x0 - 8, x1 + 2):
        c.over((170, 150, 110), pen.arc(x, y0 + 24, x + 8, y0 + 44, 90, 270, 2.5) if x < x0 else
               pen.arc(x - 2, y0 + 24, x + 6, y0 + 44, 270, 90, 2.5))


def _light(c):
    """The stove's warm light, the moon's cool light from the hatch, the corners dark."""
    sx, sy = STOVE_LIGHT
    c.rgb *= (0.34 + 0.9 * np.clip(radial(W, H, sx, sy + 40, 560, 420, 1.2) +
                                    0.45 * radial(W, H, 360, 420, 300, 420, 1.3), 0, 1))[..., None]
    c.add((255, 150, 70), glow(W, H, sx, sy, 380, 2.2) * 0.32)
    c.add((255, 190, 110), radial_at(W, H, sx, 560, 260, 70, 1.3) * 0.25)  # the glow on the floor before it
    c.rgb = np.clip(c.rgb, 0, 1)


def hold_back():
    rng = np.random.default_rng(73)
    c = Canvas(W, H)
    _bulkhead(c, rng)
    _hull_side(c, rng, True)
    _hull_side(c, rng, False)
    _deckhead(c, rng)
    _floor(c, rng)
    _oilskins(c)
    _shelf(c)
    _lantern_hook(c)
    _lifebuoy(c, 268, 236, 46)
    _sea_chest(c, rng)
    # Shadows on the floor under the stove, the cask and the ladder's feet.
    floor_shadow(c, 676, 532, 110, 18, 0.6)
    floor_shadow(c, 462, 574, 110, 16, 0.55)
    for fx in (51, 165):
        floor_shadow(c, fx, 560, 22, 6, 0.5)
    _light(c)
    # The moon through the hatch on the hull's side below it.
    c.add((150, 160, 220), radial(W, H, 90, 180, 220, 300, 1.4) * 0.12)
    c.rgb *= (1 - 0.35 * (1 - radial(W, H, W * 0.55, H * 0.5, W * 0.8, H * 0.8, 0.7)))[..., None]
    c.rgb += rng.uniform(-0.5, 0.5, c.rgb.shape).astype(np.float32) / 255
    return c


def beam():
    """Moonlight falling through the hatch onto the floor, dust hanging in it."""
    c = Canvas(W, H, alpha=0.0)
    m = polygon(W, H, [(HATCH[0], 0), (HATCH[1], 0), (420, 560), (200, 560)]).full(W, H)
    m = blur_f(m, 8) * (1 - np.clip(np.arange(H, dtype=np.float32) / 700, 0, 1))[:, None]
    c.over((170, 180, 230), m * 0.3)
    pool = radial(W, H, 320, 575, 130, 34, 1.2)
    c.over((190, 200, 240), pool * 0.22)
    return c


def ladder():
    """The ladder up through the hatch: two worn stringers and flat treads, moonlit from above, the stove's
    warmth on their right faces."""
    w, h = 150, 520
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    rng = np.random.default_rng(91)
    tex = grain(w, h, rng, (126, 92, 60), 0.28, horizontal=False, cell=5)
    treads = []
    for y in range(34, h - 20, 54):
        t = pen.poly([(22, y), (128, y), (130, y + 12), (20, y + 12)])
        treads.append((t, y))
    for t, y in treads:
        cast_shadow(c, t, 3, 8, 3, 0.6)
        c.over(grain(w, h, rng, (118, 86, 56), 0.25, horizontal=True, cell=5), t)
        relief(c, t, 2, 0.6, LIGHT)
        c.add((220, 230, 255), pen.poly([(22, y), (128, y), (128, y + 2), (22, y + 2)]) * np.float32(0.25))
        c.multiply(0.85, M(blur_f(pen.poly([(44, y + 3), (96, y + 3), (92, y + 9), (48, y + 9)]).full(w, h), 3), 0, 0)
                   * t)  # worn hollow in the middle
    for x in (12, 124):
        rail = pen.poly([(x, 0), (x + 16, 0), (x + 18, h), (x + 2, h)])
        cast_shadow(c, rail, 4, 6, 3, 0.5)
        c.over(tex, rail)
        relief(c, rail, 3, 0.6, LIGHT)
    for x in (12, 124):  # iron brackets at the coaming
        pen.fill(IRON, pen.rounded(x - 2, 2, x + 20, 12, 2), 1.5, gloss=0.3)
    yy = np.arange(h, dtype=np.float32)[:, None]
    c.rgb *= (0.6 + 0.5 * np.clip(1 - yy / h, 0, 1))[..., None]
    xx = np.arange(w, dtype=np.float32)[None, :]
    moon = np.clip(1 - xx / 40, 0, 1) * np.clip(1 - yy / 360, 0, 1)  # the hatch's light down the left stringer
    c.add((170, 180, 230), moon * c.a * 0.3)
    warm = np.clip((xx - 100) / 40, 0, 1) * np.clip((yy - 160) / 200, 0, 1)  # the stove's on the right one
    c.add((255, 160, 80), warm * c.a * 0.16)
    return c


# The stove: its picture and the fire's place in it (the fire's layers lie at (640, 400), 70 x 70).
STOVE_AT = (600, 60)
STOVE_W, STOVE_H = 152, 474
FIRE_AT = (640, 400)


def stove():
    """A small cast-iron ship's stove on its legs, its fiddle rail round the top, a kettle on it, the firebox
    door swung open on the fire, the pipe going up through the deck; the fire's glow on its iron."""
    w, h = STOVE_W, STOVE_H
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    fx, fy = FIRE_AT[0] - STOVE_AT[0], FIRE_AT[1] - STOVE_AT[1]  # the fire box's opening, 70 x 70
    pipe = pen.poly([(64, 0), (86, 0), (86, 300), (64, 300)])
    cast_shadow(c, pipe, 8, 6, 5, 0.5)
    pen.turned((60, 58, 64), pipe, 64, 86, gloss=0.3)
    for y in (8, 120, 230):  # the pipe's collars, and the deck plate it passes through at the top
        pen.turned((74, 72, 80), pen.poly([(60, y), (90, y), (90, y + 8), (60, y + 8)]), 60, 90, gloss=0.35)
    body = pen.rounded(10, fy - 50, w - 10, fy + 86, 6)
    cast_shadow(c, body, 10, 6, 7, 0.6)
    c.over((46, 44, 50), body)
    relief(c, body, 4, 0.55, LIGHT, gloss=0.2)
    top = pen.rounded(2, fy - 66, w - 2, fy - 48, 4)
    pen.fill((56, 54, 60), top, 3, gloss=0.3)
    for x in (6, w - 10):  # the fiddle rail
        pen.fill(BRASS, pen.rounded(x, fy - 86, x + 4, fy - 62, 1.5), 1, gloss=0.4)
    pen.fill(BRASS, pen.rounded(6, fy - 88, w - 6, fy - 84, 1.5), 1, gloss=0.4)
    # The kettle on the hob.
    kettle = pen.ellipse(96, fy - 100, 140, fy - 60)
    cast_shadow(c, kettle, 5, 4, 3, 0.5)
    pen.turned((150, 120, 80), kettle * pen.poly([(90, fy - 100), (150, fy - 100), (150, fy - 66), (90, fy - 66)]),
               96, 140, gloss=0.45)
    pen.fill((60, 50, 40), pen.arc(100, fy - 116, 136, fy - 84, 180, 360, 3))
    pen.fill((150, 120, 80), pen.poly([(96, fy - 82), (84, fy - 94), (86, fy - 97), (98, fy - 88)]), 1)
    # The fire box's opening, its door swung open to the left on its hinges, the ash door below.
    c.over((18, 12, 10), pen.rounded(fx - 4, fy - 4, fx + 74, fy + 74, 5))
    door = pen.poly([(fx - 4, fy - 2), (fx - 30, fy + 6), (fx - 30, fy + 66), (fx - 4, fy + 72)])
    pen.fill((52, 50, 56), door, 2, gloss=0.3)
    for y in (fy + 14, fy + 56):
        pen.fill((80, 78, 86), pen.rounded(fx - 8, y, fx + 2, y + 6, 2), 1)
    ash = pen.rounded(30, fy + 78, w - 30, fy + 84, 2)
    pen.fill((30, 28, 32), ash)
    for x in (16, w - 28):  # legs
        leg = pen.poly([(x, fy + 86), (x + 12, fy + 86), (x + 14, h), (x - 2, h)])
        pen.fill((40, 38, 44), leg, 2, gloss=0.2)
    # Embossed scroll on the body's face, and the glow of the fire on the iron round the opening.
    for k in range(2):
        pen.fill((56, 54, 62), pen.arc(14 + k * 98, fy - 40, 40 + k * 98, fy - 16, 180, 360, 2), 1)
    c.add((255, 130, 50), glow(w, h, fx + 35, fy + 40, 90, 1.8).full(w, h) * c.a * 0.55)
    return c


def _stove_fire(k):
    """Flames in the fire box: a bed of embers and tongues of fire, each cel a little different."""
    c = Canvas(70, 70, alpha=0.0)
    rng = np.random.default_rng(100 + k)
    c.over((120, 30, 10), radial(70, 70, 35, 62, 36, 14, 0.6))
    for _ in range(9):  # embers
        ex, ey = rng.uniform(8, 62), rng.uniform(56, 66)
        c.over((255, 140, 40), radial_at(70, 70, ex, ey, rng.uniform(3, 6), 2.5, 0.8))
    c.add((255, 120, 40), radial(70, 70, 35, 44, 34, 30, power=0.9) * 0.8)
    for _ in range(6):
        x = rng.uniform(12, 58)
        hgt = rng.uniform(22, 46)
        sway = rng.uniform(-6, 6)
        c.over((255, 150, 50), polygon(70, 70, [(x - 7, 64), (x + 7, 64), (x + 3 + sway * 0.5, 64 - hgt * 0.6),
                                                (x + sway, 64 - hgt), (x - 3 + sway * 0.5, 64 - hgt * 0.6)]))
        c.over((255, 226, 130), polygon(70, 70, [(x - 3, 64), (x + 3, 64), (x + sway * 0.6, 64 - hgt * 0.6)]))
    return c


def fire1():
    return _stove_fire(0)


def fire2():
    return _stove_fire(1)


def fire3():
    return _stove_fire(2)


def cask():
    """The oil cask lying on its side in a wooden cradle: bellied staves, iron hoops, its head toward the light
    with a brass tap and a drip of oil, OIL branded into the staves."""
    w, h = 190, 140
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    rng = np.random.default_rng(93)
    cx0, cx1, cy, r = 14, 150, 58, 48  # the cask's length along x, its middle's height and its belly's radius
    pts = []
    for t in np.linspace(0, 1, 30):
        x = cx0 + (cx1 - cx0) * t
        bulge = r * (0.84 + 0.16 * math.sin(t * math.pi))
        pts.append((x, cy - bulge))
    pts += [(x, 2 * cy - y) for x, y in pts[::-1]]
    body = pen.poly(pts)
    for x0, x1 in ((24, 44), (120, 140)):  # the cradle's chocks
        chock = pen.poly([(x0 - 6, h - 6), (x1 + 6, h - 6), (x1 + 2, cy + 30), (x0 - 2, cy + 30)])
        cast_shadow(c, chock, 4, 4, 3, 0.55)
        c.over(grain(w, h, rng, (96, 66, 44), 0.25, horizontal=True, cell=4), chock)
        relief(c, chock, 2, 0.55, LIGHT)
    cast_shadow(c, body, 6, 8, 6, 0.6)
    staves = turned_y(w, h, cy - r, cy + r, (128, 88, 54), gloss=0.2, light_y=-0.6, floor=0.3)
    staves *= grain(w, h, rng, (255, 255, 255), 0.2, horizontal=True, cell=4)
    c.over(staves, body)
    # The staves' seams, curving with the belly.
    for k in range(-3, 4):
        v = k / 3.6
        seam = [(x, cy + v * r * (0.84 + 0.16 * math.sin((x - cx0) / (cx1 - cx0) * math.pi))) for x in
                np.linspace(cx0 + 2, cx1 - 2, 20)]
        c.over((40, 26, 18), pen.line(seam, 1.3) * body * np.float32(0.8))
    # OIL branded on the staves: letters burnt dark into the wood, their edges scorched, worn where the cask
    # was rolled, bending round its belly.
    m, _ = text_mask("OIL", font("DejaVuSerif-Bold.ttf", 26), pad=3)
    rows = np.arange(m.shape[0], dtype=np.float32)[:, None] - m.shape[0] / 2
    bend = np.abs(np.arange(m.shape[1], dtype=np.float32) - m.shape[1] / 2)[None, :] / m.shape[1]
    m = np.clip(m * (1 - 0.5 * (np.abs(rows) / (m.shape[0] / 2)) ** 3 * (0.5 + bend)), 0, 1)
    worn = np.clip(noise2d(m.shape[1], m.shape[0], rng, cell=3, octaves=2) * 1.8 - 0.2, 0.35, 1)
    mx, my = int((cx0 + cx1) / 2 - m.shape[1] / 2 - 4), int(cy - m.shape[0] / 2)
    burn = M(np.clip(blur_f(m, 1.4) * 1.4, 0, 1), mx, my)
    c.over((52, 30, 18), burn * 0.5 * body)
    c.over((30, 16, 10), M(m * worn, mx, my) * 0.85 * body)
    for hx in (cx0 + 12, (cx0 + cx1) / 2 - 34, (cx0 + cx1) / 2 + 30, cx1 - 12):  # hoops
        t = (hx - cx0) / (cx1 - cx0)
        bulge = r * (0.84 + 0.16 * math.sin(t * math.pi))
        hoop = pen.poly([(hx - 4, cy - bulge - 1), (hx + 4, cy - bulge - 1), (hx + 4, cy + bulge + 1),
                         (hx - 4, cy + bulge + 1)])
        c.over(turned_y(w, h, cy - bulge, cy + bulge, (70, 66, 72), gloss=0.45, light_y=-0.6, floor=0.25), hoop)
        for ry in (cy - bulge * 0.6, cy + bulge * 0.6):
            c.over((30, 28, 30), radial_at(w, h, hx, ry, 1.4, 1.4, 0.6))
    # The head at the right end, seen a little from the side, its tap and a drip.
    head = pen.ellipse(cx1 - 14, cy - r * 0.84, cx1 + 14, cy + r * 0.84)
    c.over(grain(w, h, rng, (110, 78, 50), 0.3, horizontal=False, cell=4), head)
    relief(c, head, 4, 0.5, LIGHT)
    pen.fill((70, 66, 72), pen.ellipse(cx1 - 14, cy - r * 0.84, cx1 + 14, cy + r * 0.84, width=4), 1.5, gloss=0.4)
    pen.fill(BRASS, pen.rounded(cx1 + 6, cy + 8, cx1 + 30, cy + 16, 3), 1.5, gloss=0.5)
    pen.fill(BRASS, pen.rounded(cx1 + 22, cy + 12, cx1 + 30, cy + 28, 2), 1.5, gloss=0.5)
    pen.fill(BRASS, pen.rounded(cx1 + 18, cy + 2, cx1 + 26, cy + 10, 2), 1.5, gloss=0.5)  # the key
    pen.fill((150, 100, 20), pen.ellipse(cx1 + 24, cy + 30, cx1 + 28, cy + 36), 1, gloss=0.6)  # the drip
    # The moon from the hatch on its top, the stove's warmth on its right.
    c.add((190, 200, 240), pen.poly([(cx0, cy - r), (cx1, cy - r), (cx1, cy - r + 14), (cx0, cy - r + 14)]) * body
          * np.float32(0.18))
    c.add((255, 150, 70), radial(w, h, w, cy, 90, 80, 1.4) * 0.25 * c.a)
    return c


def _cabin_door(ajar):
    """The door of the keeper's cabin in the bulkhead: upright boards on a Z of braces, a porthole, a ring
    handle, iron strap hinges, and its name carved into the top rail and picked out in paint."""
    x0, y0, x1, y1 = DOOR
    w, h = x1 - x0 + 16, y1 - y0 + 6
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    rng = np.random.default_rng(95)
    frame = pen.poly([(0, 0), (w, 0), (w, h), (0, h)])
    cast_shadow(c, frame, 6, 6, 5, 0.5)
    c.over(grain(w, h, rng, (88, 60, 40), 0.28, horizontal=False, cell=5), frame)
    relief(c, frame, 3, 0.55, LIGHT)
    dx0, dy0, dx1, dy1 = 8, 8, w - 8, h - 4
    if ajar:
        c.over((20, 14, 12), pen.poly([(dx0, dy0), (dx1, dy0), (dx1, dy1), (dx0, dy1)]))
        c.add((255, 170, 90), pen.poly([(dx1 - 20, dy0), (dx1, dy0), (dx1, dy1), (dx1 - 20, dy1)]) * np.float32(0.12))
        leaf_x1 = dx1 - 20
    else:
        leaf_x1 = dx1
    leaf = pen.poly([(dx0, dy0), (leaf_x1, dy0), (leaf_x1, dy1), (dx0, dy1)])
    c.over(grain(w, h, rng, (118, 82, 54), 0.26, horizontal=False, cell=5), leaf)
    lw = leaf_x1 - dx0
    for k in range(1, 4):
        bx = dx0 + lw * k / 4
        c.over((40, 26, 18), pen.poly([(bx - 0.8, dy0), (bx + 0.8, dy0), (bx + 0.8, dy1), (bx - 0.8, dy1)]) * leaf)
    relief(c, leaf, 3, 0.5, LIGHT)
    # The top rail, a board of the door like its braces, with the name carved in it and its old paint.
    rail = pen.poly([(dx0 + 4, dy0 + 8), (leaf_x1 - 4, dy0 + 8), (leaf_x1 - 4, dy0 + 34), (dx0 + 4, dy0 + 34)])
    cast_shadow(c, rail, 3, 4, 2, 0.5)
    c.over(grain(w, h, rng, (110, 76, 50), 0.24, horizontal=True, cell=5), rail)
    relief(c, rail, 2, 0.6, LIGHT)
    carve(c, "CABIN", 15, dx0 + lw / 2, dy0 + 21, (200, 186, 150))
    # Braces in a Z, strap hinges, the porthole and the ring.
    for pts in ([(dx0 + 4, dy0 + 60), (leaf_x1 - 4, dy0 + 60), (leaf_x1 - 4, dy0 + 74), (dx0 + 4, dy0 + 74)],
                [(dx0 + 4, dy1 - 50), (leaf_x1 - 4, dy1 - 50), (leaf_x1 - 4, dy1 - 36), (dx0 + 4, dy1 - 36)],
                [(dx0 + 6, dy1 - 50), (dx0 + 20, dy1 - 50), (leaf_x1 - 6, dy0 + 74), (leaf_x1 - 20, dy0 + 74)]):
        brace = pen.poly(pts)
        cast_shadow(c, brace, 3, 4, 2, 0.5)
        c.over(grain(w, h, rng, (110, 76, 50), 0.24, horizontal=True, cell=5), brace)
        relief(c, brace, 2, 0.6, LIGHT)
    for y in (dy0 + 64, dy1 - 46):
        strap = pen.poly([(dx0, y), (dx0 + 50, y + 1), (dx0 + 52, y + 4), (dx0 + 50, y + 7), (dx0, y + 8)])
        pen.fill(IRON, strap, 1.5, gloss=0.3)
    px, py = dx0 + lw / 2, dy0 + 118
    pen.fill(BRASS, pen.ellipse(px - 22, py - 22, px + 22, py + 22), 3, gloss=0.45)
    c.over((30, 26, 30), pen.ellipse(px - 16, py - 16, px + 16, py + 16))
    c.add((255, 170, 90), radial_at(w, h, px + 4, py + 4, 14, 14, 1.2) * 0.35)  # a lamp left burning within
    c.add((230, 230, 255), pen.poly([(px - 10, py + 8), (px - 2, py - 12), (px + 2, py - 12), (px - 6, py + 8)])
          * np.float32(0.25))
    rx, ry = leaf_x1 - 20, dy0 + 170
    pen.fill(IRON, pen.ellipse(rx - 5, ry - 5, rx + 5, ry + 5), 1)
    pen.fill(IRON, pen.ellipse(rx - 9, ry - 2, rx + 9, ry + 18, width=3), 1, gloss=0.35)
    # The stove's warm light from the left, the top in shadow.
    c.rgb *= (0.7 + 0.35 * np.clip(1 - np.arange(w, dtype=np.float32) / w, 0, 1))[None, :, None]
    return c


def cabin_door():
    return _cabin_door(False)


def cabin_door_searched():
    """The door left ajar once the cabin has been searched."""
    return _cabin_door(True)
