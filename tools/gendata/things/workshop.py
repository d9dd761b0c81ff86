"""The keeper's things in the workshop, painted once and drawn at the sizes the room and the close-ups need: the
winch with its chain and hook, the posts the chain goes round, the telescope, the jigsaw board and its picture,
the torch, the keeper's bench and a coil of rope on its peg (the burner and the mummy case have modules of
their own)."""
import functools
import math

import numpy as np

from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import glow, polygon, radial
from ..materials.metal import BRASS, IRON, STEEL
from ..materials.wood import wood_tex

DARK_IRON = (44, 42, 48)
PAPER = (228, 214, 176)


# --- the winch, its hook and chain, and the posts --------------------------------------------------

WOOD = (120, 84, 54)
WOOD_DARK = (70, 48, 32)


def hook(w=60, h=64):
    """The winch's iron hook with the eye the chain hangs from."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, w / 60)
    pen.fill(IRON, pen.ellipse(22, 0, 38, 16, width=4), 2, 0.6, gloss=0.3)
    pen.turned(IRON, pen.poly([(26, 14), (34, 14), (34, 36), (26, 36)]), 26, 34, gloss=0.4)
    pen.fill(IRON, pen.arc(10, 22, 50, 62, 0, 200, 7), 2.5, 0.6, gloss=0.35)
    pen.fill(IRON, pen.poly([(8, 38), (14, 30), (16, 42)]), 1.5)  # the barb
    pen.fill((140, 136, 146), pen.arc(12, 24, 48, 60, 20, 110, 2), alpha=0.6)
    return c


def chain_link(w=14, h=55):
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    pen.fill((112, 110, 120), pen.ellipse(1, 1, w - 1, h - 1, width=3.5), 1.5, 0.6, gloss=0.35)
    return c


def post(state, w=50, h=120):
    """A timber post of the boathouse floor with an iron cap; "ready" it is lit as the chain comes near,
    "tied" the chain is wound round it."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    body = pen.rounded(6, 14, w - 6, h - 2, 4)
    tex = wood_tex(w, h, WOOD, 71, 0.3)
    from ..kit.shade import turned as turned_arr
    light = turned_arr(w, h, 6, w - 6, (255, 255, 255), gloss=0.15, floor=0.3)
    c.over(np.clip(tex * light * 1.15, 0, 1), body)
    for y in (30, h - 22):  # iron bands
        pen.turned(IRON, pen.poly([(5, y), (w - 5, y), (w - 5, y + 6), (5, y + 6)]), 5, w - 5, gloss=0.3)
    pen.turned(DARK_IRON, pen.ellipse(2, 4, w - 2, 20), 2, w - 2, gloss=0.35)  # the cap
    pen.fill((96, 94, 104), pen.ellipse(6, 4, w - 6, 12), 1.5)
    if state == "ready":
        c.add((255, 200, 110), glow(w, h, w / 2, 40, 60, 1.6).full(w, h) * c.a * 0.35)
        edge = np.clip(c.a - np.roll(c.a, 2, axis=1), 0, 1)
        c.add((255, 220, 140), edge * 0.6)
    if state == "tied":
        for k in range(3):
            y = 38 + k * 12
            pen.fill((150, 148, 158), pen.ellipse(2, y, w - 2, y + 12, width=4), 1.5, 0.6, gloss=0.3)
            c.multiply(0.55, pen.poly([(4, y + 1), (w - 4, y + 1), (w - 4, y + 5), (4, y + 5)]))
    return c


