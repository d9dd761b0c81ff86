"""The hairpin lock of the study's little door and of the sea chest on the quay: its brass case set
in the door's panels or the chest's planks, the plug the pick turns, the pins, the pointer and the hairpin, and
the layers of its close-up."""
import math

import numpy as np

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial
from ..materials.metal import IRON, brass_fill, engraved, screw
from ..materials.wood import WALNUT, wood_tex
from .closeup import BACK_H, BACK_W, BACK_X, BACK_Y, back_canvas, finish_back


# --- the door lock (the little door's, and the sea chest's in the harbour) -----------------------------------

LOCK_CENTRE = (512, 380)
PIN_STEP = 0.34557518  # the arrow's turn per pin set


def _lock_surround(kind):
    """What the lock is set in: "door", the little door's walnut panels; "chest", the sea chest's planks between
    its iron bands."""
    c, pen = back_canvas()
    x0, y0, x1, y1 = BACK_X, BACK_Y, BACK_X + BACK_W, BACK_Y + BACK_H
    if kind == "chest":
        c.rgb[:] = wood_tex(BACK_W, BACK_H, (110, 70, 46), 191, 0.28, along_y=False)
        for k in range(1, 5):  # the planks' seams
            y = y0 + k * 84
            c.multiply(0.35, pen.poly([(x0, y - 1.5), (x1, y - 1.5), (x1, y + 1.5), (x0, y + 1.5)]))
            c.add((255, 210, 160), pen.poly([(x0, y + 1.5), (x1, y + 1.5), (x1, y + 3), (x0, y + 3)]) * 0.1)
        for bx in (x0 + 40, x1 - 70):  # iron bands with their rivets
            band = pen.poly([(bx, y0), (bx + 30, y0), (bx + 30, y1), (bx, y1)])
            cast_shadow(c, band, 3, 3, 3, 0.5)
            pen.fill(IRON, band, 2.5, 0.6, gloss=0.15)
            c.multiply(0.8, M(np.clip(noise2d(BACK_W, BACK_H, np.random.default_rng(bx), cell=6) * 1.5 - 0.5, 0, 1)
                              * band.full(BACK_W, BACK_H), 0, 0))
            for y in range(y0 + 24, y1, 84):
                pen.fill((96, 94, 100), pen.ellipse(bx + 9, y - 6, bx + 21, y + 6), 2, 0.7, gloss=0.3)
    else:
        c.rgb[:] = wood_tex(BACK_W, BACK_H, tuple(int(v * 0.85) for v in WALNUT), 192, 0.24, along_y=True)
        for panel in ((x0 + 24, y0 + 20, x1 - 24, y0 + 170), (x0 + 24, y0 + 190, x1 - 24, y1 - 20)):
            m = pen.rounded(*panel, 4)
            c.multiply(0.6, pen.rounded(*panel, 4, width=3))
            c.add((255, 220, 170), pen.rounded(panel[0] + 3, panel[1] + 3, panel[2] - 3, panel[3] - 3, 3, width=1)
                  * 0.12)
            relief(c, m, 6, 0.35)
    return c, pen


