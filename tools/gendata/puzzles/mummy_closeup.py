"""The mummy's close-up, painted as what it shows: the mummy standing in its open case in
the boathouse (asleep, awake, or fallen into a heap of its torn wrappings), the case's gilded rim, the canopic
jars and the winch's chain on the floor before it. It keeps the places and sizes its puzzle reads (workshop.py
gives them)."""
import math

import numpy as np

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial
from ..materials.cloth import LINEN, wound_linen
from ..materials.wood import wood_tex
from ..things.closeup import BACK_H, BACK_W, BACK_X, BACK_Y, back_canvas, finish_back
from ..things.mummy_case import CARNELIAN, COFFIN, GOLD, LAPIS
from .workshop_closeups import CASE_FOOT


# --- the mummy ------------------------------------------------------------------------------------------

CASE_K = 3.95  # the case's scale: COFFIN's 80 units high
# The close-up stands in the screen's middle, as every close-up does, and the case stands in it right of the
# middle, its lid leaning at the left: behind the mummy lies the wall between the window and the winch, which
# takes no click (the winch is wound by then), so a strike that comes after the close-up has gone does nothing.
CASE_X = 622  # the case's middle, on the screen
LID_X = 360  # the lid's


def _case_pen(c):
    """A pen drawing the case (COFFIN's frame, middle x 37) on the close-up's backdrop, in the case's units."""
    return Pen(c, CASE_X - BACK_X - 37 * CASE_K, CASE_FOOT - BACK_Y - 80 * CASE_K, CASE_K)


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
    # The lid leaning against the wall at the left, turned half away, on the winch's chain.
    lid = Canvas(BACK_W, BACK_H, alpha=0.0)
    from ..things.mummy_case import coffin_lid
    coffin_lid(Pen(lid, LID_X - BACK_X - 37 * 3.5, CASE_FOOT - 4 - BACK_Y - 80 * 3.5, 3.5))
    lid.rgb *= 0.4
    cast_shadow(c, M(lid.a, 0, 0), -10, 6, 8, 0.6)
    c.paste(lid, 0, 0)
    pen.fill((120, 118, 128), pen.line([(LID_X + 2, BACK_Y), (LID_X, 200)], 3), 1, gloss=0.3)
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
    plinth = pen.poly([(CASE_X - 112, CASE_FOOT - 8), (CASE_X + 112, CASE_FOOT - 8), (CASE_X + 124, CASE_FOOT + 10),
                       (CASE_X - 124, CASE_FOOT + 10)])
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
    for jx, h, lid in ((CASE_X - 178, 58, "jackal"), (CASE_X - 138, 48, "man")):  # the jars, alabaster with painted lids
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
    # The chain: links lying slack from the lid's foot across the boards, out to the left.
    x, y, ang = LID_X - 50.0, floor - 2.0, 0.5
    for k in range(13):
        d = (-math.cos(ang), math.sin(ang))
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
        x, y = rng.uniform(CASE_X - 82, CASE_X + 88), rng.uniform(floor + 10, floor + 60)
        dx = rng.uniform(18, 34)
        _ribbon(c, pen, [(x, y), (x + dx * 0.5, y + rng.uniform(-5, 5)), (x + dx, y + rng.uniform(-3, 6))], 4.5,
                217 + k, rng.uniform(0.6, 0.8), 3, rng.uniform(0, 1.2))
    c.add((180, 160, 130), radial(BACK_W, BACK_H, CASE_X - BACK_X, floor + 20 - BACK_Y, 150, 24, 1.5) * 0.12)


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


def mummy_layers(pic):
    pic.add("mummy/back", mummy_back(), BACK_X, BACK_Y, 50)
    for state in ("sleep", "awake", "down"):
        pic.add(f"mummy/mummy_{state}", mummy(state), CASE_X - 40, 200, 52)
    pic.add("mummy/bandage", bandage(), CASE_X + 48, 330, 53)
