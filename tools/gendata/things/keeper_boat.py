"""The keeper's boat, seen from its side with the bow to the right: one drawing for every picture it is in (the
pier, the movies, the credits), so that it is the same boat everywhere and the same as its deck. A small gaff
cutter: a dark green hull with a cream strake and a red boot-top, the rail round the deck on its posts, the wheel
at the stern, the mast with its lamp bracket, the hatch forward of the mast, the deckhouse (a man's height) over
the keeper's cabin with its stovepipe, and tanbark sails, set or furled on the boom."""
import math

import numpy as np

from ..kit.canvas import Canvas
from ..kit.shade import Pen, relief
from ..kit.shapes import glow, radial_at

HULL = (34, 74, 66)
STRAKE = (224, 212, 184)
BOOT = (150, 54, 38)
RAIL = (138, 96, 60)
HOUSE = (150, 100, 58)
ROOF = (206, 196, 174)
SAIL = (164, 92, 58)
SPAR = (168, 124, 78)
IRON = (40, 38, 44)
BRASS = (196, 150, 70)
LINE = (40, 32, 30)

# How each light colours the boat, and where that light comes from (x, y; y down).
TONES = {
    "day": ((1.0, 1.0, 1.0), (0.6, -0.8)),
    "dusk": ((0.8, 0.66, 0.76), (0.75, -0.65)),
    "night": ((0.46, 0.52, 0.82), (0.45, -0.9)),
    "storm": ((0.5, 0.54, 0.62), (0.0, -1.0)),
}

# The boat's shape, in lengths: u runs from the stern (0) to the stem (1), v up from the water line.
MAST_U = 0.44
HATCH = (0.53, 0.60)
HOUSE_U = (0.63, 0.86)
HOUSE_V = (0.15, 0.13)  # the deckhouse's height over the deck at its ends: a man stands in its door
PORTS_U, PORT_V = (0.72, 0.80), 0.085
RAIL_V = 0.05  # the rail round the deck, on its posts
WHEEL_U = 0.075
LANTERN_V = 0.43  # the lamp bracket's height on the mast
BOOM_V = 0.215


def sheer(u):
    """The height of the deck's edge along the boat: low amidships, rising to the bow."""
    if u < 0.45:
        return 0.1 + 0.03 * (1 - u / 0.45) ** 2
    return 0.1 + 0.055 * ((u - 0.45) / 0.55) ** 2


class _Frame:
    """Boat lengths to the canvas's pixels."""

    def __init__(self, c, x0, water, length):
        self.c, self.x0, self.water, self.L = c, x0, water, length
        self.pen = Pen(c, 0, 0, 1)

    def p(self, pts):
        return [(self.x0 + u * self.L, self.water - v * self.L) for u, v in pts]

    def poly(self, pts):
        return self.pen.poly(self.p(pts))

    def line(self, pts, width):
        return self.pen.line(self.p(pts), max(0.6, width * self.L))

    def ellipse(self, u, v, r, width=None):
        x, y = self.p([(u, v)])[0]
        rr = r * self.L
        return self.pen.ellipse(x - rr, y - rr, x + rr, y + rr, width * self.L if width else None)


def _hull_outline(below=False):
    top = [(u, sheer(u)) for u in np.linspace(0.0, 1.0, 41)]
    stem = [(1.0 - 0.045 * t ** 1.8, sheer(1.0) * (1 - t)) for t in np.linspace(0.05, 1, 10)]
    if below:
        keel = [(0.93, -0.045), (0.8, -0.08), (0.35, -0.085), (0.12, -0.07), (0.05, 0.0)]
        return top + stem + keel + [(0.02, 0.06)]
    return top + stem + [(0.05, 0.0), (0.02, 0.06)]


def _band(v_low, v_high):
    """A band along the hull between two heights below the sheer (v_low, v_high measured down from it)."""
    us = np.linspace(0.005, 0.995, 41)
    upper = [(u, sheer(u) - v_low) for u in us]
    lower = [(u, sheer(u) - v_high) for u in us[::-1]]
    return upper + lower


