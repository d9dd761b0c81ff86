"""The study's close-ups painted as the things they show: the music box open on its pinned drum, steel comb and
tune card; the safe's door with its brass dial; the bureau's button lock (the little door's lock is
things/lock.py). Each keeps the places and sizes its puzzle reads (study.py gives them); what the game moves or
lights is drawn apart."""
import math

import numpy as np

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial
from ..kit.text import font, label, text_mask
from ..materials.metal import BRASS, STEEL, brass_fill, engraved, screw
from ..materials.wood import MAHOGANY, WALNUT, wood_tex
from ..things.closeup import BACK_H, BACK_W, BACK_X, BACK_Y, back_canvas, finish_back
from ..things.study import SAFE_GREEN

INK = (34, 24, 30)
IVORY = (236, 226, 200)
VELVET = (92, 18, 28)


def velvet(w, h, seed, base=VELVET):
    """A crushed velvet lining: its pile in soft light and dark patches and a fine nap."""
    rng = np.random.default_rng(seed)
    broad = noise2d(w, h, rng, cell=36, octaves=3)
    fine = noise2d(w, h, rng, cell=2, octaves=1)
    col = np.empty((h, w, 3), np.float32)
    col[:] = np.array(base, np.float32) / 255
    return col * (0.5 + 0.7 * broad ** 1.5 + 0.12 * fine)[..., None]


def soft_shadow(c, mask, dx, dy, radius, strength):
    cast_shadow(c, mask, dx, dy, radius, strength)


# --- the music box -----------------------------------------------------------------------------------------

def music_box_back(pin_x, pin_y, step, big, small):
    """The open music box from above: its walnut walls round a velvet lining, the brass bed with the spring barrel
    and the governor, the cradles the drum and the tune card turn in, the scale of the tune's notes up the left.
    big and small are the drums' rectangles (x, y, w, h) on the screen."""
    c, pen = back_canvas()
    bx, by, bw, bh = big
    sx, sy, sw, sh = small
    # The lining first, then the walls round it.
    c.rgb[:] = velvet(BACK_W, BACK_H, 61)
    wall = 30
    x0, y0, x1, y1 = BACK_X, BACK_Y, BACK_X + BACK_W, BACK_Y + BACK_H
    inner = pen.poly([(x0 + wall, y0 + wall), (x1 - wall, y0 + wall), (x1 - wall, y1 - wall),
                      (x0 + wall, y1 - wall)])
    walls = M(1 - inner.full(BACK_W, BACK_H), 0, 0)
    c.over(wood_tex(BACK_W, BACK_H, WALNUT, 171, 0.24, along_y=False), walls)
    for pts, along in (([(x0, y0), (x1, y0), (x1 - wall, y0 + wall), (x0 + wall, y0 + wall)], False),
                       ([(x0, y1), (x1, y1), (x1 - wall, y1 - wall), (x0 + wall, y1 - wall)], False),
                       ([(x0, y0), (x0 + wall, y0 + wall), (x0 + wall, y1 - wall), (x0, y1)], True),
                       ([(x1, y0), (x1 - wall, y0 + wall), (x1 - wall, y1 - wall), (x1, y1)], True)):
        m = pen.poly(pts)
        c.over(wood_tex(BACK_W, BACK_H, tuple(int(v * (1.05 if along else 1.0)) for v in WALNUT),
                        172 + int(along), 0.24, along_y=along), m)
        relief(c, m, 4, 0.45)
    # A line of brass inlaid round the top of the walls, and brass corners.
    pen.fill((210, 170, 90), pen.rounded(x0 + 9, y0 + 9, x1 - 9, y1 - 9, 3, width=1.6), 1, 0.5, gloss=0.3)
    for cx, cy, sx_, sy_ in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
        brass_fill(pen, pen.poly([(cx, cy), (cx + sx_ * 34, cy), (cx + sx_ * 14, cy + sy_ * 14),
                                  (cx, cy + sy_ * 34)]), 2, gloss=0.35, seed=3)
    # The walls' shadow on the lining.
    c.multiply(0.55, M(np.clip(blur(walls.arr, 6) * 1.4 - 0.2, 0, 1) * inner.full(BACK_W, BACK_H), 0, 0))
    # The brass bed the works stand on, screwed to the box.
    bed = pen.rounded(330, 172, 694, 532, 10)
    cast_shadow(c, bed, 5, 7, 6, 0.6)
    brass_fill(pen, bed, 3, 0.55, 0.25, (150, 108, 52), seed=5, angle=0.3)
    c.multiply(0.8, M(radial(BACK_W, BACK_H, 512 - BACK_X, 340 - BACK_Y, 220, 200, 0.8) * 0 +
                      (1 - radial(BACK_W, BACK_H, 420 - BACK_X, 250 - BACK_Y, 360, 320, 0.7)) * bed.full(BACK_W, BACK_H),
                      0, 0))
    c.multiply(0.82, pen.rounded(336, 178, 688, 526, 8, width=2))
    for x, y in ((342, 184), (682, 184), (342, 520), (682, 520)):
        screw(pen, x, y, 4.5, 0.3 + x * 0.01)
    # The tune card's cradle and the drum's well: dark recesses in the bed.
    c.multiply(0.35, pen.rounded(sx - 6, sy - 4, sx + sw + 6, sy + sh + 4, 3))
    c.multiply(0.3, pen.rounded(bx - 4, by - 6, bx + bw + 4, by + bh + 10, 4))
    # The scale of the tune's notes up the left: an ivory strip with the numbers 1 to 5, the first at the bottom.
    strip = pen.rounded(336, by + 2, 360, by + bh - 2, 3)
    cast_shadow(c, strip, 2, 3, 2, 0.5)
    pen.fill(IVORY, strip, 2, 0.45)
    for k in range(5):
        yy = pin_y + (4 - k) * step
        engraved(c, str(k + 1), 15, 348 - BACK_X, yy - BACK_Y, INK, lit=(255, 255, 255))
        if k:
            pen.fill((150, 130, 100), pen.line([(339, yy + step / 2), (357, yy + step / 2)], 0.8))
    # The spring barrel (left) and the governor with its fan (right), beside the button.
    barrel = pen.ellipse(352, 464, 426, 518)
    cast_shadow(c, barrel, 4, 5, 4, 0.55)
    pen.turned_y((196, 160, 84), barrel, 464, 518, gloss=0.45)
    for k in range(5):
        pen.fill((120, 90, 40), pen.arc(356 + k * 2, 468 + k * 1.5, 422 - k * 2, 514 - k * 1.5, 200, 340, 0.8))
    pen.fill(STEEL, pen.ellipse(382, 484, 396, 498), 2, 0.5, gloss=0.5)
    screw(pen, 389, 491, 3, 1.2, STEEL)
    # The governor: its worm on a post and the two-bladed fan that keeps the tune's pace.
    post = pen.rounded(620, 468, 628, 516, 2)
    cast_shadow(c, post, 3, 4, 2, 0.5)
    pen.turned(STEEL, post, 620, 628, gloss=0.5)
    for k in range(6):
        pen.fill((90, 90, 100), pen.line([(620, 472 + k * 7), (628, 475 + k * 7)], 0.9))
    for blade in ([(624, 480), (662, 466), (666, 474), (628, 488)], [(624, 488), (588, 500), (584, 492), (620, 480)]):
        m = pen.poly(blade)
        cast_shadow(c, m, 3, 4, 2, 0.45)
        pen.fill((200, 204, 214), m, 1.5, 0.55, gloss=0.45)
    pen.fill(BRASS, pen.ellipse(619, 479, 629, 489), 1.5, 0.6, gloss=0.4)
    # A maker's plate under the drum.
    plate = pen.rounded(452, 516, 572, 528, 2)
    pen.fill((206, 170, 96), plate, 1, 0.5, gloss=0.3)
    engraved(c, "LUMEN & FILS  ·  AIRS", 8, 512 - BACK_X, 522 - BACK_Y, (70, 46, 20))
    return finish_back(c, (0.25, 0.05), 0.16)


