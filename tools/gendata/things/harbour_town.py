"""The harbour town at dusk: its houses and church on the hill, the quay with its lamp
posts, crates and bollards, the moored boats, the gulls; painted whole (paint) as the picture behind the
harbour scene, the title, the menus, the loading screen and the movies. Also the town far astern at night, its
lights low on the horizon."""
import math

import numpy as np

from ..kit.blur_noise import noise2d
from ..kit.canvas import Canvas
from ..kit.shapes import glow, polygon, radial, radial_at, shapes
from ..materials.sea_sky import H, W, far_land, reflect_light, sea, sky

HOUSE_COLOURS = [(196, 150, 98), (170, 92, 70), (120, 136, 130), (214, 190, 150), (150, 110, 130),
                 (186, 120, 80), (104, 120, 150), (200, 170, 120)]


def house(c, x, base, w, h, roof_h, colour, rng, lit_windows, shade=1.0, window_lights=None):
    """One house standing on base (its bottom edge), with a gable roof."""
    dusk = np.array([0.52, 0.44, 0.62]) * shade
    body = tuple(float(v) for v in np.array(colour) * dusk)
    c.over(body, polygon(W, H, [(x, base), (x + w, base), (x + w, base - h), (x, base - h)]))
    # The sunset side catches light.
    c.add((255, 140, 90), polygon(W, H, [(x + w - 3, base), (x + w, base), (x + w, base - h),
                                         (x + w - 3, base - h)]) * 0.22 * shade)
    roof = (96 * shade * 0.55, 52 * shade * 0.55, 58 * shade * 0.55)
    c.over(roof, polygon(W, H, [(x - 4, base - h + 1), (x + w + 4, base - h + 1), (x + w / 2, base - h - roof_h)]))
    c.add((255, 150, 100), polygon(W, H, [(x + w / 2, base - h - roof_h), (x + w + 4, base - h + 1),
                                          (x + w + 1, base - h + 1)]) * 0.25 * shade)
    if rng.uniform() < 0.6:
        cx = x + w * rng.uniform(0.2, 0.75)
        c.over(roof, polygon(W, H, [(cx, base - h - roof_h * 0.45), (cx + 6, base - h - roof_h * 0.45),
                                    (cx + 6, base - h - roof_h * 0.95), (cx, base - h - roof_h * 0.95)]))
    # Windows in rows.
    rows = max(1, int((h - 10) // 22))
    cols = max(1, int((w - 6) // 18))
    ww, wh = 7 + w / 60, 10 + h / 50
    for r in range(rows):
        for k in range(cols):
            wx = x + (k + 0.5) * w / cols - ww / 2
            wy = base - h + 8 + r * (h - 8) / rows
            lit = rng.uniform() < lit_windows
            m = polygon(W, H, [(wx, wy), (wx + ww, wy), (wx + ww, wy + wh), (wx, wy + wh)])
            if lit:
                warm = (255, 196 + rng.uniform(-20, 20), 110)
                c.over(warm, m)
                c.add((255, 170, 80), glow(W, H, wx + ww / 2, wy + wh / 2, 22, 2.4) * 0.5 * shade)
                if window_lights is not None:
                    window_lights.append((wx + ww / 2, wy + wh / 2))
            else:
                c.over((28, 30, 58), m)
    # A door on the ground floor.
    dx = x + w * rng.uniform(0.25, 0.6)
    c.over((40, 26, 30), polygon(W, H, [(dx, base), (dx + 9, base), (dx + 9, base - 16), (dx, base - 16)]))


def town(c, rng, window_lights):
    # The hill the town stands on.
    def hill_y(x):
        return 250 + (max(x, 0) / 600) ** 1.7 * 250 + 6 * math.sin(x / 40)
    hill = [(0, 250)]
    for x in range(0, 600, 8):
        hill.append((x, hill_y(x)))
    hill += [(600, 620), (0, 620)]
    c.over((44, 34, 62), polygon(W, H, hill))
    # Rows of houses from the top of the hill down to the water, back to front.
    rows = [(300, 0.62, 0, 330, 0.55), (360, 0.74, 0, 420, 0.45), (430, 0.86, 0, 500, 0.4),
            (500, 0.96, 0, 560, 0.35), (575, 1.0, 0, 600, 0.3)]
    for base, shade, x0, x1, lit in rows:
        x = x0 - rng.uniform(0, 20)
        while x < x1 and hill_y(x + 30) < base + 4:
            w = rng.uniform(38, 70) * (0.7 + 0.3 * shade)
            h = rng.uniform(36, 62) * (0.7 + 0.3 * shade)
            b = base + rng.uniform(-6, 6) + (max(x, 0) / 600) ** 1.7 * 40
            house(c, x, b, w, h, rng.uniform(14, 24) * (0.7 + 0.3 * shade),
                  HOUSE_COLOURS[int(rng.integers(len(HOUSE_COLOURS)))], rng, lit, shade, window_lights)
            x += w + rng.uniform(2, 10)
        if base == 360:
            church(c, 250, 352)


def church(c, x, base):
    body = (70, 58, 80)
    c.over(body, polygon(W, H, [(x, base), (x + 30, base), (x + 30, base - 90), (x, base - 90)]))
    c.over((58, 40, 56), polygon(W, H, [(x - 3, base - 90), (x + 33, base - 90), (x + 15, base - 150)]))
    c.add((255, 150, 100), polygon(W, H, [(x + 15, base - 150), (x + 33, base - 90), (x + 30, base - 90)]) * 0.3)
    c.over((255, 210, 140), polygon(W, H, [(x + 9, base - 75), (x + 21, base - 75), (x + 21, base - 58),
                                           (x + 9, base - 58)]))
    c.add((255, 180, 90), glow(W, H, x + 15, base - 66, 40, 2.2) * 0.5)
    c.over((200, 180, 150), shapes(W, H, lambda d, s: d.ellipse([(x + 10) * s, (x and (base - 45)) * s,
                                                                  (x + 20) * s, (base - 35) * s], fill=255)))
    c.over((40, 30, 40), polygon(W, H, [(x + 14, base - 150), (x + 16, base - 150), (x + 16, base - 168),
                                        (x + 14, base - 168)]))
    c.over((40, 30, 40), polygon(W, H, [(x + 9, base - 162), (x + 21, base - 162), (x + 21, base - 159),
                                        (x + 9, base - 159)]))


QUAY_TOP = 612
# The quay's lamp posts: x and height.
LAMP_POSTS = ((110, 70), (300, 74), (470, 70), (780, 64))


def quay(c, rng):
    # The quay's stone face along the water, from the left edge to the pier.
    top = QUAY_TOP
    face = polygon(W, H, [(0, top), (560, top), (560, top + 52), (0, top + 58)])
    c.over((78, 66, 82), face)
    # Stone courses.
    def stones(d, s):
        for row in range(4):
            yy = top + 6 + row * 13
            off = (row % 2) * 20
            for xx in range(-off, 560, 40):
                d.rectangle([(xx + 1) * s, (yy + 1) * s, (xx + 38) * s, (yy + 11) * s], fill=255)
    face = face.full(W, H)
    st = shapes(W, H, stones, 2).full(W, H) * face
    tone = noise2d(W, H, rng, cell=20, octaves=2)
    c.multiply(0.75, (1 - st) * face)
    c.add((60, 50, 60), st * tone * 0.4)
    # The walkway on top, lit by the lamps.
    walk = polygon(W, H, [(0, top - 10), (560, top - 10), (560, top), (0, top)])
    c.over((104, 90, 104), walk)
    c.over((60, 50, 66), polygon(W, H, [(0, top - 1), (560, top - 1), (560, top + 2), (0, top + 2)]))
    # Wet line at the water.
    c.over((24, 26, 44), polygon(W, H, [(0, top + 50), (560, top + 46), (560, top + 54), (0, top + 60)]))


def pier(c):
    y = QUAY_TOP - 4
    # Posts into the water, then the deck.
    for x in range(560, 790, 34):
        c.over((46, 32, 36), polygon(W, H, [(x, y), (x + 7, y), (x + 7, y + 70), (x, y + 70)]))
        c.add((255, 160, 90), polygon(W, H, [(x + 5, y), (x + 7, y), (x + 7, y + 70), (x + 5, y + 70)]) * 0.15)
    c.over((96, 70, 62), polygon(W, H, [(552, y - 8), (800, y - 8), (800, y + 2), (552, y + 2)]))
    for x in range(556, 800, 14):
        c.over((66, 46, 44), polygon(W, H, [(x, y - 8), (x + 1.2, y - 8), (x + 1.2, y + 2), (x, y + 2)]))
    c.over((54, 38, 40), polygon(W, H, [(552, y + 2), (800, y + 2), (800, y + 6), (552, y + 6)]))


def boat(c, x, water, length, rng, sail=True, hull_col=(120, 44, 40), mast=None):
    """A moored boat with its reflection; x is the bow's left end."""
    hh = length * 0.16
    hull = [(x, water - hh), (x + length, water - hh * 1.3), (x + length * 0.9, water + hh * 0.15),
            (x + length * 0.12, water + hh * 0.1)]
    refl = Canvas(W, H, alpha=0.0)
    for target, flip in ((c, False), (refl, True)):
        def p(pts):
            return [(px, 2 * water - py) if flip else (px, py) for px, py in pts]
        target.over(tuple(v * 0.6 for v in hull_col), polygon(W, H, p(hull)))
        target.over((220, 200, 170), polygon(W, H, p([(x + 2, water - hh), (x + length - 2, water - hh * 1.28),
                                                       (x + length - 3, water - hh * 1.1),
                                                       (x + 3, water - hh * 0.82)])))
        if sail:
            mx = x + (mast or 0.45) * length
            top = water - hh - length * 1.1
            target.over((60, 44, 44), polygon(W, H, p([(mx - 1.5, water - hh), (mx + 1.5, water - hh),
                                                       (mx + 1, top), (mx - 1, top)])))
            # A furled sail along the boom and a small jib.
            target.over((214, 196, 170), polygon(W, H, p([(mx, water - hh - 10), (mx + length * 0.5, water - hh - 6),
                                                          (mx + length * 0.5, water - hh - 12),
                                                          (mx, water - hh - 18)])))
            target.over((200, 176, 150), polygon(W, H, p([(mx - 2, top + 10), (mx - 2, water - hh - 14),
                                                          (x + 6, water - hh - 8)])))
            # Rigging.
            for (ax, ay), (bx, by) in [((mx, top), (x + 2, water - hh)), ((mx, top), (x + length - 2, water - hh * 1.3))]:
                target.over((40, 30, 40), shapes(W, H, lambda d, s, ax=ax, ay=ay, bx=bx, by=by: d.line(
                    [ax * s, (2 * water - ay if flip else ay) * s, bx * s, (2 * water - by if flip else by) * s],
                    fill=160, width=max(1, s // 2))))
    # The reflection: darker, broken by the waves.
    rows = np.arange(H, dtype=np.float32)[:, None]
    breakup = (0.55 + 0.45 * np.sin(rows * 1.7 + np.sin(rows * 0.3) * 2)) * np.clip(1 - (rows - water) / (length * 0.9), 0, 1)
    shift = (np.sin(rows * 0.8) * 2).astype(int)
    ra = np.zeros_like(refl.a)
    for yy in range(int(water), min(H, int(water + length))):
        ra[yy] = np.roll(refl.a[yy], shift[yy, 0])
    ra[:int(water)] = 0
    c.over(tuple(v * 0.5 for v in (60, 50, 70)), ra * breakup * 0.75)
    # A lantern at the stern.
    lx, ly = x + length * 0.92, water - hh * 1.3 - length * 0.08
    c.over((255, 220, 150), radial_at(W, H, lx, ly, 2.5, power=0.5))
    c.add((255, 180, 90), glow(W, H, lx, ly, 26, 2.4) * 0.7)
    reflect_light(c, lx, water, (255, 170, 80), 0.45, rng, width=5, length=60)


def lantern_post(c, x, ground, height, rng, front=False, lit=True):
    """An iron lamp post; returns the lamp centre. Unlit, its glass is dark."""
    dark = (26, 22, 32)
    c.over(dark, polygon(W, H, [(x - 2.5, ground), (x + 2.5, ground), (x + 1.8, ground - height),
                                (x - 1.8, ground - height)]))
    c.over(dark, polygon(W, H, [(x - 6, ground), (x + 6, ground), (x + 4, ground - 8), (x - 4, ground - 8)]))
    ly = ground - height - 10
    c.over(dark, polygon(W, H, [(x - 8, ly - 12), (x + 8, ly - 12), (x, ly - 20)]))
    c.over((255, 214, 140) if lit else (58, 62, 78),
           polygon(W, H, [(x - 6, ly - 11), (x + 6, ly - 11), (x + 5, ly + 8), (x - 5, ly + 8)]))
    if lit:
        c.over((255, 246, 210), radial_at(W, H, x, ly, 4, power=0.6))
    c.over(dark, polygon(W, H, [(x - 7, ly + 8), (x + 7, ly + 8), (x + 7, ly + 11), (x - 7, ly + 11)]))
    c.over(dark, polygon(W, H, [(x - 0.8, ly - 11), (x + 0.8, ly - 11), (x + 0.8, ly + 8), (x - 0.8, ly + 8)]))
    return x, ly


def lamp_light(c, x, y, ground, water, rng, strength=1.0):
    c.add((255, 160, 70), glow(W, H, x, y, 120, 2.8) * 0.55 * strength)
    c.add((255, 210, 130), glow(W, H, x, y, 36, 2.0) * 0.8 * strength)
    if ground is not None:
        c.add((255, 170, 90), radial_at(W, H, x, ground, 70, 9, 1.4) * 0.5 * strength)
    if water is not None:
        reflect_light(c, x, water, (255, 170, 80), 0.7 * strength, rng, width=9, length=130)


def crates(c, rng):
    """Foreground cargo on the quay: crates and a barrel (no loose rope: the one the story needs is in the wreck)."""
    from . import quay as quay_things
    g = QUAY_TOP - 6
    for bx, bw, bh, by, seed in [(18, 64, 52, g, 371), (70, 52, 44, g, 372), (34, 50, 40, g - 52, 373)]:
        c.paste(quay_things.cargo_crate(bw, bh, seed, shade=0.72), bx, by - bh)
    c.paste(quay_things.barrel(40, 54, 374, shade=0.72), 132, g - 54)


def bollard(c, x, ground):
    c.over((34, 30, 40), shapes(W, H, lambda d, s: (d.rounded_rectangle(
        [(x - 9) * s, (ground - 26) * s, (x + 9) * s, ground * s], radius=4 * s, fill=255), d.ellipse(
        [(x - 13) * s, (ground - 32) * s, (x + 13) * s, (ground - 22) * s], fill=255))))
    c.add((255, 170, 100), shapes(W, H, lambda d, s: d.rectangle([(x + 5) * s, (ground - 26) * s, (x + 8) * s,
                                                                   ground * s], fill=255)) * 0.25)


def foliage(c, rng):
    """Dark leaves framing the top-left corner."""
    def leaves(d, s):
        for _ in range(220):
            t = rng.uniform(0, 1)
            ang = rng.uniform(0, math.pi * 2)
            cx = rng.uniform(-20, 150) * (1 - t * 0.5)
            cy = rng.uniform(-20, 40) + t * 90 * (1 - cx / 200)
            r = rng.uniform(5, 11)
            pts = [(cx + math.cos(ang) * r * 1.6, cy + math.sin(ang) * r * 1.6),
                   (cx + math.cos(ang + 1.7) * r * 0.6, cy + math.sin(ang + 1.7) * r * 0.6),
                   (cx - math.cos(ang) * r * 0.4, cy - math.sin(ang) * r * 0.4),
                   (cx + math.cos(ang - 1.7) * r * 0.6, cy + math.sin(ang - 1.7) * r * 0.6)]
            d.polygon([(px * s, py * s) for px, py in pts], fill=255)
        d.line([(-10 * s, 60 * s), (120 * s, 8 * s)], fill=255, width=4 * s)
    m = shapes(W, H, leaves, 2).full(W, H)
    c.over((14, 14, 28), m)
    c.add((255, 130, 90), np.clip(m - np.roll(np.roll(m, 2, 0), -2, 1), 0, 1) * 0.18)


def gulls(c, rng):
    """A few gulls gliding over the bay."""
    for gx, gy, size in ((560, 250, 9), (598, 236, 7), (640, 268, 6), (470, 300, 5)):
        def draw(d, s, gx=gx, gy=gy, size=size):
            tip = size * 0.35
            d.line([(gx - size) * s, (gy + tip * 0.6) * s, (gx - size * 0.5) * s, (gy - tip) * s, gx * s, gy * s,
                    (gx + size * 0.5) * s, (gy - tip) * s, (gx + size) * s, (gy + tip * 0.6) * s], fill=255,
                   width=int(max(1.5, size / 4) * s), joint="curve")
        c.over((40, 28, 52), shapes(W, H, draw))


def paint(seed=1, night=False, quay_lamps=True, boats=True):
    """The scene: back (opaque), front (transparent foreground), lights (positions of flickering lights).
    night: the moonlit bay after dusk; quay_lamps False: the quay's lamps dark; boats False: no boats
    moored (the movies sail their own in)."""
    rng = np.random.default_rng(seed)
    back = Canvas(W, H)
    sky(back, rng, night)
    far_land(back, rng)
    if not night:
        gulls(back, rng)
    sea(back, rng, night)
    window_lights = []
    town(back, rng, window_lights)
    quay(back, rng)
    pier(back)
    if boats:
        boat(back, 860, 572, 50, rng, hull_col=(90, 80, 110), mast=0.5)
        boat(back, 600, 668, 190, rng)
        boat(back, 330, 720, 90, rng, sail=False, hull_col=(60, 90, 110))
    if night:
        # Moonlight: everything darker and bluer; the lit windows shine on.
        back.rgb *= np.array([0.62, 0.66, 0.9], np.float32)
        for x, y in window_lights:
            back.add((255, 196, 110), radial_at(W, H, x, y, 5.5, power=0.35) * 0.75)
            back.add((255, 160, 70), glow(W, H, x, y, 20, 2.4) * 0.35)
    lamps = []
    for lx, h in LAMP_POSTS:
        ground = QUAY_TOP - 10 if lx < 560 else QUAY_TOP - 12
        lamps.append(lantern_post(back, lx, ground, h, rng, lit=quay_lamps) + (ground,))
    for x, y, ground in lamps:
        # The same draws either way, so that the rest of the picture stays the same.
        light = Canvas(W, H) if not quay_lamps else back
        lamp_light(light, x, y, ground, QUAY_TOP + 56 if x < 560 else QUAY_TOP + 64, rng)
    # Evening shade toward the edges.
    vign = 1 - 0.45 * (1 - radial(W, H, W * 0.55, H * 0.45, W * 0.85, H * 0.8, 0.8))
    back.rgb *= vign[..., None]

    front = Canvas(W, H, alpha=0.0)
    crates(front, rng)
    bollard(front, 520, QUAY_TOP - 8)
    lx, ly = 250, QUAY_TOP - 8
    return {"back": back, "front": front, "lamps": lamps, "windows": window_lights, "rng": rng}


def composite(scene):
    full = Canvas(W, H)
    full.rgb = scene["back"].rgb.copy()
    full.paste(scene["front"], 0, 0)
    return full


def town_lights():
    """The harbour seen far astern at night: the hill behind it, the town's roofs and the church's spire against
    it with their lit windows, the quay's lamps in a row along the water and their light trailing on it."""
    w, h = 420, 70
    rng = np.random.default_rng(9)
    c = Canvas(w, h, alpha=0.0)
    shore = 56
    hill = [(0, 46), (50, 30), (120, 22), (190, 26), (260, 34), (340, 40), (420, 48)]
    c.over((30, 28, 54), polygon(w, h, hill + [(420, shore), (0, shore)]))
    c.over((44, 38, 70), polygon(w, h, [(x, y) for x, y in hill] + [(x, y + 2) for x, y in hill[::-1]]) * 0.6)
    # The houses up the hill's foot, roofs and gables, the church's spire among them.
    houses = Canvas(w, h, alpha=0.0)
    windows = []
    x = 14.0
    while x < 404:
        hw, hh = rng.uniform(7, 14), rng.uniform(6, 13)
        base = shore - 2 - rng.uniform(0, 3)
        roof = rng.uniform(3, 6)
        tone = rng.uniform(0.8, 1.15)
        houses.over(tuple(int(v * tone) for v in (20, 18, 36)),
                    polygon(w, h, [(x, base), (x + hw, base), (x + hw, base - hh), (x + hw / 2, base - hh - roof),
                                   (x, base - hh)]))
        for _ in range(int(rng.integers(0, 3))):
            windows.append((x + rng.uniform(2, hw - 2), base - rng.uniform(2, hh - 1)))
        x += hw + rng.uniform(-1, 2)
    sx = 150
    houses.over((18, 16, 32), polygon(w, h, [(sx - 5, shore), (sx + 5, shore), (sx + 5, shore - 24), (sx, shore - 40),
                                             (sx - 5, shore - 24)]))
    windows.append((sx, shore - 20))
    c.paste(houses, 0, 0)
    for wx, wy in windows:
        c.over((255, 206, 130), polygon(w, h, [(wx - 0.8, wy - 1), (wx + 0.8, wy - 1), (wx + 0.8, wy + 1),
                                                (wx - 0.8, wy + 1)]) * rng.uniform(0.6, 1.0))
        c.add((255, 170, 90), radial(w, h, wx, wy, 5, power=2.0) * 0.18)
    # The quay along the water and its lamps, their light on the water below.
    c.over((14, 12, 26), polygon(w, h, [(0, shore - 2), (420, shore - 2), (420, shore + 2), (0, shore + 2)]))
    for lx in np.arange(24, 400, 26) + rng.uniform(-4, 4, 15):
        ly = shore - 4
        c.add((255, 214, 140), radial(w, h, lx, ly, 2.5, power=1.0))
        c.add((255, 160, 80), radial(w, h, lx, ly, 9, power=2.0) * 0.35)
        for k in range(5):
            ry = shore + 3 + k * 2.4
            c.add((255, 170, 90), polygon(w, h, [(lx - 1.4 + rng.uniform(-1, 1), ry), (lx + 1.4 + rng.uniform(-1, 1), ry),
                                                 (lx + 1.4, ry + 1.1), (lx - 1.4, ry + 1.1)]) * (0.5 - k * 0.09))
    # The shore's ends fade into the dark.
    xs = np.arange(w, dtype=np.float32)
    c.a *= np.clip(np.minimum(xs, w - 1 - xs) / 36, 0, 1)[None, :]
    return c.image()
