"""The workshop's close-ups painted as the things they show: the mummy standing in its open case, and the
keeper's telescope looking out over the bay at dusk (the bare view and the lens's nearer, brighter one, where
the old light-ship rides at anchor off the Gull Rock with her lamp lit). Each keeps the places and sizes its
puzzle reads (minigames2.py gives them)."""
import functools
import math

import numpy as np

from .kit.blur_noise import blur, noise2d
from .kit.canvas import M, Canvas
from .kit.shade import Pen, cast_shadow, relief
from .kit.shapes import radial, vgradient
from .materials.cloth import LINEN, wound_linen
from .materials.metal import BRASS, brass_fill
from .materials.wood import wood_tex
from .things.closeup import BACK_H, BACK_W, BACK_X, BACK_Y, back_canvas, finish_back
from .things.mummy_case import CARNELIAN, COFFIN, GOLD, LAPIS
from .things.workshop import rope_coil


# --- the mummy ------------------------------------------------------------------------------------------

CASE_K = 3.95  # the case's scale: COFFIN's 80 units high
CASE_FOOT = 478  # where it stands, on the screen


def _case_pen(c):
    """A pen drawing the case (COFFIN's frame, middle x 37) on the close-up's backdrop, in the case's units."""
    return Pen(c, 512 - BACK_X - 37 * CASE_K, CASE_FOOT - BACK_Y - 80 * CASE_K, CASE_K)


def mummy_back():
    """Inside the boathouse, the mummy's case stands open against the planks: its gilded rim painted in bands,
    the dark cedar inside with columns of signs, its lid leaning aside on the chain; the burner's light on it."""
    c, pen = back_canvas()
    c.rgb[:] = wood_tex(BACK_W, BACK_H, (70, 58, 46), 211, 0.26, along_y=True)
    x = 0
    rng = np.random.default_rng(212)
    while x < BACK_W:  # the wall's planks
        pw = int(rng.integers(44, 80))
        c.rgb[:, x:x + pw] *= rng.uniform(0.8, 1.08)
        c.rgb[:, x:x + 2] *= 0.25
        x += pw
    floor_y = CASE_FOOT - 6
    floor = wood_tex(BACK_W, BACK_H, (96, 78, 58), 213, 0.22, along_y=False)
    c.rgb[floor_y - BACK_Y:] = floor[floor_y - BACK_Y:] * 0.8
    c.rgb[floor_y - BACK_Y:floor_y - BACK_Y + 8] *= np.linspace(0.4, 1, 8, dtype=np.float32)[:, None, None]
    sub = _case_pen(c)
    # The lid leaning against the wall at the right, turned half away, on the winch's chain.
    lid = Canvas(BACK_W, BACK_H, alpha=0.0)
    from .things.mummy_case import coffin_lid
    coffin_lid(Pen(lid, 690 - BACK_X - 37 * 3.5, CASE_FOOT - 4 - BACK_Y - 80 * 3.5, 3.5))
    lid.rgb *= 0.4
    cast_shadow(c, M(lid.a, 0, 0), -10, 6, 8, 0.6)
    c.paste(lid, 0, 0)
    pen.fill((120, 118, 128), pen.line([(692, BACK_Y), (690, 200)], 3), 1, gloss=0.3)
    # The case: its shadow on the wall, the gilded rim, the dark inside.
    case = sub.poly(COFFIN)
    cast_shadow(c, case, 12, 8, 12, 0.7)
    c.over(GOLD, case)
    inner_pts = [(25.5, 4), (48.5, 4), (56.5, 14), (57.5, 30), (53.5, 40), (52.5, 77), (21.5, 77), (20.5, 40),
                 (16.5, 30), (17.5, 14)]
    for k, col in enumerate((CARNELIAN, LAPIS, GOLD)):  # bands painted round the rim
        grow = 1.6 - k * 0.7
        band = sub.poly([(x + (grow if x > 37 else -grow), y + (-grow if y < 40 else grow * 0.3)) for x, y in inner_pts])
        c.over(col, band)
    relief(c, case, 3 * CASE_K, 0.6, gloss=0.2)
    inner = sub.poly(inner_pts)
    c.over(wood_tex(BACK_W, BACK_H, (70, 44, 28), 214, 0.3, along_y=True), inner)
    c.multiply(0.5, inner)
    # Columns of painted signs down the inside, dim.
    for col_x in (24, 50):
        for j in range(12):
            y = 20 + j * 4.6
            kind = (j * 7 + col_x) % 4
            tint = (150, 120, 60) if kind else (120, 50, 36)
            if kind == 0:
                m = sub.ellipse(col_x - 1.2, y, col_x + 1.2, y + 2.4)
            elif kind == 1:
                m = sub.poly([(col_x - 1.4, y + 2.6), (col_x, y), (col_x + 1.4, y + 2.6)])
            elif kind == 2:
                m = sub.poly([(col_x - 1.5, y + 0.8), (col_x + 1.5, y + 0.8), (col_x + 1.5, y + 1.6),
                              (col_x - 1.5, y + 1.6)])
            else:
                m = sub.line([(col_x - 1.2, y + 2.4), (col_x - 0.3, y), (col_x + 1.2, y + 2.4)], 0.35)
            c.over(tint, m * 0.3 * inner)
    # The shadow the case's top throws into it, and the rim's lit edge toward the burner (left).
    c.multiply(0.45, M(np.clip(blur(sub.poly([(20, 0), (54, 0), (54, 12), (20, 12)]).full(BACK_W, BACK_H), 14)
                               * 1.6, 0, 1) * inner.full(BACK_W, BACK_H), 0, 0))
    # The case's plinth on the floor.
    plinth = pen.poly([(400, CASE_FOOT - 8), (624, CASE_FOOT - 8), (636, CASE_FOOT + 10), (388, CASE_FOOT + 10)])
    cast_shadow(c, plinth, 8, 6, 6, 0.6)
    c.over(wood_tex(BACK_W, BACK_H, (96, 72, 44), 215, 0.24, along_y=False), plinth)
    relief(c, plinth, 3, 0.5)
    _mummy_floor(c, pen)
    c = finish_back(c, (0.05, 0.45), 0.12)
    c.rgb *= 0.85
    c.add((255, 150, 70), radial(BACK_W, BACK_H, 0, BACK_H * 0.6, BACK_W * 0.7, BACK_H * 0.8, 1.6) * 0.18)
    c.rgb = np.clip(c.rgb, 0, 1)
    return c