def _hull(f, light):
    c = f.c
    body = f.poly(_hull_outline())
    # Topsides: lighter under the rail where they catch the sky, darker toward the water, the ends turning away.
    h, w = c.h, c.w
    rows = np.clip((f.water - np.arange(h, dtype=np.float32)) / (0.13 * f.L), 0, 1)[:, None]
    cols = (np.arange(w, dtype=np.float32) - f.x0) / f.L
    turn = 1 - 0.35 * np.clip(np.abs(cols - 0.5) * 2 - 0.55, 0, 1)[None, :] / 0.45
    tex = np.empty((h, w, 3), np.float32)
    tex[:] = np.array(HULL, np.float32) / 255
    tex *= ((0.7 + 0.5 * rows) * turn)[..., None]
    c.over(tex, body)
    # The planking's seams, following the sheer.
    for k in range(1, 5):
        d = 0.02 + k * 0.022
        seam = f.line([(u, sheer(u) - d) for u in np.linspace(0.04, 0.97, 30)], 0.0018)
        c.over((14, 30, 26), seam * body * np.float32(0.55))
    c.over(BOOT, f.poly([(u, 0.012) for u in np.linspace(0.045, 0.955, 20)] +
                        [(u, -0.004) for u in np.linspace(0.955, 0.045, 20)]) * body)
    strake = f.poly(_band(0.008, 0.022)) * body
    c.over(STRAKE, strake)
    relief(c, strake, max(1.0, 0.004 * f.L), 0.4, light)
    rail = f.poly(_band(-0.004, 0.008))
    c.over(RAIL, rail)
    relief(c, rail, max(1.0, 0.003 * f.L), 0.5, light, gloss=0.2)
    relief(c, body, max(1.5, 0.012 * f.L), 0.35, light)
    return body


def _wheel(f, light):
    su = WHEEL_U
    base = sheer(su)
    post = f.poly([(su - 0.006, base), (su + 0.006, base), (su + 0.004, base + 0.05), (su - 0.004, base + 0.05)])
    f.c.over(SPAR, post)
    cv = base + 0.062
    rim = f.ellipse(su, cv, 0.03, width=0.006)
    f.c.over(SPAR, rim)
    for k in range(8):
        a = k * math.pi / 4
        f.c.over(SPAR, f.line([(su + math.cos(a) * 0.004, cv + math.sin(a) * 0.004),
                               (su + math.cos(a) * 0.041, cv + math.sin(a) * 0.041)], 0.004))
    f.c.over(BRASS, f.ellipse(su, cv, 0.006))
    relief(f.c, rim, 1.0, 0.4, light)


def _deckhouse(f, light, window):
    c = f.c
    u0, u1 = HOUSE_U
    top0, top1 = sheer(u0) + HOUSE_V[0], sheer(u1) + HOUSE_V[1]
    walls = f.poly([(u, sheer(u)) for u in np.linspace(u0, u1, 10)] + [(u1, top1), (u0, top0)])
    wood = np.empty((c.h, c.w, 3), np.float32)
    wood[:] = np.array(HOUSE, np.float32) / 255
    streaks = np.sin(np.arange(c.h, dtype=np.float32) / max(1.0, 0.006 * f.L))[:, None] * 0.06
    wood *= (1 + streaks)[..., None]
    c.over(wood, walls)
    relief(c, walls, max(1.0, 0.006 * f.L), 0.45, light)
    roof = f.poly([(u0 - 0.008, top0 + 0.004), (u1 + 0.008, top1 + 0.004), (u1 + 0.008, top1 - 0.008),
                   (u0 - 0.008, top0 - 0.008)])
    c.over(ROOF, roof)
    relief(c, roof, 1.0, 0.45, light)
    # The door at its after end, shut, and two portlights.
    door = f.poly([(u0 + 0.012, sheer(u0 + 0.012) + 0.004), (u0 + 0.04, sheer(u0 + 0.04) + 0.004),
                   (u0 + 0.04, top0 - 0.014), (u0 + 0.012, top0 - 0.014)])
    c.over(tuple(int(v * 0.7) for v in HOUSE), door)
    for pu in PORTS_U:
        pv = sheer(pu) + PORT_V
        c.over(BRASS, f.ellipse(pu, pv, 0.013))
        c.over((255, 200, 120) if window else (40, 46, 60), f.ellipse(pu, pv, 0.009))
    # The stovepipe and its cap.
    pu = u0 + 0.06
    pv = top0 + (top1 - top0) * (pu - u0) / (u1 - u0)
    pipe = f.poly([(pu - 0.006, pv), (pu + 0.006, pv), (pu + 0.006, pv + 0.06), (pu - 0.006, pv + 0.06)])
    c.over(IRON, pipe)
    cap = f.poly([(pu - 0.013, pv + 0.058), (pu + 0.013, pv + 0.058), (pu + 0.007, pv + 0.072),
                  (pu - 0.007, pv + 0.072)])
    c.over(IRON, cap)
    relief(c, pipe, 1.0, 0.5, light, gloss=0.2)
    return (pu, pv + 0.072)


