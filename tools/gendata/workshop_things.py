"""The keeper's things in the workshop, painted once and drawn at the sizes the room and the close-ups need: the
paraffin burner and its three parts, the winch with its chain and hook, the posts the chain goes round, the
telescope, the jigsaw board, the sarcophagus, the torch and the keeper's bench."""
import math

import numpy as np

from .kit.blur_noise import blur, noise2d
from .kit.canvas import M, Canvas
from .kit.shade import Pen, cast_shadow, relief
from .kit.shapes import glow, radial_at
from .materials.metal import BRASS, COPPER, IRON, STEEL
from .materials.wood import wood_tex

DARK_IRON = (44, 42, 48)
PAPER = (228, 214, 176)


# --- the burner ----------------------------------------------------------------------------------
# Drawn in a 200 x 200 frame: its foot stands at y 190, its middle is x 100.

def burner_base(pen):
    """The iron stand: a ring on three feet with the socket the tank sits in."""
    for fx in (46, 100, 154):
        pen.fill(DARK_IRON, pen.poly([(fx - 6, 176), (fx + 6, 176), (fx + 9, 192), (fx - 9, 192)]), 1.5)
    pen.fill(IRON, pen.ellipse(28, 166, 172, 186), 3, gloss=0.15)
    pen.fill(DARK_IRON, pen.ellipse(40, 168, 160, 180))
    pen.fill(IRON, pen.ellipse(44, 166, 156, 178), 2)
    pen.turned((96, 94, 104), pen.rounded(84, 156, 116, 176, 3), 84, 116, gloss=0.25)
    pen.fill((30, 28, 32), pen.ellipse(88, 153, 112, 160))


def burner_tank(pen, loose=False):
    """The brass paraffin tank with its filler cap and pump; loose, it stands by itself (no socket under it)."""
    body = pen.ellipse(44, 112, 156, 176)
    pen.turned(BRASS, body, 44, 156, gloss=0.5)
    pen.c.multiply(0.72, pen.ellipse(44, 150, 156, 176) * body)  # its lower half turns away from the lamp
    relief(pen.c, body, 3 * pen.k, 0.5)
    pen.fill((150, 106, 44), pen.poly([(46, 144), (154, 144), (154, 147), (46, 147)]) * body)  # the seam
    pen.turned(BRASS, pen.rounded(60, 104, 78, 118, 3), 60, 78, gloss=0.4)  # the filler cap
    pen.fill((120, 84, 36), pen.poly([(58, 116), (80, 116), (80, 120), (58, 120)]))
    pen.turned(STEEL, pen.poly([(134, 88), (140, 88), (140, 122), (134, 122)]), 134, 140, gloss=0.5)  # the pump
    pen.fill((110, 60, 36), pen.rounded(126, 82, 148, 92, 4), 1.5, gloss=0.2)
    pen.turned(BRASS, pen.rounded(88, 110, 112, 122, 3), 88, 112, gloss=0.4)  # the riser's socket
    if loose:
        pen.fill((70, 52, 30), pen.ellipse(60, 170, 140, 180), alpha=0.5)


def burner_riser(pen):
    """The riser: a brass pipe with its red valve wheel and the vaporiser coil round its top."""
    pen.turned(BRASS, pen.poly([(95, 58), (105, 58), (105, 114), (95, 114)]), 95, 105, gloss=0.45)
    pen.turned((180, 140, 64), pen.rounded(91, 96, 109, 106, 2), 91, 109)
    pen.fill((70, 66, 70), pen.poly([(105, 99), (120, 99), (120, 103), (105, 103)]))
    pen.fill((170, 40, 30), pen.ellipse(116, 88, 134, 114, width=4), 1.5, gloss=0.3)  # the valve wheel
    pen.fill((170, 40, 30), pen.poly([(124, 90), (126, 90), (126, 112), (124, 112)]))
    pen.fill((170, 40, 30), pen.poly([(117, 100), (133, 100), (133, 102), (117, 102)]))
    for k in range(4):  # the coil
        y = 64 + k * 7
        pen.fill(COPPER, pen.ellipse(86, y, 114, y + 8, width=3), 1, gloss=0.4)