def lock_back(kind):
    """The lock's brass case set in the door or the chest: the window on the four pin chambers above the
    keyhole, the scale the pointer moves along as pins are set, the dark bore the plug turns in."""
    c, pen = _lock_surround(kind)
    cx, cy = LOCK_CENTRE
    case = pen.rounded(cx - 130, 172, cx + 130, 540, 14)
    cast_shadow(c, case, 6, 9, 8, 0.65)
    brass_fill(pen, case, 5, 0.6, 0.3, (176, 134, 62), seed=81, angle=0.4)
    c.multiply(0.78, pen.rounded(cx - 120, 182, cx + 120, 530, 10, width=1.5))
    for sx, sy in ((cx - 116, 188), (cx + 116, 188), (cx - 116, 524), (cx + 116, 524)):
        screw(pen, sx, sy, 5, 0.2 + sx * 0.02)
    # The window on the pin chambers: four dark bores with their springs.
    win = pen.rounded(cx - 102, 184, cx + 102, 258, 5)
    pen.fill((16, 12, 8), win)
    c.multiply(0.5, M(np.clip(blur(win.full(BACK_W, BACK_H), 4), 0, 1), 0, 0))
    for k in range(4):
        x = 420 + k * 50 + 12
        bore = pen.rounded(x - 9, 188, x + 9, 254, 3)
        pen.fill((52, 40, 24), bore, 2, 0.6)
        for j in range(7):  # a spring coiled in the bore
            y = 192 + j * 5
            pen.fill((170, 170, 180), pen.line([(x - 7, y), (x + 7, y + 3)], 1.1), gloss=0.3)
        pen.fill((120, 92, 46), pen.rounded(x - 8, 228, x + 8, 252, 3), 2, 0.5)  # the driver pin, down
    pen.fill((214, 176, 96), pen.rounded(cx - 104, 182, cx + 104, 260, 6, width=3), 1.5, 0.6, gloss=0.4)
    # The scale round the top of the plug: a tick for each pin, the last one where the lock gives.
    for n in range(5):
        a = (n - 2) * PIN_STEP
        r0, r1 = 104, 118
        p0 = (cx + math.sin(a) * r0, cy - math.cos(a) * r0)
        p1 = (cx + math.sin(a) * r1, cy - math.cos(a) * r1)
        pen.fill((60, 36, 14), pen.line([p0, p1], 3 if n in (0, 4) else 2))
    a = 2 * PIN_STEP
    tip = (cx + math.sin(a) * 126, cy - math.cos(a) * 126)
    pen.fill((220, 60, 40), pen.ellipse(tip[0] - 5, tip[1] - 5, tip[0] + 5, tip[1] + 5), 1.5, 0.5, gloss=0.4)
    # The bore the plug turns in.
    c.multiply(0.25, pen.ellipse(cx - 103, cy - 103, cx + 103, cy + 103))
    c.multiply(0.7, M(np.clip(blur(pen.ellipse(cx - 110, cy - 110, cx + 110, cy + 110).full(BACK_W, BACK_H), 5),
                              0, 1), 0, 0))
    # The makers' mark on the case under the plug.
    engraved(c, "PATENT  LEVER", 10, cx - BACK_X, 505 - BACK_Y, (70, 46, 18))
    return finish_back(c, (0.3, 0.08), 0.14)


def lock_plug(size):
    """The lock's plug that the pick turns: a turned brass face with the keyway cut down it. Lit alike from all
    sides, since it turns."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, size / 200)
    h = size / 2
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32)
    r = np.sqrt((xx - h + 0.5) ** 2 + (yy - h + 0.5) ** 2) / (h - 2)
    face = pen.ellipse(2, 2, 198, 198)
    shade = 0.72 + 0.04 * np.sin(r * 90) + 0.45 * np.clip(1 - abs(r - 0.93) / 0.07, 0, 1) ** 2 \
        - 0.2 * np.clip((r - 0.8) / 0.08, 0, 1) * (r < 0.88) + 0.15 * np.clip(1 - abs(r - 0.5) / 0.3, 0, 1)
    c.over(np.clip(np.array((200, 158, 76), np.float32) / 255 * shade[..., None], 0, 1), face)
    c.multiply(0.55, pen.ellipse(2, 2, 198, 198, width=2))
    # The keyway: a narrow waisted slot from top to bottom.
    way = pen.poly([(96, 36), (104, 36), (106, 60), (102, 80), (106, 100), (102, 120), (106, 140), (104, 164),
                    (96, 164), (94, 140), (98, 120), (94, 100), (98, 80), (94, 60)])
    pen.fill((22, 14, 8), way)
    c.add((255, 230, 170), pen.line([(95, 40), (93, 62), (97, 82), (93, 102), (97, 122), (93, 142), (95, 162)], 1)
          * 0.35)
    return c


def lock_pin(w, h):
    """A pin of the lock pushed up to the line where the plug turns: a brass key pin, lit, with its spring
    squeezed above it (drawn over the empty bore as the pin is set)."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    pen.fill((40, 30, 18), pen.rounded(3, 0, w - 3, h, 3))
    for j in range(6):
        y = 2 + j * 3
        pen.fill((190, 190, 200), pen.line([(4, y), (w - 4, y + 2)], 1.1), gloss=0.3)
    pin = pen.rounded(4, 20, w - 4, h - 4, 4)
    pen.turned((226, 186, 96), pin, 4, w - 4, gloss=0.6)
    c.add((255, 220, 120), radial(w, h, w / 2, h * 0.6, w, h * 0.6, 1.4) * 0.35)
    pen.fill((140, 100, 40), pen.line([(4, h - 20), (w - 4, h - 20)], 1))
    return c