def _deck_rail(f, light):
    """The waist-high rail round the deck on its turned posts, as on the deck itself."""
    us = np.linspace(0.03, 0.95, 30)
    rail = f.line([(u, sheer(u) + RAIL_V) for u in us], 0.006)
    for u in np.arange(0.03, 0.96, 0.058):
        f.c.over(RAIL, f.line([(u, sheer(u)), (u, sheer(u) + RAIL_V)], 0.0045))
    f.c.over(RAIL, rail)
    relief(f.c, rail, 1.0, 0.5, light, gloss=0.2)


def _hatch(f, light):
    u0, u1 = HATCH
    m = f.poly([(u0, sheer(u0)), (u1, sheer(u1)), (u1 - 0.004, sheer(u1) + 0.03), (u0 + 0.004, sheer(u0) + 0.03)])
    f.c.over(RAIL, m)
    relief(f.c, m, 1.0, 0.5, light)


def _spars(f, sail, light):
    c = f.c
    base = sheer(MAST_U)
    mast = f.poly([(MAST_U - 0.007, base), (MAST_U + 0.007, base), (MAST_U + 0.0045, 1.06),
                   (MAST_U - 0.0045, 1.06)])
    c.over(SPAR, mast)
    relief(c, mast, 1.0, 0.5, light, gloss=0.15)
    c.over(SPAR, f.line([(MAST_U - 0.03, 0.8), (MAST_U + 0.03, 0.8)], 0.004))  # the crosstrees
    c.over(IRON, f.line([(MAST_U + 0.004, LANTERN_V + 0.03), (MAST_U + 0.03, LANTERN_V + 0.03)], 0.004))  # bracket
    c.over(SPAR, f.line([(MAST_U, BOOM_V), (-0.035, BOOM_V - 0.012)], 0.009))
    c.over(SPAR, f.line([(0.95, sheer(0.95) - 0.005), (1.17, 0.17)], 0.009))  # the bowsprit
    if sail == "set":
        c.over(SPAR, f.line([(MAST_U, 0.80), (0.035, 1.0)], 0.007))  # the gaff, up
    elif sail == "furled":
        c.over(SPAR, f.line([(MAST_U, BOOM_V + 0.032), (0.0, BOOM_V + 0.02)], 0.007))  # the gaff, on the boom


def _cloth(f, m, light, u_mid):
    """Tanbark sailcloth under mask m: its cloths' seams, and the belly where it fills."""
    c = f.c
    yy, xx = np.mgrid[0:c.h, 0:c.w].astype(np.float32)
    u = (xx - f.x0) / f.L
    v = (f.water - yy) / f.L
    tex = np.empty((c.h, c.w, 3), np.float32)
    tex[:] = np.array(SAIL, np.float32) / 255
    seams = np.abs(((u * 0.96 + v * 0.28) * 34) % 1 - 0.5) < 0.05
    tex *= (1 - 0.12 * seams)[..., None]
    tex *= (0.82 + 0.25 * np.exp(-((u - u_mid) / 0.2) ** 2))[..., None]
    c.over(tex, m)
    relief(c, m, max(1.0, 0.01 * f.L), 0.3, light)