def _mummy_floor(c, pen):
    """On the floor before the case: two canopic jars by its foot, the winch's chain lying slack to the lid, rags
    and dust fallen from the wrappings."""
    floor = CASE_FOOT + 10
    for jx, h, lid in ((330, 58, "jackal"), (372, 48, "man")):  # the jars, alabaster with painted lids
        body = pen.poly([(jx - 14, floor - h + 14), (jx + 14, floor - h + 14), (jx + 17, floor - h + 30),
                         (jx + 12, floor), (jx - 12, floor), (jx - 17, floor - h + 30)])
        cast_shadow(c, body, 8, 3, 5, 0.55)
        pen.turned((214, 200, 170), body, jx - 17, jx + 17, gloss=0.25)
        pen.fill((120, 80, 40), pen.line([(jx - 6, floor - h + 30), (jx + 6, floor - h + 30)], 1), alpha=0.7)
        for k in range(3):
            pen.fill(LAPIS if k % 2 else CARNELIAN, pen.line([(jx - 7, floor - h + 36 + k * 5),
                                                             (jx + 7, floor - h + 36 + k * 5)], 1.2), alpha=0.7)
        head = pen.ellipse(jx - 11, floor - h - 6, jx + 11, floor - h + 16)
        pen.fill((40, 44, 50) if lid == "jackal" else (200, 160, 90), head, 3, 0.6, gloss=0.3)
        if lid == "jackal":
            for sx in (-1, 1):
                pen.fill((40, 44, 50), pen.poly([(jx + sx * 4, floor - h - 2), (jx + sx * 9, floor - h - 14),
                                                 (jx + sx * 10, floor - h)]), 1, 0.5)
            pen.fill((200, 160, 60), pen.ellipse(jx - 6, floor - h + 2, jx - 3, floor - h + 5))
        else:
            pen.fill(LAPIS, pen.poly([(jx - 12, floor - h + 2), (jx - 8, floor - h + 18), (jx - 12, floor - h + 18)]))
            pen.fill(LAPIS, pen.poly([(jx + 12, floor - h + 2), (jx + 8, floor - h + 18), (jx + 12, floor - h + 18)]))
    # The chain: links lying slack from the lid's foot across the boards, out to the right.
    x, y, ang = 640.0, floor - 2.0, 0.5
    for k in range(13):
        d = (math.cos(ang), math.sin(ang))
        half = 9 if k % 2 == 0 else 8
        a0, a1 = (x - d[0] * half, y - d[1] * half), (x + d[0] * half, y + d[1] * half)
        m = pen.line([a0, a1], 9 if k % 2 == 0 else 3.5)
        cast_shadow(c, m, 2, 3, 2, 0.5)
        if k % 2 == 0:
            pen.fill((112, 110, 120), m, 1.5, 0.6, gloss=0.35)
            c.multiply(0.35, pen.line([a0, a1], 3))
        else:
            pen.fill((122, 120, 130), m, 1, 0.6, gloss=0.4)
        x, y = x + d[0] * 13, y + d[1] * 13
        ang += 0.35 * math.sin(k * 1.7) - 0.12
    # Rags and dust.
    rng = np.random.default_rng(216)
    for k in range(4):
        x, y = rng.uniform(430, 600), rng.uniform(floor + 10, floor + 60)
        dx = rng.uniform(18, 34)
        _ribbon(c, pen, [(x, y), (x + dx * 0.5, y + rng.uniform(-5, 5)), (x + dx, y + rng.uniform(-3, 6))], 4.5,
                217 + k, rng.uniform(0.6, 0.8), 3, rng.uniform(0, 1.2))
    c.add((180, 160, 130), radial(BACK_W, BACK_H, 512 - BACK_X, floor + 20 - BACK_Y, 150, 24, 1.5) * 0.12)