def drum(w, h, seed):
    """The pinned drum's brass face, brushed round its turn and ringed where the comb's teeth run; it repeats
    top to bottom (the game turns it by sliding it)."""
    rng = np.random.default_rng(seed)
    c = Canvas(w, h)
    across = noise2d(w, 4, rng, cell=3, octaves=2)[1]  # brushing that runs round the drum: the same all down
    fine = noise2d(w, 4, rng, cell=1, octaves=1)[1]
    c.rgb[:] = np.array((186, 140, 64), np.float32) / 255 * (0.8 + 0.22 * across + 0.08 * fine)[None, :, None]
    # Broad tone across the drum, brighter toward the lamp at the left; fine rings where the teeth run.
    xx = np.arange(w, dtype=np.float32) / w
    c.rgb *= (1.08 - 0.3 * xx + 0.05 * np.sin(xx * 9))[None, :, None]
    ring = np.zeros(w, np.float32)
    for x in range(12, w, 36):
        ring[max(0, x - 9)] = ring[min(w - 1, x + 9)] = 1
    c.rgb *= (1 - 0.25 * ring)[None, :, None]
    np.clip(c.rgb, 0, 1, out=c.rgb)
    return c


def drum_shade(w, h, comb_places, pin_y_last, step):
    """Drawn over the turning drum and its pins: the drum's roundness (dark where it turns away at the top and
    the bottom), and the steel comb below it, one tooth under each row of pins, numbered 1 to 7 on its bar.
    comb_places: the teeth's x in the picture; the drum is the picture's top h pixels."""
    total = h + 44
    c = Canvas(w, total, alpha=0.0)
    yy = np.arange(total, dtype=np.float32)
    t = np.clip(yy / h, 0, 1) * 2 - 1  # -1 at the drum's top, 1 at its bottom: its face turns away at both
    turn = (1 - np.sqrt(np.clip(1 - t * t, 0, 1))) * (yy < h)
    shade = np.broadcast_to((0.85 * turn ** 0.8)[:, None], (total, w)).copy()
    c.over((20, 12, 4), np.clip(shade * 0.8, 0, 0.6))
    # A band of light along the drum's upper middle, where it faces the lamp.
    band = np.exp(-((yy - h * 0.32) / (h * 0.1)) ** 2) * (yy < h)
    c.add((255, 236, 180), np.broadcast_to(band[:, None], (total, w)) * 0.16)
    pen = Pen(c, 0, 0, 1)
    # The comb: a steel bar screwed down, its teeth reaching up to the drum.
    bar_y = h + 12
    bar = pen.rounded(4, bar_y, w - 4, bar_y + 26, 3)
    cast_shadow(c, bar, 3, 4, 3, 0.55)
    pen.fill(STEEL, bar, 2, 0.55, gloss=0.3)
    for x in comb_places:
        tooth = pen.poly([(x - 4, bar_y + 1), (x + 4, bar_y + 1), (x + 2.2, h - 5), (x - 2.2, h - 5)])
        cast_shadow(c, tooth, 2, 2, 1.5, 0.5)
        pen.fill((200, 204, 214), tooth, 1, 0.5, gloss=0.45)
    for k, x in enumerate(comb_places):
        engraved(c, str(k + 1), 13, x, bar_y + 15, INK, lit=(255, 255, 255), serif=False)
    return c