def _sails(f, sail, light):
    c = f.c
    foot = BOOM_V + 0.006
    if sail == "set":
        leech = [(0.045 - 0.035 * math.sin(t * math.pi), 0.985 - t * (0.985 - foot)) for t in np.linspace(0, 1, 12)]
        main = f.poly([(MAST_U - 0.004, 0.79)] + leech + [(-0.03, foot - 0.012), (MAST_U - 0.004, foot)])
        _cloth(f, main, light, 0.22)
        jib = f.poly([(MAST_U + 0.008, 0.92), (1.16, 0.185), (0.985, 0.205), (0.8, foot + 0.01)])
        _cloth(f, jib, light, 0.75)
        for k in range(7):  # reef points
            u = MAST_U - (k + 0.5) / 7 * (MAST_U + 0.02)
            v = foot + 0.07 - (MAST_U - u) * 0.025
            c.over((96, 52, 32), f.line([(u, v), (u, v - 0.012)], 0.0025))
    elif sail == "furled":
        top = [(MAST_U - 0.012 - t * (MAST_U + 0.03), BOOM_V + 0.044 + 0.012 * abs(math.sin(t * 9)) - t * 0.012)
               for t in np.linspace(0, 1, 18)]
        bottom = [(u, v - 0.034 - 0.006 * math.sin(u * 40)) for u, v in top[::-1]]
        bundle = f.poly(top + bottom)
        c.over(SAIL, bundle)
        relief(c, bundle, max(1.0, 0.006 * f.L), 0.5, light)
        for k in range(5):  # the ties round it
            u = MAST_U - 0.06 - k * 0.085
            c.over((200, 180, 140), f.line([(u, BOOM_V + 0.05), (u - 0.004, BOOM_V + 0.006)], 0.003))
        jib = f.poly([(0.99, 0.175), (1.15, 0.19), (1.15, 0.172), (0.99, 0.155)])
        c.over(SAIL, jib)
        relief(c, jib, 1.0, 0.4, light)


def _rigging(f, sail):
    c = f.c
    w = 0.0016
    head = (MAST_U, 1.05)
    c.over(LINE, f.line([head, (1.17, 0.172)], w))  # forestay
    for su in (MAST_U - 0.04, MAST_U + 0.04):
        c.over(LINE, f.line([(MAST_U, 0.8), (su, sheer(su) + 0.004)], w))  # shrouds
    c.over(LINE, f.line([head, (-0.03, BOOM_V - 0.01)], w * 0.8))  # topping lift
    if sail == "set":
        c.over(LINE, f.line([head, (0.23, 0.9)], w * 0.8))  # peak halyard


def _lantern(f, state):
    c = f.c
    x, y = f.p([(MAST_U + 0.026, LANTERN_V)])[0]
    s = max(3.0, 0.026 * f.L)
    if state == "lit":
        c.add((255, 176, 90), glow(c.w, c.h, x, y, s * 9, 2.0) * 0.8)
    c.over(IRON, f.pen.poly([(x - s * 0.8, y - s * 1.0), (x + s * 0.8, y - s * 1.0), (x + s * 0.4, y - s * 1.5),
                             (x - s * 0.4, y - s * 1.5)]))
    c.over((255, 226, 150) if state == "lit" else (70, 76, 90),
           f.pen.poly([(x - s * 0.6, y - s * 1.0), (x + s * 0.6, y - s * 1.0), (x + s * 0.65, y + s * 0.8),
                       (x - s * 0.65, y + s * 0.8)]))
    c.over(IRON, f.pen.poly([(x - s * 0.8, y + s * 0.8), (x + s * 0.8, y + s * 0.8), (x + s * 0.6, y + s * 1.2),
                             (x - s * 0.6, y + s * 1.2)]))
    if state == "lit":
        c.over((255, 252, 230), radial_at(c.w, c.h, x, y, s * 0.5, s * 0.8, 0.6))
    return x, y


def _reflect(c, f, tone):
    """The boat upside down in the water below it: darker, shortened and broken by the ripples."""
    wy = int(round(f.water))
    above = c.a[:wy].copy()
    rgb = c.rgb[:wy].copy()
    depth = min(c.h - wy, wy)
    if depth <= 0:
        return
    rows = np.arange(depth)
    src = np.clip(wy - 1 - (rows * 1.15).astype(int), 0, wy - 1)
    rng = np.random.default_rng(int(f.L))
    shift = (np.sin(rows * 0.9) * (1 + rows * 0.04) + rng.normal(0, 0.6, depth)).astype(int)
    a = np.zeros((depth, c.w), np.float32)
    col = np.zeros((depth, c.w, 3), np.float32)
    for i in range(depth):
        a[i] = np.roll(above[src[i]], shift[i])
        col[i] = np.roll(rgb[src[i]], shift[i], axis=0)
    fade = np.clip(1 - rows / (0.75 * f.L), 0, 1) ** 1.3
    bands = 0.55 + 0.45 * (np.sin(rows * 1.3 + np.sin(rows * 0.21) * 2) > -0.3)
    a *= (fade * bands * 0.7)[:, None]
    water = np.array({"night": (20, 24, 50), "storm": (40, 44, 56)}.get(tone, (46, 34, 60)), np.float32) / 255
    col = col * 0.5 + water * 0.5
    under = Canvas(c.w, depth, alpha=0.0)
    under.rgb, under.a = col, a
    # What is already there (the hull below the water) stays on top.
    keep = Canvas(c.w, depth, alpha=0.0)
    keep.rgb, keep.a = c.rgb[wy:wy + depth].copy(), c.a[wy:wy + depth].copy()
    under.paste(keep, 0, 0)
    c.rgb[wy:wy + depth], c.a[wy:wy + depth] = under.rgb, under.a