def lock_pointer(w, h):
    """The pointer that shows how many pins are set: a blued steel needle from the plug's middle (the bottom of
    the picture) to the scale, with a round counterweight at its foot."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    needle = pen.poly([(w / 2, 2), (w / 2 + 2.6, 22), (w / 2 + 2, h - 8), (w / 2 - 2, h - 8), (w / 2 - 2.6, 22)])
    pen.fill((40, 48, 80), needle, 1, 0.5, gloss=0.5)
    pen.fill((200, 60, 40), pen.poly([(w / 2, 2), (w / 2 + 2.6, 14), (w / 2 - 2.6, 14)]))
    pen.fill((40, 48, 80), pen.ellipse(0.5, h - 11.5, w - 0.5, h - 0.5), 2, 0.5, gloss=0.5)
    return c


def lock_hairpin(w, h):
    """The market's hairpin as a pick: a dark steel wire bent double, one leg crimped in waves, its bend at the
    bottom (where the hand holds it) and a little bead on each tip."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    wire = (58, 56, 66)
    left = [(w / 2 - 4, 8), (w / 2 - 4, h - 40)]
    wave = [(w / 2 + 4 + 3 * math.sin(k * 0.7), 8 + k * 5) for k in range(int((h - 48) / 5) + 1)]
    legs = [pen.line(left, 3), pen.line(wave, 3)]
    bend = pen.arc(w / 2 - 14, h - 58, w / 2 + 14, h - 8, 0, 180, 3)
    shadow = Canvas(w, h, alpha=0.0)
    for m in legs + [bend]:
        cast_shadow(shadow, m, 3, 4, 2, 0.5)
    c.paste(shadow, 0, 0)
    for m in legs:
        pen.fill(wire, m, 1.5, 0.6, gloss=0.6)
    pen.fill(wire, pen.line([(w / 2 - 4, h - 40), (w / 2 - 14, h - 33)], 3), 1.5, 0.6, gloss=0.6)
    pen.fill(wire, pen.line([wave[-1], (w / 2 + 14, h - 33)], 3), 1.5, 0.6, gloss=0.6)
    pen.fill(wire, bend, 1.5, 0.6, gloss=0.6)
    for x in (w / 2 - 4, w / 2 + 4):
        pen.fill((30, 28, 34), pen.ellipse(x - 3, 3, x + 3, 10), 1.5, 0.6, gloss=0.6)
    return c


def door_lock_layers(pic, prefix, kind):
    """A hairpin lock's close-up: its back, plug, four pins, pointer and hairpin, named prefix/..."""
    pic.add(f"{prefix}/back", lock_back(kind), BACK_X, BACK_Y, 50)
    pic.add(f"{prefix}/round", lock_plug(200), 412, 280, 51)
    for k in range(1, 5):
        pic.add(f"{prefix}/{k:02d}", lock_pin(24, 60), 420 + (k - 1) * 50, 190, 52)
    # The pointer stands on the plug's middle (512, 380), pointing up; the hairpin turns about the same point.
    pic.add(f"{prefix}/arrow", lock_pointer(12, 100), 506, 280, 53)
    pic.add(f"{prefix}/hairpin", lock_hairpin(40, 160), 492, 300, 54)