def _tube(c, pen, pts, width):
    """A rounded tube along pts: a line with round ends."""
    r = width / 2
    ends = [pen.ellipse(x - r, y - r, x + r, y + r).full(c.w, c.h) for x, y in (pts[0], pts[-1])]
    return M(np.maximum(pen.line(pts, width).full(c.w, c.h), np.maximum(*ends)))


def _limb(c, pen, pts, width, seed, tone=1.0, shadow=0.5, widths=(4.0, 6.0)):
    """A wrapped limb along pts, its strips wound across it, casting its shadow on what lies beneath."""
    m = _tube(c, pen, pts, width)
    cast_shadow(c, m, 3, 3, 2.5, shadow)
    (x0, y0), (x1, y1) = pts[0], pts[-1]
    wound_linen(c, m, seed, math.degrees(math.atan2(y1 - y0, x1 - x0)), 0.25, widths, tone, 1.2, 0.2)
    return m


def _hand(c, pen, x, y, seed, fingers=0, tone=1.0):
    """A wrapped hand; raised, its fingers reach up from it, crooked."""
    palm = pen.ellipse(x - 6.5, y - 5, x + 6.5, y + 7)
    for k, (reach, spread) in enumerate(((6.5, -3.5), (9, -1.2), (8.5, 1.4), (7, 3.6))[:fingers]):
        fx = x - 4.5 + k * 3
        palm = M(np.maximum(palm.full(c.w, c.h), pen.line([(fx, y - 2), (fx + spread * 0.8, y - reach * 0.75),
                                                           (fx + spread * 0.5, y - reach)], 2.3).full(c.w, c.h)))
    cast_shadow(c, palm, 3, 3, 2, 0.5)
    wound_linen(c, palm, seed, 80.0, 0.3, (2.5, 4.0), tone, 1.0, 0.1)
    relief(c, palm, 1.5, 0.35)
    return palm