def paint(length, sail="furled", lantern=None, tone="dusk", window=True, reflection=True, pad=None, parts="all"):
    """The boat, length pixels from stern to stem, on a clear picture. sail: "set", "furled" or None (bare
    mast); lantern: None, "dark" or "lit" (hung on the mast's bracket); tone: a key of TONES; window: the
    deckhouse's portlights lit; parts "sails": the set sails and their gaff alone, to lay over the boat painted
    with its sails furled. Returns (canvas, points): points in the picture's own pixels: "water" (the
    water line's y), "stern" and "stem" (x at the water), "lantern" (x, y), "mast" (x, top y), "pipe" (x, y
    of the stovepipe's cap), "hull" (x0, y0, x1, y1 of the hull above the water)."""
    pad = pad if pad is not None else max(6, int(length * 0.05))
    L = float(length)
    w = int(L * 1.28) + 2 * pad
    top = 1.08 * L + pad
    h = int(top + (0.8 * L if reflection else 0.1 * L)) + pad
    x0 = pad + 0.05 * L
    c = Canvas(w, h, alpha=0.0)
    f = _Frame(c, x0, top, L)
    colour, light = TONES[tone]
    rng = np.random.default_rng(int(L) + 7)
    if parts == "sails":
        c.over(SPAR, f.line([(MAST_U, 0.80), (0.035, 1.0)], 0.007))
        _sails(f, "set", light)
        c.over(LINE, f.line([(MAST_U, 1.05), (0.23, 0.9)], 0.0013))
        c.rgb *= np.array(colour, np.float32)
        return c, {"water": top}
    # Below the water line first: the hull's bottom, seen dimly.
    under = f.poly(_hull_outline(below=True))
    c.over(tuple(int(v * 0.6) for v in HULL), under)
    c.over(BOOT, f.poly([(0.05, 0.0), (0.95, 0.0), (0.93, -0.02), (0.07, -0.02)]))
    wet = np.clip((np.arange(h, dtype=np.float32) - top) / (0.05 * L), 0, 1)[:, None] * (c.a > 0)
    c.a *= 1 - 0.8 * wet
    _spars(f, sail, light)
    _sails(f, sail, light)
    _rigging(f, sail)
    _wheel(f, light)
    _hatch(f, light)
    pipe = _deckhouse(f, light, window)
    _deck_rail(f, light)
    _hull(f, light)
    # The light of the time of day over everything painted so far.
    c.rgb *= np.array(colour, np.float32)
    if tone == "dusk":
        edge = np.clip(c.a - np.roll(c.a, -2, axis=1), 0, 1)
        c.add((255, 150, 100), edge * 0.35)
    if window:
        for pu in PORTS_U:
            x, y = f.p([(pu, sheer(pu) + PORT_V)])[0]
            c.add((255, 190, 110), radial_at(w, h, x, y, 0.03 * L, 0.03 * L, 1.6) * 0.5)
            c.over((255, 214, 150), f.ellipse(pu, sheer(pu) + PORT_V, 0.007))
    lantern_at = _lantern(f, lantern) if lantern else f.p([(MAST_U + 0.026, LANTERN_V)])[0]
    # Ripples where the hull meets the water.
    for k in range(7):
        u0 = 0.05 + k * 0.13 + rng.uniform(-0.03, 0.03)
        m = f.line([(u0, -0.003), (u0 + 0.05, -0.001), (u0 + 0.1, -0.004)], 0.003)
        c.over((190, 170, 200) if tone != "night" else (150, 160, 210), m * np.float32(0.5))
    if reflection:
        _reflect(c, f, tone)
    points = {"water": top, "stern": x0 + 0.05 * L, "stem": x0 + 0.955 * L, "lantern": lantern_at,
              "mast": (x0 + MAST_U * L, top - 1.06 * L), "pipe": f.p([pipe])[0],
              "hull": (x0, top - 0.14 * L, x0 + L, top)}
    return c, points