def drum_end(h, left):
    """A brass bearing block at an end of the drum, the axle's hub in it."""
    w = 20
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    block = pen.rounded(1, 0, w - 1, h, 4)
    brass_fill(pen, block, 2.5, 0.6, 0.35, (186, 142, 66), seed=7 + int(left), angle=1.5)
    hub = pen.ellipse(3, h / 2 - 7, w - 3, h / 2 + 7)
    pen.fill(STEEL, hub, 2, 0.6, gloss=0.5)
    for y in (10, h - 10):
        screw(pen, w / 2, y, 3.5, 0.4 + y * 0.02)
    return c


def tune_card(w, h):
    """The tune card the small drum carries: ivory card printed with a staff of four lines (the notes sit on the
    lines and between them) that ends in a double bar; two cards, one above the other (the game rolls it).
    h is one card's height."""
    rng = np.random.default_rng(83)
    from ..materials.paper import paper
    c = Canvas(w, 2 * h)
    c.rgb[:] = paper(w, 2 * h, rng, base=(238, 226, 196))
    pen = Pen(c, 0, 0, 1)
    for k in range(2):
        top = k * h
        for line in range(4):
            y = top + h - 13 - line * 10
            pen.fill((90, 70, 70), pen.line([(4, y), (176, y)], 1.0), alpha=0.8)
        pen.fill((60, 44, 44), pen.line([(176, top + h - 43), (176, top + h - 13)], 1.2))
        pen.fill((60, 44, 44), pen.line([(181, top + h - 43), (181, top + h - 13)], 3))
        for dot in (top + h - 33, top + h - 23):
            pen.fill((60, 44, 44), pen.ellipse(169, dot - 1.6, 172.2, dot + 1.6))
        # The card's edges: the seam between one card and the next.
        c.multiply(0.7, pen.poly([(0, top), (w, top), (w, top + 2), (0, top + 2)]))
        c.multiply(0.85, pen.poly([(0, top + h - 2), (w, top + h - 2), (w, top + h), (0, top + h)]))
        # A little engraving of the box's air on the card's right: a sailing ship.
        sx, sy = 214, top + h / 2 + 8
        ink = (110, 80, 70)
        pen.fill(ink, pen.poly([(sx - 18, sy), (sx + 18, sy), (sx + 12, sy + 7), (sx - 13, sy + 7)]), alpha=0.75)
        pen.fill(ink, pen.line([(sx, sy), (sx, sy - 24)], 1.0), alpha=0.8)
        pen.fill(ink, pen.poly([(sx + 1.5, sy - 23), (sx + 14, sy - 3), (sx + 1.5, sy - 3)]), alpha=0.5)
        pen.fill(ink, pen.poly([(sx - 1.5, sy - 20), (sx - 13, sy - 3), (sx - 1.5, sy - 3)]), alpha=0.5)
        for k2 in range(3):
            pen.fill(ink, pen.arc(sx - 26 + k2 * 16, sy + 6, sx - 12 + k2 * 16, sy + 12, 200, 340, 0.8), alpha=0.7)
    return c