def _ribbon(c, pen, pts, width, seed, tone=1.0, fray=5, twist=0.0):
    """A loose strip of the same linen along pts: flat, turning over twist times (its back darker), lit on its
    upper edge and shaded on its lower, its edges ragged and its end frayed into threads."""
    rng = np.random.default_rng(seed)
    centre, ups, along = [], [], []
    length = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        seg = math.hypot(x1 - x0, y1 - y0)
        tx, ty = (x1 - x0) / seg, (y1 - y0) / seg
        for k in range(max(2, int(seg * 2))):
            q = k / max(2, int(seg * 2))
            centre.append((x0 + (x1 - x0) * q, y0 + (y1 - y0) * q))
            ups.append((ty, -tx) if tx >= 0 else (-ty, tx))
            along.append(length + seg * q)
        length += seg
    centre.append(pts[-1])
    ups.append(ups[-1])
    along.append(length)
    centre, ups, along = np.array(centre, np.float32), np.array(ups, np.float32), np.array(along, np.float32)
    turn = np.cos(along / max(length, 1) * math.pi * twist + rng.uniform(-0.3, 0.3)) if twist else np.ones_like(along)
    ragged = np.interp(along, np.linspace(0, length, 40), rng.normal(0, 0.25, 40)).astype(np.float32)
    half = (width / 2 * (0.3 + 0.7 * np.abs(turn)) + ragged) * np.clip((length - along) / 3 + 0.6, 0.6, 1)
    edge = ups * half[:, None]
    m = pen.poly([tuple(p) for p in centre + edge] + [tuple(p) for p in (centre - edge)[::-1]])
    cast_shadow(c, m, 2, 3, 1.5, 0.45)
    # Where each pixel lies across the strip: from its upper edge (0) to its lower (1), on its face or its back.
    h, w = m.arr.shape
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    px = (xx + m.x + 0.5 - pen.ox) / pen.k
    py = (yy + m.y + 0.5 - pen.oy) / pen.k
    near = np.argmin((px[..., None] - centre[:, 0]) ** 2 + (py[..., None] - centre[:, 1]) ** 2, axis=-1)
    v = ((px - centre[near, 0]) * ups[near, 0] + (py - centre[near, 1]) * ups[near, 1]) / np.maximum(half[near], 0.3)
    face = turn[near] >= 0
    f = np.clip(np.where(face, 1 - v, 1 + v) / 2, 0, 1)
    lip = np.clip(1 - f / 0.25, 0, 1)
    shade = 0.92 + 0.3 * lip - 0.42 * np.clip((f - 0.6) / 0.4, 0, 1) ** 1.4
    threads = rng.uniform(-1, 1, 24).astype(np.float32)[np.clip((f * 23).astype(np.int32), 0, 23)]
    blot = np.clip((noise2d(w, h, rng, cell=8, octaves=2) - 0.55) * 4, 0, 1)[..., None]
    col = np.array(LINEN, np.float32) / 255 * tone * rng.uniform(0.88, 1.05) * np.array((1.0, 0.97, 0.9), np.float32)
    col = col * (shade * (1 + 0.05 * threads))[..., None] * (1 - blot * np.array((0.25, 0.3, 0.37), np.float32))
    col = np.where(face[..., None], col, col * np.array((0.7, 0.63, 0.54), np.float32))  # its back, in shade
    c.over(np.clip(col, 0, 1), m)
    (x0, y0), (x1, y1) = pts[-2], pts[-1]
    d = math.atan2(y1 - y0, x1 - x0)
    for _ in range(fray):  # the torn end's threads
        a = d + rng.uniform(-0.6, 0.6)
        ln = rng.uniform(1.5, 4.5)
        off = rng.uniform(-0.45, 0.45) * width
        sx, sy = x1 - 1.5 * math.cos(d) - off * math.sin(d), y1 - 1.5 * math.sin(d) + off * math.cos(d)
        c.over(tuple(int(v * tone * rng.uniform(0.7, 0.95)) for v in LINEN),
               pen.line([(sx, sy), (sx + ln * math.cos(a), sy + ln * math.sin(a) + 0.6)], 0.7) * 0.85)
    return m


def _face(c, pen, ey, awake):
    """The face under the wrappings: deep hollows for the eyes and a dark gap for the mouth; awake, a faint wet
    glint far in each hollow."""
    w, h = c.w, c.h
    for ex in (31, 49):
        hollow = blur(pen.ellipse(ex - 5.5, ey - 3, ex + 5.5, ey + 3.5).full(w, h), 1.6)
        c.over((26, 18, 12), np.clip(hollow * 1.25, 0, 0.92))
        c.multiply(0.7, blur(pen.ellipse(ex - 7, ey - 6, ex + 7, ey + 1).full(w, h), 2.0) * 0.8)  # under the brow
        if awake:
            c.add((200, 180, 140), radial(w, h, ex + 0.6, ey + 0.6, 1.6, 1.3, 1.4) * 0.45)
    c.multiply(0.78, blur(pen.ellipse(36, ey + 6, 44, ey + 15).full(w, h), 1.5) * 0.9)  # the nose's shade
    c.over((34, 24, 16), np.clip(blur(pen.line([(35, ey + 14), (41, ey + 13.5), (45, ey + 14.2)], 1.4).full(w, h),
                                      0.8) * 0.9, 0, 0.6))