def burner_head(pen):
    """The burner's rose: a perforated brass cup on a short neck, three prongs round it for the pot."""
    pen.turned(BRASS, pen.poly([(94, 52), (106, 52), (104, 62), (96, 62)]), 94, 106)
    cup = pen.poly([(74, 34), (126, 34), (118, 52), (82, 52)])
    pen.turned(BRASS, cup, 74, 126, gloss=0.5)
    pen.fill((236, 200, 120), pen.ellipse(74, 30, 126, 38), 1.5)
    pen.fill((60, 40, 20), pen.ellipse(80, 31, 120, 37))
    for k in range(6):
        x = 82 + k * 7
        pen.fill((70, 48, 24), pen.ellipse(x, 42, x + 3, 45))
    for px, lean in ((72, -10), (100, 0), (128, 10)):
        pen.fill(IRON, pen.line([(px, 40), (px + lean, 20)], 3), 1)


def burner_flame(pen, c=None):
    """The roaring flame over the rose, and its light."""
    c = pen.c
    x, y = pen.p([(100, 30)])[0]
    k = pen.k
    c.add((255, 170, 80), glow(c.w, c.h, x, y - 12 * k, 80 * k, 2.0) * 0.6)
    pen.fill((255, 150, 40), pen.poly([(78, 32), (122, 32), (114, 10), (104, -14), (100, 2), (94, -8), (86, 12)]),
             alpha=0.85)
    pen.fill((255, 220, 120), pen.poly([(84, 32), (116, 32), (108, 12), (100, -2), (92, 14)]), alpha=0.9)
    pen.fill((120, 170, 255), pen.poly([(88, 32), (112, 32), (104, 20), (100, 14), (96, 20)]), alpha=0.9)
    c.add((255, 250, 230), radial_at(c.w, c.h, x, y - 4 * k, 10 * k, 8 * k, 1.0) * 0.8)


def burner_stage(n, w=200, h=200, ox=0.0, oy=0.0, k=1.0):
    """The burner with n - 1 parts on it; the fourth stage burns."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, ox, oy, k)
    burner_base(pen)
    if n >= 2:
        burner_tank(pen)
    if n >= 3:
        burner_riser(pen)
    if n >= 4:
        burner_head(pen)
        burner_flame(pen)
    return c


def tag(c, x, y, number, size=24, angle=-0.2):
    """A keeper's paper tag on a string, its number in ink, centred at (x, y)."""
    from .kit.text import label
    t = Canvas(size + 8, size + 8, alpha=0.0)
    tp = Pen(t, 4, 4, size / 24)
    tp.fill(PAPER, tp.poly([(0, 4), (18, 0), (24, 4), (24, 24), (0, 24)]), 1.5, 0.35)
    tp.fill((120, 100, 70), tp.ellipse(17, 3, 21, 7))
    label(t, str(number), int(size * 0.62), (50, 30, 20), t.w / 2 - 1, t.h / 2 + size * 0.08)
    from PIL import Image
    from .kit.canvas import from_image
    rot = from_image(t.image().rotate(math.degrees(angle), Image.BICUBIC, expand=True))
    cast_shadow(c, _placed_alpha(c, rot, x, y), 2, 3, 2.0, 0.45)
    c.paste(rot, int(x - rot.w / 2), int(y - rot.h / 2))


def _placed_alpha(c, piece, x, y):
    from .kit.canvas import M
    return M(piece.a, int(x - piece.w / 2), int(y - piece.h / 2))