def winch(open_, w=120, h=100):
    """The windlass on the floor: two timber trestles, the drum between them with its crank, the chain off the
    drum down to the hook (shut) or wound up on the drum (open; lifted_winch leads it on to the lid)."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    for x in (18, 86):  # the trestles
        for pts in ([(x, 36), (x + 8, 36), (x - 4, 96), (x - 12, 96)], [(x, 36), (x + 8, 36), (x + 20, 96),
                                                                          (x + 12, 96)]):
            c.over(wood_tex(w, h, WOOD, 72), pen.poly(pts))
            relief(c, pen.poly(pts), 2, 0.5)
        pen.fill(WOOD_DARK, pen.poly([(x - 8, 92), (x + 16, 92), (x + 16, 97), (x - 8, 97)]), 1)
    drum = pen.poly([(24, 32), (94, 32), (94, 54), (24, 54)])
    pen.turned_y(WOOD, drum, 32, 54, gloss=0.2)
    rope_rows = 5 if not open_ else 8
    for k in range(rope_rows):  # chain turns on the drum
        x = 30 + k * 8
        pen.fill((130, 128, 138), pen.ellipse(x, 31, x + 7, 55, width=2.2), 1, 0.5, gloss=0.3)
    for x in (22, 92):
        pen.turned(DARK_IRON, pen.ellipse(x - 5, 36, x + 5, 50), x - 5, x + 5)
    # The crank on the right.
    pen.fill(IRON, pen.line([(98, 43), (110, 43), (110, 22)], 4), 1.5, gloss=0.3)
    pen.turned((110, 60, 36), pen.rounded(106, 10, 114, 26, 3), 106, 114)
    if not open_:
        # The chain hangs from the drum; the hook at its foot.
        for k in range(5):
            y = 54 + k * 7
            pen.fill((130, 128, 138), pen.ellipse(56 if k % 2 else 57, y, 62 if k % 2 else 61, y + 9, width=2), 1)
        hk = hook(20, 22)
        c.paste(hk, 49, 88 - 12)
    return c


def chain_run(c, pts, dx=0, dy=0):
    """A taut chain along the points (in c's pixels, moved by dx, dy): its links side on and face on in turn."""
    pen = Pen(c, dx, dy, 1)
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        pen.fill((120, 118, 128), pen.line([(x0, y0), (x1, y1)], 2.6), 1, gloss=0.3)
        n = max(1, int(np.hypot(x1 - x0, y1 - y0) / 7))
        for k in range(n):
            x, y = x0 + (x1 - x0) * (k + 0.5) / n, y0 + (y1 - y0) * (k + 0.5) / n
            if k % 2:
                pen.fill((96, 94, 104), pen.ellipse(x - 3, y - 3, x + 3, y + 3, width=1.4))


def lifted_winch(winch_pic, winch_at, drum, posts, block, lid, w, h, x0, y0):
    """The winch (its picture winch_pic, open) once it holds the sarcophagus's lid: the chain wound up from its
    drum, round the posts, over the block hung from the beam above, and down to the lid. Points are the room's;
    the picture's corner is x0, y0."""
    c = Canvas(w, h, alpha=0.0)
    c.paste(winch_pic, winch_at[0] - x0, winch_at[1] - y0)
    bx, by = block
    chain_run(c, [drum] + list(posts) + [(bx + 8, by), lid], -x0, -y0)
    pen = Pen(c, -x0, -y0, 1)
    pen.fill(DARK_IRON, pen.line([(bx, by - 18), (bx, by - 6)], 3), 1)  # the block's hook on the beam
    pen.turned(DARK_IRON, pen.rounded(bx - 7, by - 9, bx + 7, by + 11, 4), bx - 7, bx + 7, gloss=0.3)
    pen.fill((150, 146, 150), pen.ellipse(bx - 3, by - 2, bx + 3, by + 4), 1)  # the sheave's pin
    return c


# --- the telescope ------------------------------------------------------------------------------

def telescope(open_, w=120, h=100, foot=84):
    """The keeper's brass telescope on its wooden tripod, pointing out of the window to sea; open, a glint of
    the light it found shines in its lens."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    hx, hy = 58, 44  # the head of the tripod
    for fx in (30, 60, 92):
        leg = pen.poly([(hx - 2, hy), (hx + 2, hy), (fx + 2, foot), (fx - 2, foot)])
        c.over(wood_tex(w, h, WOOD, 73, along_y=True), leg)
        relief(c, leg, 1.2, 0.5)
        pen.turned(BRASS, pen.poly([(fx - 3, foot - 4), (fx + 3, foot - 4), (fx + 3, foot), (fx - 3, foot)]),
                   fx - 3, fx + 3)
    pen.turned(BRASS, pen.rounded(hx - 6, hy - 4, hx + 6, hy + 6, 2), hx - 6, hx + 6, gloss=0.5)
    # The tube in three drawn sections, rising to the right.
    angle = -0.34
    ca, sa = math.cos(angle), math.sin(angle)

    def section(t0, t1, r0, r1, col, gloss=0.5):
        ax, ay = hx - 40 * ca, hy + 6 - 40 * sa
        p0 = (ax + t0 * ca, ay + t0 * sa)
        p1 = (ax + t1 * ca, ay + t1 * sa)
        nx, ny = -sa, ca
        pts = [(p0[0] - nx * r0, p0[1] - ny * r0), (p1[0] - nx * r1, p1[1] - ny * r1),
               (p1[0] + nx * r1, p1[1] + ny * r1), (p0[0] + nx * r0, p0[1] + ny * r0)]
        m = pen.poly(pts)
        c.over(col, m)
        # Light along the top of the tube, dark along its belly.
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
        across = ((xx - p0[0]) * nx + (yy - p0[1]) * ny) / max(r0, r1)
        shade = np.clip(0.75 - 0.45 * across, 0.3, 1.2) + gloss * np.exp(-((across + 0.45) * 4) ** 2)
        c.rgb = np.where(m.full(w, h)[..., None] > 0, np.clip(c.rgb * shade[..., None], 0, 1), c.rgb)
        return p1
    section(0, 24, 3.5, 3.5, (150, 112, 52))  # the eyepiece
    section(22, 50, 5.5, 5.5, BRASS)
    section(48, 92, 7.5, 8.5, (176, 134, 60))
    end = section(90, 100, 10, 10, BRASS, 0.7)  # the dew cap
    pen.fill((40, 40, 60), pen.ellipse(end[0] - 3, end[1] - 9, end[0] + 3, end[1] + 9))
    if open_:
        c.add((255, 250, 220), glow(w, h, end[0], end[1], 18, 2.2).full(w, h) * 0.9)
    return c


# --- the torch ------------------------------------------------------------------------------------

def torch(w, h, lit=True, angle=-0.18):
    """The old torch: a wooden handle with a head of pitch-soaked rags, burning."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    y = int(h * 0.58)  # the shaft crosses the picture's middle, where a click takes it
    shaft = pen.poly([(2, y - 2), (w * 0.62, y - 6), (w * 0.62, y + 1), (2, y + 3)])
    c.over(wood_tex(w, h, (112, 74, 44), 74, along_y=False), shaft)
    relief(c, shaft, 1.5, 0.6)
    hx = w * 0.62
    head = pen.rounded(hx - 2, y - 12, hx + 16, y + 5, 5)
    pen.fill((60, 44, 32), head, 2, 0.6)
    for k in range(3):
        pen.fill((90, 70, 48), pen.line([(hx + k * 5, y - 11), (hx + 3 + k * 5, y + 4)], 1.5))
    if lit:
        fx, fy = hx + 8, y - 10
        reach = max(8.0, min(fx, w - fx, fy - 6, h - fy + 6) - 1)
        c.add((255, 160, 60), glow(w, h, fx, fy - 6, reach, 1.6).full(w, h) * 0.55)
        flame = Pen(c, fx, fy, min(1.0, (fy - 2) / 26))
        flame.fill((255, 140, 40), flame.poly([(-9, 2), (9, 2), (7, -10), (2, -26), (-1, -14), (-6, -20), (-6, -8)]),
                   alpha=0.9)
        flame.fill((255, 226, 130), flame.poly([(-5, 2), (6, 2), (3, -9), (0, -16), (-3, -8)]), alpha=0.95)
    return c


# --- the jigsaw -----------------------------------------------------------------------------------

def jigsaw_object(open_):
    return jigsaw(open_, jigsaw_picture())


def jigsaw(open_, picture, w=120, h=100):
    """The keeper's picture puzzle on a little easel: its pieces jumbled on the board, or the picture whole
    (picture: the finished jigsaw, a Canvas)."""
    from PIL import Image
    from ..kit.canvas import from_image
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    # The easel's back leg and foot.
    pen.fill(WOOD_DARK, pen.poly([(70, 30), (76, 30), (96, 96), (90, 96)]), 1)
    x0, y0, x1, y1 = 12, 22, 108, 90
    frame = pen.poly([(x0, y0), (x1, y0), (x1 + 2, y1), (x0 - 2, y1)])
    c.over(wood_tex(w, h, (128, 88, 52), 75), frame)
    relief(c, frame, 2.5, 0.6)
    ix0, iy0, ix1, iy1 = x0 + 6, y0 + 6, x1 - 6, y1 - 6
    iw, ih = ix1 - ix0, iy1 - iy0
    c.over((34, 30, 26), pen.poly([(ix0, iy0), (ix1, iy0), (ix1, iy1), (ix0, iy1)]))
    small = from_image(picture.image().resize((iw, ih), Image.LANCZOS))
    if open_:
        c.paste(small, ix0, iy0)
        for gx in (1, 2):
            c.multiply(0.8, pen.poly([(ix0 + iw * gx / 3 - 0.5, iy0), (ix0 + iw * gx / 3 + 0.5, iy0),
                                      (ix0 + iw * gx / 3 + 0.5, iy1), (ix0 + iw * gx / 3 - 0.5, iy1)]))
        c.multiply(0.8, pen.poly([(ix0, iy0 + ih / 2 - 0.5), (ix1, iy0 + ih / 2 - 0.5), (ix1, iy0 + ih / 2 + 0.5),
                                  (ix0, iy0 + ih / 2 + 0.5)]))
    else:
        tw, th = iw // 3, ih // 2
        places = [(2, 1, 4, 6, -8), (0, 0, 0, 0, 0), (1, 1, -3, -4, 6), (2, 0, 2, 3, 10), (0, 1, 8, -2, -5),
                  (1, 0, -6, 5, 14)]
        for k, (gx, gy, dx, dy, turn) in enumerate(places):
            src = [(1, 0), (0, 0), (2, 1), (1, 1), (0, 1), (2, 0)][k]
            piece = small.crop(src[0] * tw, src[1] * th, tw, th)
            piece.rgb[:1] *= 1.3
            piece.rgb[-1:] *= 0.5
            piece.rgb[:, -1:] *= 0.6
            img = piece.image().rotate(turn, Image.BICUBIC, expand=True)
            rot = from_image(img)
            px = int(ix0 + gx * tw + dx - (rot.w - tw) / 2)
            py = int(iy0 + gy * th + dy - (rot.h - th) / 2)
            cast_shadow(c, M(rot.a, px, py), 1.5, 2, 1.5, 0.55)
            c.paste(rot, px, py)
        c.a = np.where(c.a > 0, c.a, 0)
    # Keep the pieces within the frame's edge: the frame's rim is drawn over them again.
    rim = pen.poly([(x0, y0), (x1, y0), (x1 + 2, y1), (x0 - 2, y1)]).full(w, h) - \
        pen.poly([(ix0, iy0), (ix1, iy0), (ix1, iy1), (ix0, iy1)]).full(w, h)
    rim = np.clip(rim, 0, 1)
    c.over(wood_tex(w, h, (128, 88, 52), 75), rim)
    relief(c, frame, 2.5, 0.6)
    # The easel's ledge and front feet.
    pen.fill((110, 74, 44), pen.poly([(x0 - 6, y1), (x1 + 6, y1), (x1 + 6, y1 + 5), (x0 - 6, y1 + 5)]), 1.5)
    for fx in (18, 98):
        pen.fill(WOOD_DARK, pen.poly([(fx, y1 + 5), (fx + 5, y1 + 5), (fx + 6, 97), (fx - 1, 97)]), 1)
    return c


JIG_TILE = 80  # a jigsaw piece's side: the picture is 3 x 2 of them


@functools.lru_cache(maxsize=1)
def jigsaw_picture():
    """The keeper's boat moored before the boathouse at dusk, painted like the harbour and cut to the
    jigsaw's size."""
    from PIL import Image
    from . import harbour_town as harbour, keeper_boat, pier
    from ..materials import sea_sky, wood
    from ..kit.canvas import from_image
    W, H = sea_sky.W, sea_sky.H
    rng = np.random.default_rng(5)
    c = Canvas(W, H)
    sea_sky.sky(c, rng)
    sea_sky.far_land(c, rng)
    sea_sky.sea(c, rng)
    harbour.quay(c, rng)
    top = harbour.QUAY_TOP - 10
    # The boathouse on the quay: a plank shed under a gable roof, its door shut.
    x0, x1 = 150, 420
    wood.plank_panel(c, x0, top - 170, x1, top, 9, (112, 74, 50), (58, 38, 28))
    c.over((70, 40, 36), polygon(W, H, [(x0 - 20, top - 168), (x1 + 20, top - 168), ((x0 + x1) / 2, top - 250)]))
    c.over((120, 60, 50), polygon(W, H, [(x0 - 10, top - 172), (x1 + 10, top - 172), ((x0 + x1) / 2, top - 240)]))
    door = pier.pier_boathouse()[0]
    c.paste(door, int((x0 + x1) / 2 - door.w / 2), top - door.h)
    lx, ly = harbour.lantern_post(c, 470, top, 80, rng)
    harbour.lamp_light(c, lx, ly, top, top + 60, rng)
    # The keeper's boat (drawn as in every scene), her lamp burning on the mast.
    boat, pts = keeper_boat.paint(300, "furled", "lit", "dusk", window=True)
    c.paste(boat, int(260 - pts["hull"][0]), int(harbour.QUAY_TOP + 96 - pts["water"]))
    c.rgb *= (1 - 0.35 * (1 - radial(W, H, 420, 560, 520, 360, 0.8)))[..., None]
    part = c.crop(100, 300, 720, 480).image_rgb()
    return from_image(part.resize((3 * JIG_TILE, 2 * JIG_TILE), Image.LANCZOS).convert("RGBA"))


# --- the keeper's bench: two shelves crowded with his things ----------------------------------------

def _tin(pen, x, base, w, h, col, label_col=None):
    m = pen.poly([(x, base - h), (x + w, base - h), (x + w, base), (x, base)])
    pen.turned(col, m, x, x + w, gloss=0.3)
    if label_col:
        pen.turned(label_col, pen.poly([(x, base - h * 0.7), (x + w, base - h * 0.7), (x + w, base - h * 0.25),
                                        (x, base - h * 0.25)]), x, x + w, gloss=0.1)
    pen.fill(tuple(min(255, int(v * 1.2)) for v in col), pen.ellipse(x, base - h - 2, x + w, base - h + 2))


def _jar(pen, x, base, w, h, contents):
    glass = pen.rounded(x, base - h, x + w, base, 3)
    pen.turned(contents, pen.rounded(x + 1, base - h * 0.7, x + w - 1, base, 3), x, x + w, gloss=0.1)
    pen.c.over((200, 220, 220), glass * 0.18)
    pen.fill((120, 90, 60), pen.poly([(x + 1, base - h - 3), (x + w - 1, base - h - 3), (x + w - 1, base - h + 2),
                                      (x + 1, base - h + 2)]), 1)
    pen.c.add((255, 255, 255), pen.poly([(x + 2, base - h + 3), (x + 4, base - h + 3), (x + 4, base - 3),
                                         (x + 2, base - 3)]) * 0.35)


def _bottle(pen, x, base, w, h, col):
    body = pen.rounded(x, base - h * 0.62, x + w, base, 3)
    neck = pen.poly([(x + w * 0.35, base - h), (x + w * 0.65, base - h), (x + w * 0.65, base - h * 0.6),
                     (x + w * 0.35, base - h * 0.6)])
    pen.turned(col, body, x, x + w, gloss=0.6)
    pen.turned(col, neck, x + w * 0.35, x + w * 0.65, gloss=0.5)
    pen.fill((150, 110, 70), pen.poly([(x + w * 0.33, base - h - 4), (x + w * 0.67, base - h - 4),
                                       (x + w * 0.67, base - h), (x + w * 0.33, base - h)]))


def _box(pen, x, base, w, h, col):
    m = pen.poly([(x, base - h), (x + w, base - h), (x + w, base), (x, base)])
    pen.c.over(wood_tex(pen.c.w, pen.c.h, col, int(x * 7 + h)), m)
    relief(pen.c, m, 1.5, 0.55)
    pen.fill(tuple(int(v * 1.25) for v in col), pen.poly([(x, base - h), (x + w, base - h), (x + w - 3, base - h - 4),
                                                           (x + 3, base - h - 4)]))


def bench(w=230, h=150, oilcan=True):
    """The keeper's shelves on the wall over his bench, crowded with his things: jars and tins, bottles, boxes,
    brushes, twine and his oil can (without it once the bench is searched)."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    shelves = (52, 112)
    for y in shelves:  # brackets under each shelf
        for x in (24, w - 30):
            pen.fill(DARK_IRON, pen.poly([(x, y + 6), (x + 6, y + 6), (x + 6, y + 26), (x, y + 8)]), 1)
            pen.fill(DARK_IRON, pen.line([(x + 1, y + 8), (x + 6, y + 24)], 2.5))
    upper, lower = shelves
    # The top shelf: jars, tins, a bottle and a box.
    _jar(pen, 14, upper, 16, 26, (120, 150, 90))
    _jar(pen, 33, upper, 14, 20, (190, 150, 80))
    _tin(pen, 52, upper, 18, 24, (60, 90, 120), (220, 200, 150))
    _bottle(pen, 74, upper, 13, 40, (60, 110, 70))
    _box(pen, 92, upper, 38, 20, (130, 92, 56))
    _tin(pen, 96, upper - 20, 14, 12, (150, 60, 40))
    _jar(pen, 134, upper, 18, 30, (100, 80, 60))
    for k, ang in enumerate((-0.3, -0.1, 0.15, 0.35)):  # brushes in a tin
        bx = 165 + k * 3
        pen.fill((180, 150, 100), pen.line([(bx, upper - 16), (bx + math.sin(ang) * 22, upper - 38)], 2))
        pen.fill((50, 40, 34), pen.ellipse(bx + math.sin(ang) * 22 - 3, upper - 44, bx + math.sin(ang) * 22 + 3,
                                           upper - 34))
    _tin(pen, 160, upper, 20, 18, (110, 110, 120))
    _bottle(pen, 190, upper, 12, 34, (120, 70, 40))
    _tin(pen, 206, upper, 14, 16, (170, 140, 60), (90, 50, 30))
    # The lower shelf: a coil of twine, a plane, the oil can, a lantern glass, boxes.
    for k in range(4):
        pen.fill((190, 170, 120), pen.ellipse(12 + k, lower - 22 + k, 42 - k, lower - k, width=2.5), 1)
    plane = pen.poly([(48, lower - 12), (96, lower - 12), (92, lower), (50, lower)])
    c.over(wood_tex(w, h, (150, 104, 60), 77), plane)
    relief(c, plane, 1.5, 0.5)
    pen.fill((120, 40, 30), pen.rounded(58, lower - 20, 74, lower - 10, 4), 1.5)
    pen.fill(STEEL, pen.poly([(78, lower - 18), (82, lower - 18), (84, lower - 12), (80, lower - 12)]))
    # The oil can (what the bench is searched for), half hidden behind a box.
    if oilcan:
        pen.turned((150, 40, 30), pen.rounded(104, lower - 28, 128, lower, 4), 104, 128, gloss=0.4)
        pen.fill((120, 116, 112), pen.line([(126, lower - 20), (142, lower - 36)], 3), 1)
        pen.fill((60, 40, 30), pen.arc(106, lower - 38, 124, lower - 20, 180, 360, 2.5))
    _box(pen, 118, lower, 34, 16, (110, 80, 50))
    _jar(pen, 156, lower, 20, 28, (170, 170, 150))
    _tin(pen, 180, lower, 16, 20, (80, 100, 70))
    _tin(pen, 198, lower, 22, 14, (140, 120, 90))
    # The shelves' boards over what stands on them.
    for y in shelves:
        board = pen.poly([(4, y), (w - 4, y), (w - 4, y + 7), (4, y + 7)])
        c.over(wood_tex(w, h, (118, 80, 50), 78 + y, along_y=False), board)
        relief(c, board, 1.5, 0.6)
    return c


# --- a coil of rope hung on a peg ------------------------------------------------------------

def rope_coil(c, cx, cy, r, turns=9):
    """A coil of rope hung on a peg of the wall, its end hanging down."""
    pen = Pen(c, 0, 0, 1)
    peg = pen.poly([(cx - 4, cy - r - 8), (cx + 4, cy - r - 8), (cx + 4, cy - r + 6), (cx - 4, cy - r + 6)])
    pen.fill((70, 48, 32), peg, 1.5)
    body = pen.ellipse(cx - r, cy - r, cx + r, cy + r * 1.1)
    cast_shadow(c, body, 8, 10, 6, 0.5)
    for k in range(turns):
        rr = r - k * 1.6
        ring = pen.ellipse(cx - rr, cy - rr, cx + rr, cy + rr * 1.1, width=4.5)
        pen.fill((170, 140, 96) if k % 2 else (150, 122, 82), ring, 2, 0.55)
    c.multiply(0.5, pen.ellipse(cx - r + 12, cy - r + 12, cx + r - 12, cy + r * 1.1 - 12))
    tail = pen.line([(cx + r * 0.4, cy + r), (cx + r * 0.5, cy + r + 30), (cx + r * 0.2, cy + r + 52)], 4.5)
    cast_shadow(c, tail, 6, 8, 4, 0.4)
    pen.fill((160, 132, 90), tail, 2, 0.55)