def mummy(state, w=80, h=260):
    """The mummy standing in its case: "sleep", its head bowed, arms crossed; "awake", its head up and its eyes
    glinting in the dark of the wrappings, its hands raised; "down", a heap of torn linen and dust on the case's
    floor."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    if state == "down":
        return _fallen(c, pen)
    awake = state == "awake"
    tilt = 0 if awake else 3
    body = pen.poly([(32, 40 + tilt), (48, 40 + tilt), (52, 48), (70, 56), (74, 66), (72, 110), (66, 170),
                     (58, 230), (52, 258), (28, 258), (22, 230), (14, 170), (8, 110), (6, 66), (10, 56), (28, 48)])
    cast_shadow(c, body, 6, 4, 6, 0.5)
    wound_linen(c, body, 301 if awake else 302, 90, 0.3, (5.5, 8.5), 1.0 if awake else 0.94, 3.0, 0.2)
    c.multiply(0.75, np.linspace(0, 1, h, dtype=np.float32)[:, None] ** 3 * body.full(w, h))  # dust at the feet
    head = pen.ellipse(22, 2 + tilt, 58, 50 + tilt)
    cast_shadow(c, head, 2, 5, 3, 0.6)
    wound_linen(c, head, 304, 78, 0.3, (4.0, 6.0), 1.04, 3.5, 0.15)
    _face(c, pen, 22 + tilt, awake)
    # The arms: crossed over the chest asleep; awake, raised, the hands up by the head.
    if awake:
        for sx in (-1, 1):
            x = 40 + sx * 29
            _limb(c, pen, [(x, 62), (x + sx * 2, 100)], 12, 305 + sx, 1.0)
            _limb(c, pen, [(x + sx * 2, 100), (40 + sx * 20, 62)], 11, 307 + sx, 1.03)
            _hand(c, pen, 40 + sx * 20, 56, 309 + sx, 4, 1.02)
    else:
        for sx in (1, -1):  # the right forearm lies under the left
            x = 40 + sx * 28
            _limb(c, pen, [(x, 64), (x - sx * 3, 106)], 12, 305 + sx, 0.96)
            _limb(c, pen, [(x - sx * 3, 106), (40 - sx * 17, 74)], 11, 307 + sx, 1.02)
            _hand(c, pen, 40 - sx * 18, 71, 309 + sx, 0, 1.0)
    # The light of the burner from the left, and the shade on its right.
    c.rgb *= (1.12 - 0.4 * np.linspace(0, 1, w, dtype=np.float32))[None, :, None]
    if awake:
        c.add((255, 170, 100), radial(w, h, 40, 24, 40, 40, 1.5) * 0.1 * (c.a > 0.5))
        for sx in (-1, 1):  # loose ends hanging from the wrists
            x0 = 40 + sx * 27
            _ribbon(c, pen, [(x0, 80), (x0 + sx * 2, 96), (x0 - sx, 112)], 2.6, 311 + sx, 0.9, 3)
    np.clip(c.rgb, 0, 1, out=c.rgb)
    return c


def _fallen(c, pen):
    """The mummy fallen: a heap of its torn wrappings on the case's floor, the legs still bound lying out of it,
    the head rolled aside with a dark hollow showing, and its dust settling over all."""
    w, h = c.w, c.h
    rng = np.random.default_rng(303)
    c.over((140, 124, 100), np.clip(radial(w, h, 40, 254, 39, 11, 1.2) * 0.9, 0, 0.65))  # the dust it fell to
    heap = pen.poly([(3, 257), (7, 249), (13, 242), (20, 238), (27, 232), (37, 233), (45, 229), (54, 234),
                     (58, 240), (50, 248), (44, 257)])
    cast_shadow(c, heap, 4, 2, 3, 0.6)
    wound_linen(c, heap, 319, 30, 0.5, (3.0, 5.0), 0.7, 1.5, 0.7)
    legs = pen.poly([(36, 256), (40, 246), (52, 242), (66, 242), (75, 246), (78, 251), (76, 257)])
    cast_shadow(c, legs, 3, 2, 3, 0.6)
    wound_linen(c, legs, 303, 4, 0.3, (3.5, 5.5), 0.88, 2.5, 0.4)
    # Torn strips fallen every way over the heap and out onto the floor.
    for k in range(12):
        x, y = (rng.uniform(6, 56), rng.uniform(236, 252)) if k < 9 else (rng.uniform(4, 76), 254.0)
        ang = rng.uniform(-0.7, 0.7) + (math.pi if k % 2 else 0)
        pts = [(x, y)]
        for _ in range(3):
            ang += rng.uniform(-0.9, 0.9)
            step = rng.uniform(4, 8)
            x, y = x + step * math.cos(ang), min(257.0, y + step * math.sin(ang) + 1.2)
            pts.append((x, y))
        _ribbon(c, pen, pts, rng.uniform(2.8, 4.2), 330 + k, rng.uniform(0.72, 0.95), 3, rng.uniform(0, 1.5))
    # The head, rolled on its side: one hollow looking out, the wrappings torn from its crown.
    tilt = math.radians(-28)
    skull = pen.poly([(17 + 12 * math.cos(a) * math.cos(tilt) - 10 * math.sin(a) * math.sin(tilt),
                       236 + 12 * math.cos(a) * math.sin(tilt) + 10 * math.sin(a) * math.cos(tilt))
                      for a in np.linspace(0, 2 * math.pi, 40, endpoint=False)])
    cast_shadow(c, skull, 3, 2, 2.5, 0.65)
    wound_linen(c, skull, 304, 35, 0.3, (3.5, 5.0), 0.96, 3.0, 0.25)
    c.over((78, 58, 40), np.clip(blur(pen.ellipse(7, 228, 16, 235).full(w, h), 1.2) * 1.1, 0, 0.7))
    c.over((24, 16, 10), np.clip(blur(pen.ellipse(17, 231, 24, 237).full(w, h), 1.2) * 1.3, 0, 0.92))
    c.over((30, 20, 14), np.clip(blur(pen.line([(22, 243), (27, 240)], 1.5).full(w, h), 0.7) * 1.2, 0, 0.8))
    _limb(c, pen, [(18, 252), (34, 251)], 7, 313, 0.9, 0.55, (3.0, 4.5))
    c.rgb *= (1.1 - 0.35 * np.linspace(0, 1, w, dtype=np.float32))[None, :, None]
    powder = np.clip((noise2d(w, h, rng, cell=3, octaves=2) - 0.45) * 3, 0, 1) * radial(w, h, 40, 257, 37, 6, 1.0)
    c.over((176, 160, 132), np.clip(powder * 0.9, 0, 0.8).astype(np.float32))  # its dust, in drifts on the floor
    # Dust settled where the heap faces up.
    above = np.zeros_like(c.a)
    above[2:] = c.a[:-2]
    top = np.clip(c.a - above, 0, 1) + 0.25 * (c.a > 0.5)
    c.over((172, 156, 128), np.clip(noise2d(w, h, rng, cell=4, octaves=2) * 0.5 * top, 0, 0.5).astype(np.float32))
    np.clip(c.rgb, 0, 1, out=c.rgb)
    return c


def bandage(w=60, h=18):
    """A loose end of the mummy's bandages, frayed, hanging out from its side."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    _ribbon(c, pen, [(0, 8), (18, 6), (36, 9), (50, 11), (56, 13)], 8, 306, 1.02, 9, 1.3)
    c.rgb *= (1.1 - 0.3 * np.linspace(0, 1, w, dtype=np.float32))[None, :, None]
    np.clip(c.rgb, 0, 1, out=c.rgb)
    return c