def burner_part(n, w, h):
    """A loose part of the burner as it lies by the stand, with its numbered tag, filling a w x h picture."""
    c = Canvas(w, h, alpha=0.0)
    if n == 1:
        pen = Pen(c, w / 2 - 100 * 0.86, h - 180 * 0.86 - 4, 0.86)
        burner_tank(pen, loose=True)
        tag(c, w * 0.2, h * 0.28, 1)
    elif n == 2:
        # The riser lies on its side.
        pen = Pen(c, w / 2, h / 2 + 4, 1.0)
        piece = Canvas(200, 200, alpha=0.0)
        burner_riser(Pen(piece, 0, 0, 1.0))
        from PIL import Image
        from .kit.canvas import from_image
        turned_piece = from_image(piece.image().rotate(-80, Image.BICUBIC, center=(100, 86)))
        box = turned_piece.image().getbbox()
        part = from_image(turned_piece.image().crop(box))
        scale = min((w - 10) / part.w, (h - 14) / part.h, 0.95)
        part = from_image(part.image().resize((max(1, int(part.w * scale)), max(1, int(part.h * scale))),
                                              Image.LANCZOS))
        c.paste(part, int(w / 2 - part.w / 2), int(h / 2 - part.h / 2 + 6))
        del pen
        tag(c, w * 0.2, h * 0.3, 2)
    else:
        pen = Pen(c, w / 2 - 100 * 1.1, h / 2 - 48, 1.1)
        burner_head(pen)
        tag(c, w * 0.18, h * 0.3, 3)
    return c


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
    from .kit.shade import turned as turned_arr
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
    from .minigames2 import jigsaw_picture
    return jigsaw(open_, jigsaw_picture())


def jigsaw(open_, picture, w=120, h=100):
    """The keeper's picture puzzle on a little easel: its pieces jumbled on the board, or the picture whole
    (picture: the finished jigsaw, a Canvas)."""
    from PIL import Image
    from .kit.canvas import from_image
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


# --- the sarcophagus ------------------------------------------------------------------------------

GOLD, LAPIS, CARNELIAN = (214, 170, 72), (40, 72, 140), (160, 52, 36)


COFFIN = [(24, 0), (50, 0), (60, 12), (62, 30), (58, 40), (56, 80), (18, 80), (16, 40), (12, 30), (14, 12)]


def coffin_lid(sub):
    """The painted lid of the mummy case, drawn with sub in an 80-high frame whose middle is x 37."""
    c = sub.c
    body = sub.poly(COFFIN)
    c.over((150, 110, 60), body)
    # The headdress: gold and blue stripes falling to the shoulders.
    head = sub.poly([(22, 2), (52, 2), (60, 14), (62, 32), (52, 34), (50, 18), (24, 18), (22, 34), (12, 32),
                     (14, 14)])
    c.over(GOLD, head)
    for k in range(7):
        y = 4 + k * 4.2
        c.over(LAPIS, sub.poly([(10, y), (64, y), (64, y + 2), (10, y + 2)]) * head)
    # The gilded face, a mask: almond eyes lined in kohl under brows of lapis, the nose's ridge in the lamp's
    # light, a closed mouth.
    face = sub.poly([(29, 9.5), (45, 9.5), (47.5, 14), (47.5, 20), (45.5, 26), (41.5, 31), (37, 32.5), (32.5, 31),
                     (28.5, 26), (26.5, 20), (26.5, 14)])
    c.over((226, 184, 88), face)
    kohl = (22, 18, 24)
    for ex, side in ((32.6, -1), (41.4, 1)):
        outer, inner = ex + 2.9 * side, ex - 2.4 * side
        upper = [(inner, 17.6), (ex - 0.8 * side, 16.5), (ex + 1.2 * side, 16.4), (outer, 17.3)]
        lower = [(outer, 17.3), (ex + 1.2 * side, 18.5), (ex - 0.8 * side, 18.7), (inner, 17.6)]
        almond = sub.poly(upper + lower[1:3])
        c.over((232, 222, 196), almond)
        c.over((34, 26, 30), sub.ellipse(ex - 1.05, 16.5, ex + 1.05, 18.6) * almond)
        c.over(kohl, sub.line(upper + [(outer + 2.6 * side, 17.9)], 0.55))
        c.over(kohl, sub.line(lower, 0.3))
        c.over(LAPIS, sub.line([(inner - 0.3 * side, 15.6), (ex, 14.5), (outer + 0.5 * side, 14.8),
                                (outer + 2.8 * side, 15.6)], 0.8))
    c.over((250, 214, 120), sub.line([(36.6, 18), (36.4, 23.5)], 0.6) * face)
    c.over((170, 124, 58), sub.line([(38, 18.5), (38.6, 24)], 0.7) * face)
    c.over((150, 104, 50), sub.poly([(35.6, 24.3), (38.8, 24.3), (38.2, 25), (36.2, 25)]))
    c.over((178, 108, 70), sub.poly([(34.4, 27.2), (37.2, 26.6), (40, 27.2), (37.2, 28.6)]))
    c.over((96, 52, 36), sub.line([(34.4, 27.2), (37.2, 27.5), (40, 27.2)], 0.3))
    c.over((120, 80, 40), sub.poly([(35, 32), (39, 32), (38, 38), (36, 38)]))  # the beard
    # The broad collar in bands.
    for k, col in enumerate((CARNELIAN, GOLD, LAPIS, GOLD, CARNELIAN)):
        r = 14 + k * 3
        c.over(col, sub.arc(37 - r - 6, 22, 37 + r + 6, 22 + 2 * r + 2, 20, 160, 3) * body)
    # Crossed arms and a column of signs down the front.
    c.over((200, 150, 70), sub.poly([(18, 50), (56, 44), (56, 49), (18, 55)]) * body)
    c.over((180, 130, 60), sub.poly([(18, 44), (56, 50), (56, 55), (18, 49)]) * body)
    c.over((232, 214, 160), sub.poly([(31, 57), (43, 57), (43, 79), (31, 79)]))
    for k in range(5):
        y = 59 + k * 4
        c.over((30, 30, 40) if k % 2 else CARNELIAN, sub.poly([(33 + (k % 3), y), (40 - (k % 2), y),
                                                               (40 - (k % 2), y + 2), (33 + (k % 3), y + 2)]))
    for y in (60, 72):
        c.over(LAPIS, sub.poly([(17, y), (57, y), (57, y + 2), (17, y + 2)]) * body)
    relief(c, body, 3 * sub.k, 0.55, gloss=0.12)
    relief(c, face, 2 * sub.k, 0.5, gloss=0.2)
    _aged(sub, body, face)
    return body