def note(v, head_y, total_h):
    """A note of the tune card: an ink head with the number of its place across on it (v), its stem up for the
    low notes and down for the high ones. The head's middle is head_y in a picture of total_h rows."""
    w = 22
    c = Canvas(w, total_h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    up = v <= 4
    stem_x = w - 2.2 if up else 2.2
    stem = pen.line([(stem_x, head_y), (stem_x, head_y - 22 if up else head_y + 22)], 1.6)
    pen.fill(INK, stem)
    head = pen.ellipse(1, head_y - 8.5, w - 1, head_y + 8.5)
    pen.fill(INK, head, 2, 0.4, gloss=0.25)
    label(c, str(v), 12, (250, 238, 210), w / 2, head_y)
    return c


def pin_socket(size):
    """A hole bored in the drum for a pin: a dark bore in a bright turned rim."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, size / 24)
    pen.fill((150, 112, 52), pen.ellipse(1, 1, 23, 23))
    pen.fill((214, 176, 100), pen.ellipse(2, 2, 22, 22), 2, 0.7)
    pen.fill((40, 26, 12), pen.ellipse(6.5, 6.5, 17.5, 17.5), 2, 0.6)
    c.multiply(0.5, pen.ellipse(7, 7, 15, 13))
    return c


def pin_set(size):
    """A steel pin standing in its hole, catching the light: a round head with a glint and a warm glow."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, size / 28)
    c.add((255, 220, 140), radial(size, size, size / 2, size / 2, size / 2, power=1.6) * 0.8)
    cast_shadow(c, pen.ellipse(7, 7, 21, 21), 2, 3, 1.5, 0.6)
    pen.fill((220, 224, 232), pen.ellipse(7, 6, 21, 20), 3, 0.7, gloss=0.7)
    c.add((255, 255, 255), radial(size, size, size * 0.42, size * 0.36, size * 0.12, power=1.2) * 0.9)
    return c


def play_button(lit):
    """The box's start button: a brass plate engraved "Play" with a pointing hand (lit: hovered)."""
    from ..things import ui
    rng = np.random.default_rng(91)
    c, dx, dy = ui.plate(100, 40, rng, "ac" if lit else "in")
    m, _ = text_mask("Play", font("DejaVuSerif-Bold.ttf", 19), pad=2)
    h, w = m.shape
    x, y = int(-dx + 50 - w / 2), int(-dy + 20 - h / 2 - 1)
    c.add((255, 240, 200), m * 0.4, x, y + 1)
    c.over((70, 40, 14), m, x, y)
    return c, dx, dy


def music_layers(pic, pin_x, pin_y, step, pin_size):
    grid_w, grid_h = 7 * step, 5 * step
    big_x, big_y = pin_x - 12, pin_y - 12
    small_x, small_y, small_h = big_x, 182, 60
    pic.add("music/back", music_box_back(pin_x, pin_y, step, (big_x, big_y, grid_w, grid_h),
                                         (small_x, small_y, grid_w, small_h)), BACK_X, BACK_Y, 50)
    pic.add("music/_mask_big", Canvas(grid_w, grid_h, alpha=0.0), big_x, big_y, 51)
    pic.add("music/baraban/_base", drum(grid_w, grid_h, 77), big_x, big_y, 51)
    pic.add("music/baraban_small/_base_small", tune_card(grid_w, small_h), small_x, small_y, 51)
    pic.add("music/_mask_small", Canvas(grid_w, small_h, alpha=0.0), small_x, small_y, 51)
    # Note v sits at place v's x, at a height that grows with v: on a line when v is odd, between lines when even.
    total = 52
    for v in range(1, 8):
        head = small_y + small_h - 13 - (v - 1) * 5
        pic.add(f"music/notes/{v}", note(v, total / 2, total), pin_x + (v - 1) * step - 11, head - total / 2, 52)
    pin = pin_socket(pin_size)
    pic.add("music/buttons/button", pin, pin_x - pin_size // 2, pin_y - pin_size // 2, 52)
    pic.add("music/buttons/button_right", pin, pin_x + step - pin_size // 2, pin_y - pin_size // 2, 52)
    pic.add("music/buttons/button_bottom", pin, pin_x - pin_size // 2, pin_y + step - pin_size // 2, 52)
    pic.add("music/_button_light", pin_set(28), pin_x - 14, pin_y - 14, 53)
    # Over the drums: the tune card's brass window, the drum's roundness and comb, the bearings.
    frame = Canvas(grid_w + 36, small_h + 14, alpha=0.0)
    fp = Pen(frame, -(small_x - 18), -(small_y - 7), 1)
    ring = M(np.clip(fp.rounded(small_x - 18, small_y - 7, small_x + grid_w + 18, small_y + small_h + 7, 5).full(
        frame.w, frame.h) - fp.rounded(small_x, small_y, small_x + grid_w, small_y + small_h, 2).full(
        frame.w, frame.h), 0, 1), 0, 0)
    brass_fill(fp, ring, 2.5, 0.6, 0.35, (196, 152, 72), seed=9)
    window = fp.rounded(small_x, small_y, small_x + grid_w, small_y + small_h, 2)
    wy = np.arange(frame.h, dtype=np.float32)[:, None] - 7
    curl = (np.clip(1 - wy / 12, 0, 1) ** 1.5 + np.clip((wy - (small_h - 12)) / 12, 0, 1) ** 1.5) * 0.45
    frame.over((30, 20, 10), window * M(np.broadcast_to(curl, (frame.h, frame.w)).copy(), 0, 0))
    for x in (small_x - 9, small_x + grid_w + 9):
        screw(fp, x, small_y + small_h / 2, 3.5, 0.7)
    pic.add("music/baraban_small/_lines2", frame, small_x - 18, small_y - 7, 54)
    places = [pin_x + r * step - big_x for r in range(7)]
    pic.add("music/baraban/_lines", drum_shade(grid_w, grid_h, places, pin_y + 4 * step, step), big_x, big_y, 54)
    pic.add("music/_volume", drum_end(grid_h + 12, True), big_x - 20, big_y - 6, 54)
    pic.add("music/_kolki", drum_end(grid_h + 12, False), big_x + grid_w, big_y - 6, 54)
    knob = Canvas(20, small_h + 8, alpha=0.0)
    kp = Pen(knob, 0, 0, 1)
    hub = kp.rounded(2, 4, 18, small_h + 4, 5)
    kp.turned((196, 152, 72), hub, 2, 18, gloss=0.5)
    for k in range(int(small_h / 4)):
        kp.fill((110, 80, 30), kp.line([(3, 7 + k * 4), (17, 7 + k * 4)], 0.8))
    pic.add("music/_volume2", knob, small_x - 38, small_y - 4, 54)
    for lit, name in ((False, "lock_in"), (True, "lock_ac")):
        button, dx, dy = play_button(lit)
        pic.add(f"music/lock_button/{name}", button, 462 + dx, 470 + dy, 55)


# --- the safe ---------------------------------------------------------------------------------------------

def _enamel(w, h, seed, base=SAFE_GREEN):
    """The safe's green enamel: deep, a little mottled with age."""
    rng = np.random.default_rng(seed)
    n = noise2d(w, h, rng, cell=30, octaves=3)
    col = np.empty((h, w, 3), np.float32)
    col[:] = np.array(base, np.float32) / 255
    return col * (0.85 + 0.3 * n)[..., None]


def safe_back(dial, radius):
    """The safe's door filling the close-up: green enamel in its iron body, a gold line with corner scrolls, the
    maker's plate, the heavy hinges on the left, the handle on the right. dial: the dial's middle on the screen;
    radius: the digits' circle."""
    c, pen = back_canvas()
    x0, y0, x1, y1 = BACK_X, BACK_Y, BACK_X + BACK_W, BACK_Y + BACK_H
    # The safe's body round the door, its edge catching the lamp.
    c.rgb[:] = _enamel(BACK_W, BACK_H, 31, (30, 40, 36))
    door = pen.rounded(x0 + 34, y0 + 22, x1 - 22, y1 - 22, 6)
    cast_shadow(c, door, 3, 5, 5, 0.7)
    c.over(_enamel(BACK_W, BACK_H, 32), door)
    relief(c, door, 5, 0.6, gloss=0.15)
    c.multiply(0.7, pen.rounded(x0 + 34, y0 + 22, x1 - 22, y1 - 22, 6, width=2))
    for y in range(y0 + 14, y1 - 6, 26):  # rivets down the body's edges
        for x in (x0 + 14, x1 - 11):
            pen.fill((44, 56, 50), pen.ellipse(x - 4, y - 4, x + 4, y + 4), 2, 0.7, gloss=0.3)
    # The gold line round the door's panel, scrolled at the corners.
    gold = (214, 174, 86)
    px0, py0, px1, py1 = x0 + 54, y0 + 40, x1 - 42, y1 - 40
    pen.fill(gold, pen.rounded(px0, py0, px1, py1, 4, width=2.2), 1, 0.4, gloss=0.3)
    pen.fill(gold, pen.rounded(px0 + 7, py0 + 7, px1 - 7, py1 - 7, 3, width=0.9))
    for cx, cy, sx, sy in ((px0, py0, 1, 1), (px1, py0, -1, 1), (px0, py1, 1, -1), (px1, py1, -1, -1)):
        for r in (10, 16):
            pen.fill(gold, pen.arc(cx + sx * 8 - r, cy + sy * 8 - r, cx + sx * 8 + r, cy + sy * 8 + r,
                                   {(1, 1): 0, (-1, 1): 90, (-1, -1): 180, (1, -1): 270}[(sx, sy)],
                                   {(1, 1): 90, (-1, 1): 180, (-1, -1): 270, (1, -1): 360}[(sx, sy)], 1.2))
        pen.fill(gold, pen.ellipse(cx + sx * 8 - 2.5, cy + sy * 8 - 2.5, cx + sx * 8 + 2.5, cy + sy * 8 + 2.5))
    # The hinges: two iron barrels on the left edge.
    for hy in (y0 + 70, y1 - 110):
        barrel = pen.rounded(x0 + 20, hy, x0 + 42, hy + 52, 6)
        cast_shadow(c, barrel, 4, 5, 3, 0.6)
        pen.turned((70, 74, 80), barrel, x0 + 20, x0 + 42, gloss=0.35)
        for yy in (hy + 4, hy + 48):
            pen.fill((40, 42, 46), pen.line([(x0 + 21, yy), (x0 + 41, yy)], 1.2))
    # The maker's plate above the dial, and a small keyhole cover at the lower right.
    plate = pen.rounded(dial[0] - 86, y0 + 29, dial[0] + 86, y0 + 51, 4)
    cast_shadow(c, plate, 2, 3, 2, 0.6)
    brass_fill(pen, plate, 2, 0.6, 0.35, (200, 160, 76), seed=41)
    engraved(c, "HARBOUR OFFICE", 12, dial[0] - BACK_X, y0 + 40 - BACK_Y, (64, 40, 16))
    for x in (dial[0] - 78, dial[0] + 78):
        screw(pen, x, y0 + 40, 2.8, 0.9)
    cover = pen.poly([(x1 - 66, y1 - 86), (x1 - 50, y1 - 92), (x1 - 42, y1 - 76), (x1 - 50, y1 - 58),
                      (x1 - 66, y1 - 62)])
    cast_shadow(c, cover, 2, 3, 2, 0.6)
    brass_fill(pen, cover, 2, 0.6, 0.35, seed=42)
    pen.fill((30, 20, 10), pen.ellipse(x1 - 58, y1 - 82, x1 - 52, y1 - 76))
    pen.fill((30, 20, 10), pen.poly([(x1 - 57, y1 - 78), (x1 - 53, y1 - 78), (x1 - 52, y1 - 68), (x1 - 58, y1 - 68)]))
    # The handle: a brass boss with a lever hanging down, at the right of the dial.
    hx, hy = x1 - 56, dial[1] - 10
    lever = pen.rounded(hx - 7, hy, hx + 7, hy + 96, 6)
    cast_shadow(c, lever, 6, 8, 4, 0.6)
    pen.turned((206, 164, 80), lever, hx - 7, hx + 7, gloss=0.5)
    pen.turned((206, 164, 80), pen.ellipse(hx - 11, hy + 84, hx + 11, hy + 106), hx - 11, hx + 11, gloss=0.5)
    boss = pen.ellipse(hx - 20, hy - 20, hx + 20, hy + 20)
    cast_shadow(c, boss, 5, 7, 4, 0.6)
    brass_fill(pen, boss, 4, 0.65, 0.45, seed=43)
    pen.fill((150, 110, 50), pen.ellipse(hx - 8, hy - 8, hx + 8, hy + 8), 2, 0.6, gloss=0.4)
    # The dial's shadow, where the dial ring stands off the door.
    shadow = pen.ellipse(dial[0] - radius - 30, dial[1] - radius - 30, dial[0] + radius + 30, dial[1] + radius + 30)
    cast_shadow(c, shadow, 6, 9, 8, 0.55)
    return finish_back(c, (0.25, 0.1), 0.14)


def safe_ring(size, centre, radius, digit_at):
    """The dial's brass ring on the door, the digits 0 to 9 cut into it round the knob and ticks between them.
    size: the picture's side; centre: the dial's middle in it; digit_at(d): a digit's middle in it."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    cx, cy = centre
    outer = pen.ellipse(cx - 143, cy - 143, cx + 143, cy + 143)
    brass_fill(pen, outer, 5, 0.6, 0.35, (188, 148, 70), seed=51, angle=0.9)
    c.multiply(0.75, pen.ellipse(cx - 143, cy - 143, cx + 143, cy + 143, width=2))
    # The bevel inside the ring, then the recess the knob turns in.
    band = pen.ellipse(cx - radius - 26, cy - radius - 26, cx + radius + 26, cy + radius + 26, width=3)
    pen.fill((120, 90, 40), band, 1.5, 0.5)
    recess = pen.ellipse(cx - 84, cy - 84, cx + 84, cy + 84)
    pen.fill((60, 44, 20), recess, 4, 0.7)
    c.multiply(0.8, pen.ellipse(cx - 92, cy - 92, cx + 92, cy + 92, width=2))
    for k in range(50):  # the ticks round the digits
        a = k * math.pi / 25
        r0, r1 = radius + 17, radius + (25 if k % 5 == 0 else 21)
        pen.fill((70, 48, 20), pen.line([(cx + math.sin(a) * r0, cy - math.cos(a) * r0),
                                         (cx + math.sin(a) * r1, cy - math.cos(a) * r1)], 1.4 if k % 5 == 0 else 0.9))
    for d in range(10):
        x, y = digit_at(d)
        pen.fill((150, 112, 52), pen.ellipse(x - 17, y - 17, x + 17, y + 17), 2, 0.5)  # a little dished seat
        engraved(c, str(d), 22, x, y, (48, 30, 12))
    return c


def safe_digit_light(size, digit):
    """A digit lit as it is hovered or taken: a warm glow round its seat, the numeral gilded. Opaque enough to
    take the mouse over all of it."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    h = size / 2
    c.over((255, 200, 100), radial(size, size, h, h, h, power=0.9) * 0.55 + 0.12
           * pen.ellipse(1, 1, size - 1, size - 1).full(size, size))
    pen.fill((255, 226, 140), pen.ellipse(h - 17, h - 17, h + 17, h + 17, width=2.2), 1, 0.4, gloss=0.4)
    m, _ = text_mask(str(digit), font("DejaVuSerif-Bold.ttf", 22), pad=3)
    mh, mw = m.shape
    c.over((255, 244, 200), m, int(h - mw / 2), int(h - mh / 2))
    return c


def safe_knob(size):
    """The dial's knob: a knurled black rim round a turned steel face, a brass boss in the middle and the
    pointer at its top (the game turns it to the digit taken). Lit the same from every side, since it turns."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    h = size / 2
    rim = pen.ellipse(2, 2, size - 2, size - 2)
    pen.fill((34, 34, 38), rim)
    for k in range(72):  # the knurling
        a = k * math.pi / 36
        pen.fill((90, 92, 100), pen.line([(h + math.sin(a) * (h - 10), h - math.cos(a) * (h - 10)),
                                          (h + math.sin(a) * (h - 3), h - math.cos(a) * (h - 3))], 1.2))
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32)
    r = np.sqrt((xx - h + 0.5) ** 2 + (yy - h + 0.5) ** 2) / (h - 12)
    face = pen.ellipse(12, 12, size - 12, size - 12)
    rings = 0.62 + 0.05 * np.sin(r * 70) + 0.5 * np.clip(1 - abs(r - 0.9) / 0.1, 0, 1) ** 2 \
        + 0.2 * np.clip(1 - abs(r - 0.55) / 0.2, 0, 1)
    col = np.array((84, 86, 96), np.float32) / 255 * rings[..., None]
    c.over(np.clip(col, 0, 1), face)
    c.multiply(0.55, pen.ellipse(12, 12, size - 12, size - 12, width=2.5))
    boss = pen.ellipse(h - 22, h - 22, h + 22, h + 22)
    rb = np.clip(r * (h - 12) / 22, 0, 1)
    c.over(np.clip(np.array(BRASS, np.float32) / 255 * (0.75 + 0.4 * (1 - rb) ** 0.5)[..., None], 0, 1), boss)
    c.multiply(0.6, pen.ellipse(h - 22, h - 22, h + 22, h + 22, width=2))
    # The pointer: an ivory wedge on the rim with a red tip.
    pen.fill((236, 228, 204), pen.poly([(h - 7, 6), (h + 7, 6), (h + 2, 40), (h - 2, 40)]))
    pen.fill((190, 36, 28), pen.poly([(h - 7, 6), (h + 7, 6), (h + 4.5, 18), (h - 4.5, 18)]))
    return c


def hot_spot(w, h):
    """An unseen patch that takes the mouse (the least alpha): a thing drawn into the back made an item."""
    return Canvas(w, h, alpha=1.5 / 255)


def safe_layers(pic, dial, radius, digit_size, digit_at):
    pic.add("safe/back", safe_back(dial, radius), BACK_X, BACK_Y, 50)
    ring = safe_ring(300, (150, 150), radius, lambda d: tuple(v - (dial[i] - 150) for i, v in enumerate(digit_at(d))))
    pic.add("safe/door", ring, dial[0] - 150, dial[1] - 150, 51)
    for d in range(10):
        cx, cy = digit_at(d)
        pic.add(f"safe/{d:02d}_ac", safe_digit_light(digit_size, d), cx - digit_size / 2, cy - digit_size / 2, 52)
    pic.add("safe/r", safe_knob(150), dial[0] - 75, dial[1] - 75, 53)
    # The keyhole under its cover at the door's lower right (safe_back), for the keys tried on it.
    pic.add("safe/keyhole", hot_spot(32, 42), BACK_X + BACK_W - 70, BACK_Y + BACK_H - 96, 54)


# --- the bureau ---------------------------------------------------------------------------------------------

def bureau_back(panel, disc):
    """The bureau's front: mahogany in a moulded frame, the lid's lock rosette above the button panel, the drawer
    with its two brass pulls below. panel and disc: their rectangles on the screen (x, y, w, h)."""
    c, pen = back_canvas()
    x0, y0, x1, y1 = BACK_X, BACK_Y, BACK_X + BACK_W, BACK_Y + BACK_H
    c.rgb[:] = wood_tex(BACK_W, BACK_H, tuple(int(v * 0.8) for v in MAHOGANY), 181, 0.26, along_y=False)
    # The sloping lid's front edge across the top, the frame round the front, the drawer below.
    lid = pen.poly([(x0, y0), (x1, y0), (x1, y0 + 16), (x0, y0 + 16)])
    c.over(wood_tex(BACK_W, BACK_H, MAHOGANY, 182, 0.24, along_y=False), lid)
    relief(c, lid, 3, 0.6)
    front = pen.rounded(x0 + 22, y0 + 28, x1 - 22, y1 - 96, 6)
    cast_shadow(c, front, 3, 4, 4, 0.55)
    c.over(wood_tex(BACK_W, BACK_H, tuple(int(v * 1.08) for v in MAHOGANY), 183, 0.22, along_y=False), front)
    relief(c, front, 5, 0.55, gloss=0.08)
    c.multiply(0.7, pen.rounded(x0 + 34, y0 + 40, x1 - 34, y1 - 108, 4, width=2))
    c.add((255, 220, 170), pen.rounded(x0 + 36, y0 + 42, x1 - 36, y1 - 110, 4, width=1) * 0.12)
    drawer = pen.rounded(x0 + 22, y1 - 84, x1 - 22, y1 - 14, 5)
    cast_shadow(c, drawer, 3, 4, 4, 0.6)
    c.over(wood_tex(BACK_W, BACK_H, MAHOGANY, 184, 0.24, along_y=False), drawer)
    relief(c, drawer, 4, 0.55)
    for px in (x0 + 130, x1 - 130):
        pull = pen.rounded(px - 26, y1 - 54, px + 26, y1 - 44, 4)
        cast_shadow(c, pull, 3, 4, 2, 0.6)
        brass_fill(pen, pull, 2, 0.6, 0.45, seed=px)
        for bx in (px - 22, px + 22):
            pen.fill(BRASS, pen.ellipse(bx - 5, y1 - 58, bx + 5, y1 - 48), 1.5, 0.6, gloss=0.4)
    # The brass plate the buttons sit in, and the lock rosette the right code turns.
    px, py, pw, ph = panel
    cast_shadow(c, pen.rounded(px, py, px + pw, py + ph, 8), 5, 7, 6, 0.6)
    dx, dy, dw, dh = disc
    cast_shadow(c, pen.ellipse(dx + 4, dy + 4, dx + dw - 4, dy + dh - 4), 4, 6, 5, 0.6)
    rosette(c, pen, dx + dw / 2, dy + dh / 2, dw / 2 - 4)
    return finish_back(c, (0.3, 0.05), 0.15)


def rosette(c, pen, cx, cy, r):
    """The lid's lock: a brass rosette of eight petals with a keyhole; drawn on c by pen at (cx, cy)."""
    petals = []
    for k in range(16):
        a = k * math.pi / 8
        rr = r if k % 2 == 0 else r * 0.8
        petals.append((cx + math.sin(a) * rr, cy - math.cos(a) * rr))
    body = pen.poly(petals)
    brass_fill(pen, body, 4, 0.6, 0.35, (200, 156, 72), seed=61, angle=0.7)
    for k in range(8):
        a = k * math.pi / 4
        pen.fill((140, 100, 40), pen.line([(cx + math.sin(a) * r * 0.45, cy - math.cos(a) * r * 0.45),
                                           (cx + math.sin(a) * r * 0.9, cy - math.cos(a) * r * 0.9)], 1.2))
    pen.fill((170, 126, 54), pen.ellipse(cx - r * 0.45, cy - r * 0.45, cx + r * 0.45, cy + r * 0.45), 3, 0.6,
             gloss=0.35)
    pen.fill((26, 16, 8), pen.ellipse(cx - 5, cy - 12, cx + 5, cy - 2))
    pen.fill((26, 16, 8), pen.poly([(cx - 3, cy - 5), (cx + 3, cy - 5), (cx + 5, cy + 12), (cx - 5, cy + 12)]))


def bureau_disc(size):
    """The rosette alone, turned by the game when the code is right."""
    c = Canvas(size, size, alpha=0.0)
    rosette(c, Pen(c, 0, 0, 1), size / 2, size / 2, size / 2 - 4)
    return c


def bureau_panel(w, h, places, size):
    """The brass plate the four buttons sit in: bevelled, screwed to the front, a ring cut round each button's
    seat. places: the buttons' top-left corners in the plate."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    body = pen.rounded(1, 1, w - 1, h - 1, 8)
    brass_fill(pen, body, 4, 0.6, 0.3, (170, 128, 60), seed=71, angle=0.2)
    c.multiply(0.75, pen.rounded(10, 10, w - 10, h - 10, 5, width=1.5))
    for x, y in places:
        pen.fill((70, 50, 20), pen.ellipse(x - 1, y - 1, x + size + 1, y + size + 1), 3, 0.6)
    for sx, sy in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
        screw(pen, sx, sy, 4, 0.5 + sx * 0.01)
    engraved(c, "PRESS IN ORDER", 10, w / 2, h - 14, (70, 46, 18))
    return c


def bureau_button(size, number, state):
    """A push button: an ivory dome with its number in a brass bezel. state "up" (at rest), "down" (pressed into
    its bezel) or "lit" (under the mouse: the dome bright and a glow round it, opaque enough to take the mouse
    over the whole button)."""
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, size / 80)
    if state == "lit":
        c.over((255, 214, 120), radial(size, size, size / 2, size / 2, size / 2, power=0.8) * 0.5
               + 0.14 * pen.ellipse(1, 1, 79, 79).full(size, size))
    bezel = pen.ellipse(5, 5, 75, 75)
    if state != "lit":
        brass_fill(pen, bezel, 3, 0.65, 0.4, (200, 158, 74), seed=number)
        c.multiply(0.45, pen.ellipse(13, 13, 67, 67))
    down = state == "down"
    r = 25 if down else 27
    dome = pen.ellipse(40 - r, 40 - r + (2 if down else -1), 40 + r, 40 + r + (2 if down else -1))
    if state == "lit":
        pen.fill((255, 246, 220), dome, 5, 0.45, gloss=0.5, alpha=0.75)
    else:
        cast_shadow(c, dome, 1 if down else 3, 2 if down else 4, 2, 0.6)
        pen.fill(tuple(int(v * (0.86 if down else 1.0)) for v in IVORY), dome, 5, 0.5, gloss=0.2 if down else 0.45)
    m, _ = text_mask(str(number), font("DejaVuSerif-Bold.ttf", int(26 * size / 80)), pad=2)
    mh, mw = m.shape
    x, y = int(size / 2 - mw / 2), int(size / 2 - mh / 2 + (2 if down else -1))
    c.over((110, 70, 40) if state != "lit" else (150, 90, 30), m * (0.95 if state != "lit" else 0.8), x, y)
    if down:
        c.multiply(0.7, pen.ellipse(14, 14, 66, 66, width=3))
    return c


def buro_layers(pic, panel, places, size, disc):
    """panel, disc: (x, y, w, h) on the screen; places: the buttons' top-left corners on the screen."""
    pic.add("buro/back", bureau_back(panel, disc), BACK_X, BACK_Y, 50)
    px, py, pw, ph = panel
    pic.add("buro/panel", bureau_panel(pw, ph, [(x - px, y - py) for x, y in places], size), px, py, 51)
    for k, (x, y) in enumerate(places, start=1):
        pic.add(f"buro/round/{k:02d}_ac", bureau_button(size, k, "lit"), x, y, 52)
        pic.add(f"buro/round/{k:02d}_put", bureau_button(size, k, "down"), x, y, 53)
        pic.add(f"buro/knob{k}", bureau_button(size, k, "up"), x, y, 51)
    pic.add("buro/round/round", bureau_disc(disc[2]), disc[0], disc[1], 54)
    # The rosette's keyhole, for the keys tried on it.
    pic.add("buro/keyhole", hot_spot(52, 52), disc[0] + disc[2] // 2 - 26, disc[1] + disc[3] // 2 - 26, 55)