# The mummy's close-up opens over the sarcophagus it shows, right of the middle: what lies behind the mummy
# there (the wall, the winch once wound) takes no click, so a strike that comes after the close-up has gone
# does nothing.
MUMMY_DX = 180


def mummy_layers(pic):
    pic.add("mummy/back", mummy_back(), BACK_X + MUMMY_DX, BACK_Y, 50)
    for state in ("sleep", "awake", "down"):
        pic.add(f"mummy/mummy_{state}", mummy(state), 472 + MUMMY_DX, 200, 52)
    pic.add("mummy/bandage", bandage(), 560 + MUMMY_DX, 330, 53)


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
    from .kit.canvas import from_image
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

WINCH_K = 2.5  # the winch drawn as in the room (workshop_things.winch, 120 x 100 units), this much larger
WINCH_AT = (240, 230)  # where its drawing's corner lies, on the screen
CHAIN_FOOT = (387, 366)  # where the chain leaves the drum: the hook hangs below it
FLOOR = 398


def _winch(c):
    """The windlass close up: two timber trestles, the drum between them with the chain wound on it and its
    iron crank, the chain's end hanging from the drum (the hook is a thing of its own)."""
    from .things.workshop import DARK_IRON, WOOD, WOOD_DARK
    from .materials.metal import IRON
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
    from .things.workshop import DARK_IRON, WOOD
    from .materials.metal import IRON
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
    The posts the chain goes round and the hook are things of their own (minigames2.py)."""
    from .things import workshop_room as room
    from .things.fittings import H, W, floor_boards, hanging_lamp, skirting
    from .kit.blur_noise import dither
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