def _aged(sub, body, face):
    """Age on the painted case: paint and gilt worn away in patches, a net of fine cracks, the workshop's lamp
    from the upper left and the shade to the right and below."""
    c = sub.c
    rng = np.random.default_rng(411)
    inside = body.full(c.w, c.h)
    worn = np.clip(noise2d(c.w, c.h, rng, cell=max(2, int(3 * sub.k)), octaves=3) * 2.4 - 1.3, 0, 1)
    c.over((112, 84, 52), M(worn * inside * (0.7 - 0.55 * face.full(c.w, c.h)), 0, 0))  # the face kept best
    for _ in range(16):
        x, y = rng.uniform(14, 60), rng.uniform(2, 78)
        pts = [(x, y)]
        for _ in range(int(rng.integers(3, 7))):
            x, y = x + rng.uniform(-2.5, 2.5), y + rng.uniform(0.8, 3.0)
            pts.append((x, y))
        c.over((46, 30, 20), M(sub.line(pts, 0.35).full(c.w, c.h) * inside * 0.75, 0, 0))
    x0, y0 = sub.p([(12, 0)])[0]
    x1, y1 = sub.p([(62, 80)])[0]
    yy, xx = np.mgrid[0:c.h, 0:c.w].astype(np.float32)
    shade = np.clip((xx - x0) / max(1.0, x1 - x0) * 0.7 + (yy - y0) / max(1.0, y1 - y0) * 0.4, 0, 1) ** 1.3
    c.multiply(0.55, M(shade * inside, 0, 0))
    c.add((255, 176, 100), M(np.clip(1 - shade * 1.6, 0, 1) * inside * 0.12, 0, 0))


def sarcophagus(state, w=200, h=180, k=1.8):
    """The mummy case standing by the wall: sealed; its lid drawn aside by the winch's chain with the wrapped
    mummy inside ("lifted"); or open and empty (True). Its middle is x 90."""
    from PIL import Image
    from .kit.canvas import from_image
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    foot = h - 8
    sub = Pen(c, 90 - 37 * k, foot - 80 * k, k)
    pen.fill((96, 72, 44), pen.poly([(90 - 52, foot - 2), (90 + 52, foot - 2), (90 + 56, foot + 6),
                                     (90 - 56, foot + 6)]), 1.5)  # the plinth
    if state is False or state == "sealed":
        coffin_lid(sub)
        return c
    # The case itself: its rim and the dark inside.
    case = sub.poly(COFFIN)
    c.over((120, 86, 48), case)
    inner = sub.poly([(26, 4), (48, 4), (56, 14), (57, 30), (53, 40), (52, 77), (22, 77), (21, 40), (17, 30),
                      (18, 14)])
    c.over((26, 18, 14), inner)
    relief(c, case, 2.5 * k, 0.5)
    c.multiply(0.6, sub.poly([(22, 4), (52, 4), (50, 12), (24, 12)]))  # the shadow under the top
    if state == "lifted":
        # The mummy in its wrappings, wound as the close-up shows it, in narrower strips at this size.
        from .materials.cloth import wound_linen
        m = sub.poly([(30, 6), (44, 6), (50, 20), (48, 40), (46, 76), (28, 76), (26, 40), (24, 20)])
        cast_shadow(c, m, 3, 3, 3, 0.5)
        wound_linen(c, m, 307, widths=(3.5, 5.0), tone=1.05, bow=1.0, gaps=0.15)
        for ex in (33, 40):
            c.over((34, 24, 18), M(blur(sub.ellipse(ex, 12.5, ex + 3.5, 15.5).full(w, h), 0.8), 0, 0))
    else:
        # Open and empty: dust and rags on its floor.
        c.over((150, 136, 110), sub.poly([(24, 66), (50, 62), (52, 77), (22, 77)]))
        c.over((120, 108, 86), sub.poly([(28, 58), (40, 60), (38, 64), (26, 63)]))
    # The lid drawn aside to the right, hung on the winch's chain.
    lid = Canvas(w, h, alpha=0.0)
    coffin_lid(Pen(lid, 90 - 37 * k, foot - 80 * k, k))
    turned_lid = from_image(lid.image().rotate(-9, Image.BICUBIC, center=(90, foot - 40 * k),
                                                translate=(64, -10)))
    cast_shadow(c, M(turned_lid.a), -6, 6, 5, 0.55)
    c.paste(turned_lid, 0, 0)
    pen.fill((120, 118, 128), pen.line([(154, 0), (162, 30)], 2.5), 1, gloss=0.3)
    return c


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


def bench(w=230, h=150):
    """The keeper's shelves on the wall over his bench, crowded with his things: jars and tins, bottles, boxes,
    brushes, twine and his oil can."""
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


def burner_object(open_, w=120, h=100):
    """The burner on the work table: its stand with the three parts lying by it (to be put together in the
    close-up), or put together and burning, its flame at (60, 10)."""
    c = Canvas(w, h, alpha=0.0)
    k = 0.5
    pen = Pen(c, 60 - 100 * k, h - 4 - 192 * k, k)
    if open_:
        burner_base(pen)
        burner_tank(pen)
        burner_riser(pen)
        burner_head(pen)
        burner_flame(pen)
        return c
    # Its parts packed in a little crate (the crate covers the picture's middle, where a click takes the
    # burner), the riser and the rose showing over its rim; the stand and the tank beside it.
    k = 0.5
    burner_riser(Pen(c, 70 - 100 * k, -2, k))
    burner_head(Pen(c, 48 - 100 * k, 16, k))
    crate = Pen(c, 0, 0, 1).poly([(34, 46), (86, 46), (86, 96), (34, 96)])
    c.over(wood_tex(w, h, (136, 96, 60), 79, 0.25, along_y=False), crate)
    relief(c, crate, 2, 0.6)
    pen = Pen(c, 0, 0, 1)
    for y in (62, 79):
        c.multiply(0.55, pen.poly([(34, y), (86, y), (86, y + 1.5), (34, y + 1.5)]))
    c.over((40, 28, 18), pen.poly([(36, 46), (84, 46), (84, 49), (36, 49)]))
    burner_base(Pen(c, 22 - 100 * 0.3, h - 3 - 192 * 0.3, 0.3))
    burner_tank(Pen(c, 102 - 100 * 0.3, h - 3 - 180 * 0.3, 0.3), loose=True)
    return c
