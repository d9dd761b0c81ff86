"""The places of the hidden-object levels, painted: the market stall, the keeper's cabin, the workshop
shelf (bench.py) and the wreck in the shallows below the pier. A painter gives the picture behind everything
("back"), the parts of the place that stand in front of the things lying about (an awning's edge, a
crate's front board, a blanket's fold, the ribs of the wreck, weed) and where things can lie."""
import math

import numpy as np
from PIL import Image, ImageDraw

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import Canvas
from ..kit.shapes import glow, polygon, radial, shapes, vgradient
from .place_kit import (H, W, Place, Spot, bake, cobbles, dither, ellipse_mask, folds, lamp_light, poly, rect, shadow,
                        tex_poly, vignette, weave, wood)


# --- the market stall ------------------------------------------------------------------------------------

def market(rng):
    c = Canvas(W, H)
    # Behind the stall: the dusk over the harbour's roofs, seen over the back wall.
    c.rgb[:] = vgradient(W, H, [(0, (46, 36, 78)), (90, (150, 80, 100)), (150, (236, 150, 100)), (H, (60, 40, 40))])
    roofs = [(0, 150), (60, 128), (120, 140), (170, 112), (250, 130), (330, 120), (380, 138), (460, 104),
             (520, 126), (600, 118), (660, 136), (740, 110), (800, 132), (870, 122), (944, 140)]
    poly(c, roofs + [(944, 200), (0, 200)], (60, 42, 60))
    for x in range(20, 940, 70):
        rect(c, x, 140 + (x * 7) % 20, x + 8, 150 + (x * 7) % 20, (255, 200, 120), 0.8)
    # The back wall of the stall: upright boards.
    back_wall = wood(W, H, rng, (118, 78, 48), 0.22, horizontal=False, cell=8)
    tex_poly(c, [(0, 96), (W, 96), (W, 330), (0, 330)], back_wall)
    for x in range(0, W, 58):
        rect(c, x, 96, x + 2, 330, (40, 24, 14), 0.8)
        rect(c, x + 2, 96, x + 3, 330, (200, 150, 100), 0.25)
    # The awning seen from below: stripes in shade.
    for k in range(0, W, 64):
        col = (170, 44, 40) if (k // 64) % 2 == 0 else (226, 206, 170)
        poly(c, [(k, 0), (k + 64, 0), (k + 64, 86), (k, 86)], tuple(int(v * 0.55) for v in col))
    shadow(c, [(0, 80), (W, 80), (W, 120), (0, 120)], 10, 0.6)
    # The shelf on the back wall with its jars and baskets.
    shelf = wood(W, 30, rng, (140, 94, 56), 0.2)
    shadow(c, [(40, 204), (900, 204), (900, 224), (40, 224)], 6, 0.55)
    tex_poly(c, [(40, 192), (900, 192), (900, 204), (40, 204)], np.pad(shelf, ((192, H - 222), (0, 0), (0, 0)),
                                                                   mode="edge"))
    rect(c, 40, 192, 900, 194, (230, 180, 120), 0.5)
    for x in (90, 470, 850):
        poly(c, [(x - 4, 204), (x + 4, 204), (x + 4, 236), (x - 4, 210)], (70, 44, 28))
    for x, hgt, col in ((70, 46, (150, 40, 50)), (112, 38, (200, 130, 40)), (150, 52, (90, 110, 60)),
                        (730, 44, (170, 60, 40)), (772, 50, (210, 160, 60)), (862, 40, (120, 70, 110))):
        rect(c, x - 16, 192 - hgt, x + 16, 192, col)
        rect(c, x - 16, 192 - hgt, x - 10, 192, (255, 255, 255), 0.18)
        rect(c, x - 18, 192 - hgt - 8, x + 18, 192 - hgt, (210, 200, 170))
        rect(c, x - 12, 192 - hgt * 0.6, x + 12, 192 - hgt * 0.25, (236, 226, 196), 0.9)
    # Strings of garlic and herbs hanging down the back wall.
    for x0 in (230, 620):
        rect(c, x0 - 1, 96, x0 + 1, 150, (80, 60, 40))
        for k in range(5):
            bake(c, rng, "radish", x0 + (k % 2) * 10 - 5, 150 + k * 8 + 24, 26, (200, 190, 170), rng.uniform(-20, 20))
    # The slate with the day's prices in chalk.
    rect(c, 300, 110, 408, 178, (92, 62, 38))
    rect(c, 306, 116, 402, 172, (44, 48, 50))
    from ..kit.text import font
    slate = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(slate)
    for k, line in enumerate(("Fish  3d", "Pears 1d", "Eggs  2d")):
        d.text((314, 120 + k * 16), line, font=font("DejaVuSans.ttf", 12), fill=200)
    c.over((230, 230, 220), np.asarray(slate, np.float32) / 255 * 0.85)
    # The lantern hanging from the awning's pole.
    rect(c, 468, 86, 472, 116, (40, 30, 24))
    lamp_light(c, [(470, 136, 460, 1.0)])
    c.over((60, 44, 30), polygon(W, H, [(452, 118), (488, 118), (480, 108), (460, 108)]))
    c.over((255, 226, 160), polygon(W, H, [(456, 118), (484, 118), (486, 150), (454, 150)]))
    c.over((255, 250, 225), radial(W, H, 470, 134, 6, 10, 0.7))
    c.over((60, 44, 30), polygon(W, H, [(450, 150), (490, 150), (484, 158), (456, 158)]))
    # The counter: its top seen from above, its front of boards.
    top = wood(W, H, rng, (150, 104, 64), 0.18, horizontal=True, cell=5)
    shadow(c, [(0, 300), (W, 300), (W, 330), (0, 330)], 8, 0.5)
    tex_poly(c, [(0, 300), (W, 300), (W, 356), (0, 356)], top)
    for y in (318, 337):
        rect(c, 0, y, W, y + 1, (60, 36, 20), 0.45)
    front = wood(W, H, rng, (104, 66, 40), 0.22, horizontal=False, cell=7)
    tex_poly(c, [(0, 356), (W, 356), (W, 470), (0, 470)], front)
    rect(c, 0, 356, W, 364, (70, 44, 26))
    rect(c, 0, 356, W, 358, (220, 170, 110), 0.5)
    for x in range(0, W, 72):
        rect(c, x, 364, x + 2, 470, (30, 18, 10), 0.8)
    c.rgb[364:470] *= np.linspace(1.0, 0.6, 106, dtype=np.float32)[:, None, None]
    cobbles(c, rng, 470, H, (96, 84, 78))
    shadow(c, [(0, 466), (W, 466), (W, 486), (0, 486)], 6, 0.7)
    # Crates on the counter: plums on the left, potatoes on the right.
    crates = ((30, 236, 250), (700, 246, 914))
    for x0, y0, x1 in crates:
        rect(c, x0, y0, x1, 312, (40, 26, 16))
        for k in range(22):
            kind, col = ("plum", (96, 50, 110)) if x0 < 400 else ("potato", (176, 136, 86))
            bake(c, rng, kind, x0 + 20 + (k * 37) % (x1 - x0 - 30), y0 + 36 + (k // 6) * 9, int(rng.integers(30, 38)),
                 col, rng.uniform(-40, 40), 0.8)
        rect(c, x0 - 6, y0 - 6, x0 + 6, 318, (92, 62, 38))
        rect(c, x1 - 6, y0 - 6, x1 + 6, 318, (92, 62, 38))
    # The balance on the counter.
    rect(c, 462, 230, 468, 318, (120, 90, 40))
    rect(c, 420, 228, 510, 234, (190, 150, 70))
    for x in (420, 510):
        rect(c, x - 1, 234, x + 1, 276, (90, 70, 40))
        poly(c, [(x - 28, 276), (x + 28, 276), (x + 20, 288), (x - 20, 288)], (200, 158, 70))
    rect(c, 440, 312, 490, 320, (110, 84, 40))
    # The ground in front of the counter: wet cobbles in the lamp's glow.
    lamp_light(c, [(470, 136, 420, 0.6)])
    vignette(c, 0.35)
    dither(c, rng)

    place = Place(c, flame=(470, 134), tint=(170, 110, 70))
    # In front: the awning's scalloped edge and its shadow, the crates' front boards, a cloth over the counter.
    f = Canvas(W, H, alpha=0.0)
    stripes = np.zeros((H, W, 3), np.float32)
    for k in range(0, W, 64):
        col = (168, 44, 38) if (k // 64) % 2 == 0 else (226, 208, 172)
        stripes[:, k:k + 64] = np.array(col, np.float32) / 255
    xx = np.arange(W, dtype=np.float32)[None, :]
    yy = np.arange(H, dtype=np.float32)[:, None]
    sag = 0.78 + 0.22 * np.sin((xx % 128) / 128 * math.pi)
    stripes *= (sag * (0.55 + 0.5 * np.clip(yy / 100, 0, 1)))[..., None]
    m = np.zeros((H, W), np.float32)
    m[:86] = 1
    for k in range(-1, W // 32 + 1):
        m = np.maximum(m, ellipse_mask(W, H, k * 32, 66, k * 32 + 32, 108).full(W, H))
    f.over(np.clip(stripes, 0, 1), m)
    rect(f, 0, 82, W, 86, (40, 16, 12), 0.5)
    rect(f, 0, 78, W, 80, (255, 230, 190), 0.25)
    place.front(f)
    for x0, y0, x1 in crates:
        f = Canvas(W, H, alpha=0.0)
        board = wood(W, H, rng, (150, 104, 62), 0.25, cell=5)
        tex_poly(f, [(x0 - 6, 276), (x1 + 6, 276), (x1 + 6, 322), (x0 - 6, 322)], board)
        rect(f, x0 - 6, 298, x1 + 6, 300, (50, 30, 18), 0.7)
        rect(f, x0 - 6, 276, x1 + 6, 278, (240, 200, 140), 0.45)
        for x in (x0 + 4, x1 - 4):
            rect(f, x - 3, 282, x + 3, 288, (70, 70, 76))
        shadow(f, [(x0, 322), (x1, 322), (x1 + 10, 334), (x0 + 10, 334)], 5, 0.5)
        place.front(f)
    f = Canvas(W, H, alpha=0.0)
    cloth_col = np.array((70, 96, 140), np.float32) / 255 * folds(W, H, rng, 20, 0.4, 0.15)[..., None]
    hem = [(300, 340), (420, 336), (560, 342), (650, 338)]
    bottom = [(664, 446), (620, 458), (560, 450), (500, 462), (440, 452), (380, 464), (320, 452), (290, 458)]
    cm = polygon(W, H, hem + bottom)
    f.over(np.clip(cloth_col, 0, 1), cm)
    for x in range(300, 660, 30):
        rect(f, x, 348, x + 14, 352, (220, 190, 110), 0.6)
    rect(f, 296, 338, 656, 346, (40, 60, 100))
    place.front(f)
    # Baskets on the ground: their insides are dark, their fronts woven.
    for bx0, bx1, by in ((40, 250, 486), (700, 900, 494)):
        rect(c, bx0 + 10, by - 14, bx1 - 10, by + 20, (34, 22, 12))
        kind, col = ("potato", (176, 136, 86)) if bx0 < 400 else ("radish", (190, 60, 80))
        for k in range(9):
            bake(c, rng, kind, bx0 + 26 + k * (bx1 - bx0 - 50) / 8, by + 10 - (k % 2) * 6, 34, col,
                 rng.uniform(-30, 30), 0.6)
        f = Canvas(W, H, alpha=0.0)
        tex_poly(f, [(bx0, by), (bx1, by), (bx1 - 16, 556), (bx0 + 16, 556)], weave(W, H, (180, 130, 70)))
        rect(f, bx0 - 4, by - 6, bx1 + 4, by + 6, (150, 106, 56))
        rect(f, bx0 - 4, by - 6, bx1 + 4, by - 4, (230, 190, 130), 0.6)
        place.front(f)
    place.spots = [
        Spot(60, 192, 880, 192, True, 1.2),   # the shelf
        Spot(260, 302, 690, 352, True, 1.6),  # the counter between the crates
        Spot(50, 300, 230, 316, True, 0.8),   # in the crates, among the fruit
        Spot(720, 300, 900, 316, True, 0.8),
        Spot(60, 486, 230, 500, True, 0.8),   # in the baskets
        Spot(720, 494, 880, 506, True, 0.8),
        Spot(290, 476, 680, 550, False, 1.0),  # on the cobbles by the counter
        Spot(300, 360, 660, 366, True, 0.5),   # on the counter's front ledge, behind the cloth
    ]
    return place


# --- the keeper's cabin ------------------------------------------------------------------------------------

def cabin(rng):
    c = Canvas(W, H)
    walls = wood(W, H, rng, (112, 72, 44), 0.2, horizontal=True, cell=6)
    c.rgb[:] = walls
    for y in range(40, 470, 34):
        rect(c, 0, y, W, y + 2, (40, 24, 14), 0.75)
        rect(c, 0, y + 2, W, y + 3, (210, 160, 110), 0.2)
    # The porthole: the night sea in a brass ring.
    px, py, pr = 140, 190, 64
    sea = vgradient(W, H, [(py - pr, (16, 22, 60)), (py + 6, (60, 60, 110)), (py + 8, (24, 34, 70)),
                           (py + pr, (10, 16, 40))])
    glass = ellipse_mask(W, H, px - pr, py - pr, px + pr, py + pr)
    c.over(sea, glass)
    c.add((230, 230, 210), ellipse_mask(W, H, px + 18, py - 40, px + 36, py - 22) * 0.9)
    c.add((200, 210, 240), polygon(W, H, [(px + 20, py + 8), (px + 34, py + 8), (px + 40, py + 60), (px + 14, py + 60)])
          * 0.25)
    ring = np.clip(ellipse_mask(W, H, px - pr - 14, py - pr - 14, px + pr + 14, py + pr + 14).full(W, H) -
                   glass.full(W, H), 0, 1)
    brass = vgradient(W, H, [(py - pr, (236, 196, 110)), (py + pr, (120, 80, 30))])
    c.over(brass, ring)
    for k in range(8):
        a = k * math.pi / 4
        c.over((90, 60, 24), ellipse_mask(W, H, px + (pr + 7) * math.cos(a) - 3, py + (pr + 7) * math.sin(a) - 3,
                                          px + (pr + 7) * math.cos(a) + 3, py + (pr + 7) * math.sin(a) + 3))
    c.add((255, 255, 255), polygon(W, H, [(px - 40, py + 30), (px - 10, py - 50), (px, py - 50), (px - 30, py + 30)])
          * 0.08)
    # Ceiling beams.
    beam = wood(W, 40, rng, (70, 44, 28), 0.25, cell=6)
    c.rgb[:36] = beam[:36]
    shadow(c, [(0, 36), (W, 36), (W, 50), (0, 50)], 6, 0.6)
    # The shelf on the right wall with its books.
    rect(c, 600, 160, 930, 172, (120, 80, 46))
    rect(c, 600, 160, 930, 162, (230, 180, 120), 0.5)
    shadow(c, [(600, 172), (930, 172), (930, 190), (600, 190)], 6, 0.55)
    x = 790
    for k in range(9):
        bw = int(rng.integers(12, 20))
        bh = int(rng.integers(48, 70))
        col = tuple(int(v) for v in (rng.integers(70, 160), rng.integers(30, 90), rng.integers(30, 80)))
        lean = 10 if k == 8 else 0
        poly(c, [(x, 160), (x + bw, 160), (x + bw + lean, 160 - bh), (x + lean, 160 - bh)], col)
        rect(c, x, 160 - bh * 0.8, x + bw, 160 - bh * 0.76, (220, 180, 90), 0.6)
        rect(c, x, 160 - bh, x + 2, 160, (255, 220, 160), 0.2)
        x += bw + 1
    # A chart of the coast framed on the wall, and a coil of rope on its peg.
    shadow(c, [(268, 96), (392, 96), (396, 176), (272, 176)], 5, 0.5)
    rect(c, 262, 88, 388, 170, (120, 84, 40))
    rect(c, 270, 96, 380, 162, (214, 196, 150))
    poly(c, [(270, 96), (320, 96), (336, 118), (318, 140), (330, 162), (270, 162)], (160, 176, 150))
    for k in range(4):
        rect(c, 344 + k * 7, 104 + k * 14, 346 + k * 7, 106 + k * 14, (60, 50, 40), 0.6)
    rect(c, 262, 88, 388, 91, (230, 190, 120), 0.6)
    rect(c, 232, 250, 238, 258, (50, 40, 30))
    bake(c, rng, "rope", 236, 330, 72, (176, 150, 104), 0, 0.85)
    # The lamp on its chain from the beam.
    lx, ly = 520, 128
    rect(c, lx - 1, 36, lx + 1, ly - 22, (40, 32, 28))
    lamp_light(c, [(lx, ly, 520, 1.1)])
    c.over((60, 48, 40), polygon(W, H, [(lx - 20, ly - 12), (lx + 20, ly - 12), (lx + 8, ly - 24), (lx - 8, ly - 24)]))
    c.over((255, 226, 160), polygon(W, H, [(lx - 14, ly - 12), (lx + 14, ly - 12), (lx + 16, ly + 14),
                                           (lx - 16, ly + 14)]))
    c.over((255, 250, 225), radial(W, H, lx, ly + 2, 6, 9, 0.7))
    c.over((60, 48, 40), polygon(W, H, [(lx - 20, ly + 14), (lx + 20, ly + 14), (lx + 14, ly + 22), (lx - 14, ly + 22)]))
    # The floor.
    floor = wood(W, H, rng, (96, 62, 38), 0.2, horizontal=True, cell=8)
    tex_poly(c, [(0, 470), (W, 470), (W, H), (0, H)], floor)
    for y in (486, 506, 530, 558):
        rect(c, 0, y, W, y + 1, (30, 18, 10), 0.7)
    c.rgb[470:490] *= np.linspace(0.5, 1, 20, dtype=np.float32)[:, None, None]
    # The bunk on the left: its frame and mattress.
    rect(c, 0, 300, 312, 330, (80, 52, 30))
    rect(c, 0, 330, 300, 400, (200, 186, 150))
    c.rgb[330:400, :300] *= np.linspace(1.05, 0.8, 70, dtype=np.float32)[:, None, None]
    bunk = wood(W, H, rng, (98, 62, 36), 0.25, cell=5)
    tex_poly(c, [(0, 400), (312, 400), (312, H), (0, H)], bunk)
    rect(c, 0, 400, 312, 404, (230, 180, 120), 0.4)
    rect(c, 300, 300, 316, H, (70, 44, 26))
    # The table with the chart on it.
    table = wood(W, H, rng, (130, 86, 50), 0.18, cell=5)
    for x in (370, 760):
        rect(c, x, 380, x + 22, H - 10, (70, 44, 26))
    shadow(c, [(360, 540), (800, 540), (800, 560), (360, 560)], 8, 0.6)
    tex_poly(c, [(350, 330), (800, 330), (820, 380), (330, 380)], table)
    rect(c, 330, 380, 820, 398, (90, 58, 34))
    rect(c, 330, 380, 820, 382, (230, 180, 120), 0.4)
    chart = [(420, 336), (640, 334), (650, 374), (408, 376)]
    poly(c, chart, (214, 196, 150))
    for k in range(6):
        c.over((120, 90, 60), polygon(W, H, [(430 + k * 36, 336), (431 + k * 36, 336), (422 + k * 38, 375),
                                             (421 + k * 38, 375)]) * 0.4)
    # The chart's ink: a coast running down it and a small compass rose.
    coast = [(452, 336), (470, 344), (462, 352), (480, 360), (474, 368), (490, 376)]
    for (ax, ay), (bx, by) in zip(coast, coast[1:]):
        c.over((70, 60, 70), polygon(W, H, [(ax, ay), (bx, by), (bx + 1.2, by), (ax + 1.2, ay)]) * 0.7)
    for dx, dy in ((0, -9), (9, 0), (0, 9), (-9, 0)):
        c.over((110, 50, 40), polygon(W, H, [(588, 355), (588 + dx - dy * 0.25, 355 + dy + dx * 0.25),
                                             (588 + dx + dy * 0.25, 355 + dy - dx * 0.25)]) * 0.6)
    # The sea chest under the table.
    chest = wood(W, H, rng, (110, 64, 36), 0.2, cell=5)
    tex_poly(c, [(430, 450), (660, 450), (660, 540), (430, 540)], chest)
    rect(c, 430, 450, 660, 460, (70, 44, 26))
    for x in (460, 630):
        rect(c, x - 5, 450, x + 5, 540, (150, 120, 60))
    shadow(c, [(430, 540), (660, 540), (670, 556), (430, 556)], 6, 0.6)
    vignette(c, 0.42)
    dither(c, rng)
    place = Place(c, flame=(lx, ly + 2), tint=(150, 100, 64))
    # In front: the blanket's fold over the bunk, the coat on its hook, the shelf's rail.
    f = Canvas(W, H, alpha=0.0)
    wool = np.empty((H, W, 3), np.float32)
    wool[:] = np.array((104, 40, 36), np.float32) / 255
    yy = np.arange(H, dtype=np.float32)[:, None]
    stripe = ((yy > 372) & (yy < 380)) | ((yy > 386) & (yy < 390))
    wool[np.broadcast_to(stripe, (H, W))] = np.array((200, 180, 140), np.float32) / 255
    wool *= (folds(W, H, rng, 18, 0.3, -0.2) * (0.9 + 0.15 * noise2d(W, H, rng, cell=3, octaves=1)))[..., None]
    bm = polygon(W, H, [(0, 352), (60, 344), (140, 360), (220, 350), (300, 366), (304, 470), (250, 520),
                        (150, 540), (0, 548)])
    f.over(np.clip(wool, 0, 1), bm)
    shadow(f, [(0, 346), (300, 360), (300, 372), (0, 360)], 5, 0.25)
    place.front(f)
    f = Canvas(W, H, alpha=0.0)
    coat = np.array((54, 64, 88), np.float32) / 255 * folds(W, H, rng, 50, 0.4)[..., None]
    f.over(np.clip(coat, 0, 1), polygon(W, H, [(880, 50), (900, 52), (934, 90), (944, 120), (944, 420), (906, 430),
                                              (860, 412), (846, 300), (852, 120)]))
    rect(f, 886, 44, 894, 56, (150, 120, 60))
    for y in (140, 200, 260, 320):
        f.over((200, 170, 80), ellipse_mask(W, H, 866, y, 876, y + 10))
    place.front(f)
    f = Canvas(W, H, alpha=0.0)
    rect(f, 604, 134, 928, 139, (200, 160, 80))
    rect(f, 604, 134, 928, 135, (255, 236, 170), 0.7)
    for x in (610, 700, 790, 880):
        rect(f, x - 2, 134, x + 2, 160, (150, 110, 50))
    place.front(f)
    place.spots = [
        Spot(610, 160, 780, 160, True, 1.0),  # the shelf, beside the books
        Spot(360, 338, 800, 378, True, 1.6),  # the table
        Spot(20, 350, 280, 420, False, 1.2),  # the bunk, under the blanket's edge
        Spot(330, 490, 880, 556, False, 1.0),  # the floor
        Spot(440, 452, 650, 452, True, 0.6),  # the chest's lid
        Spot(40, 300, 290, 302, True, 0.6),   # the bunk's head board
    ]
    return place


# --- the workshop shelf ------------------------------------------------------------------------------------

# --- the wreck on the shore ------------------------------------------------------------------------------------

def _pier_behind(c, rng, hz):
    """The pier seen from the wreck below its end: its deck on piles running off to the left against the
    evening sky, the lamp post at its end, the iron ladder down to the shallows."""
    dark = (44, 34, 40)
    deck = [(0, 150), (560, 182), (560, 192), (0, 168)]
    for k in range(13):  # the piles, thinner and closer together toward the pier's end
        x = 40 + k * 41 + k * k * 0.2
        top = 150 + 32 * x / 560
        poly(c, [(x - 5, top), (x + 5, top), (x + 4, 232), (x - 4, 232)], (38, 30, 34))
        poly(c, [(x + 2, top), (x + 4, top), (x + 3, 232), (x + 2, 232)], (90, 70, 70), 0.5)
    for k in range(0, 12, 2):  # the cross braces between them
        xa, xb = 40 + k * 41, 40 + (k + 1) * 41
        c.over(dark, shapes(W, H, lambda d, s: d.line([xa * s, (200 + xa * 0.04) * s, xb * s, (224 + xb * 0.01) * s],
                                                      fill=255, width=3 * s)))
    tex_poly(c, deck, wood(W, H, rng, (96, 70, 60), 0.2, horizontal=True, cell=4), 0.7)
    poly(c, [(0, 150), (560, 182), (560, 184), (0, 153)], (230, 170, 130), 0.5)  # the deck's lit edge
    # The lamp post at the end, its lantern burning, and its light on the water.
    poly(c, [(528, 98), (533, 98), (534, 184), (527, 184)], dark)
    poly(c, [(530, 98), (552, 98), (552, 102), (530, 102)], dark)
    poly(c, [(544, 102), (556, 102), (557, 122), (543, 122)], (60, 46, 40))
    poly(c, [(546, 105), (554, 105), (554, 119), (546, 119)], (255, 220, 150))
    c.add((255, 190, 110), glow(W, H, 550, 112, 60, 2.0) * 0.7)
    c.add((255, 190, 120), radial(W, H, 550, hz + 30, 16, 40, 1.4) * 0.35)
    # The ladder down the pier's end.
    for x in (578, 596):
        poly(c, [(x, 184), (x + 3, 184), (x + 3, 236), (x, 236)], dark)
    for y in range(192, 236, 9):
        poly(c, [(578, y), (599, y), (599, y + 2), (578, y + 2)], dark)


def wreck(rng):
    c = Canvas(W, H)
    hz = 170
    c.rgb[:hz] = vgradient(W, hz, [(0, (40, 48, 90)), (90, (120, 96, 130)), (hz, (236, 160, 120))])
    for _ in range(5):
        x, y, w = rng.uniform(0, W), rng.uniform(30, 120), rng.uniform(120, 260)
        c.over((150, 110, 140), blur(ellipse_mask(W, H, x - w / 2, y - 6, x + w / 2, y + 6).full(W, H), 4) * 0.5)
    sea = vgradient(W, H, [(hz, (120, 110, 150)), (230, (60, 70, 110))])
    c.rgb[hz:230] = sea[hz:230]
    for y in range(hz + 4, 230, 6):
        c.add((255, 200, 150), polygon(W, H, [(0, y), (W, y), (W, y + 1), (0, y + 1)]) * 0.08)
    c.add((255, 190, 130), radial(W, H, 520, hz, 300, 40, 1.2) * 0.3)
    _pier_behind(c, rng, hz)
    # The wet sand, rippled, with pools that hold the sky.
    sand = vgradient(W, H, [(220, (150, 126, 104)), (H, (120, 96, 78))])
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    n = noise2d(W, H, rng, cell=60, octaves=3)
    ripple = np.sin(yy * 0.35 + xx * 0.04 + n * 9)
    sand *= (0.9 + 0.07 * ripple + 0.12 * (n - 0.5))[..., None]
    sm = np.zeros((H, W), np.float32)
    sm[220:] = 1
    sm[220:232] = np.linspace(0, 1, 12, dtype=np.float32)[:, None]
    c.over(sand, sm)
    for x0, y0, x1, y1 in ((540, 440, 730, 488), (300, 330, 420, 350)):
        pool = ellipse_mask(W, H, x0, y0, x1, y1)
        c.over(vgradient(W, H, [(y0, (200, 150, 150)), (y1, (110, 100, 140))]), pool * 0.9)
        c.add((255, 220, 180), ellipse_mask(W, H, x0 + (x1 - x0) * 0.3, y0 + 4, x1 - (x1 - x0) * 0.3, y0 + 9) * 0.3)
        c.over((90, 72, 60), np.clip(ellipse_mask(W, H, x0 - 4, y0 - 3, x1 + 4, y1 + 3).full(W, H) -
                                     pool.full(W, H), 0, 1) * 0.6)
    # The hull: planks on both sides, the far ribs, the keel along the sand.
    def rib(cc, x_foot, y_foot, x_top, y_top, bend, width, col, alpha=1.0):
        def draw(d, s):
            pts = []
            for k in range(31):
                t = k / 30
                x = x_foot + (x_top - x_foot) * t + bend * math.sin(t * math.pi)
                y = y_foot + (y_top - y_foot) * t
                pts.append((x * s, y * s))
            d.line(pts, fill=255, width=int(width * s), joint="curve")
        m = shapes(W, H, draw)
        cc.over(col, m * alpha)
        # Light along the rib's upper left edge.
        full = m.full(W, H)
        cc.add((255, 190, 140), np.clip(full - np.roll(np.roll(full, 3, 0), 3, 1), 0, 1) * 0.25 * alpha)
        return m
    plank = wood(W, H, rng, (78, 60, 50), 0.25, horizontal=True, cell=5)
    tex_poly(c, [(0, 60), (110, 120), (180, 250), (200, 420), (160, H), (0, H)], plank)
    for k in range(6):
        y = 120 + k * 70
        poly(c, [(0, y - 50), (150 + k * 6, y + 10), (150 + k * 6, y + 13), (0, y - 47)], (30, 22, 18), 0.8)
    tex_poly(c, [(W, 40), (820, 110), (760, 240), (740, 400), (780, H), (W, H)], plank)
    for k in range(6):
        y = 110 + k * 72
        poly(c, [(W, y - 60), (790 - k * 4, y + 6), (790 - k * 4, y + 9), (W, y - 57)], (30, 22, 18), 0.8)
    for x_foot, x_top, bend in ((300, 250, -40), (420, 400, -20), (560, 590, 20), (680, 720, 40)):
        rib(c, x_foot, 300, x_top, 120, bend, 14, (70, 54, 46))
    tex_poly(c, [(180, 300), (760, 296), (760, 312), (180, 318)], plank, 0.9)
    # A barrel half in the sand, and a broken mast.
    bar = wood(W, H, rng, (120, 84, 54), 0.25, horizontal=False)
    tex_poly(c, [(620, 250), (700, 246), (710, 300), (612, 304)], bar)
    for y in (262, 288):
        rect(c, 614, y, 706, y + 4, (60, 56, 54))
    shadow(c, [(600, 300), (720, 296), (730, 314), (600, 318)], 6, 0.5)
    tex_poly(c, [(230, 246), (520, 214), (526, 228), (234, 262)], wood(W, H, rng, (110, 80, 56), 0.22), 1.0)
    # Pebbles and driftwood of the shore.
    for _ in range(26):
        kind = ("pebble", "twig", "mussel")[int(rng.integers(0, 3))]
        x, y = rng.uniform(40, 900), rng.uniform(330, 540)
        col = {"pebble": (140, 130, 120), "twig": (120, 96, 74), "mussel": (44, 46, 70)}[kind]
        x = min(max(x, 220), 730)
        bake(c, rng, kind, x, y, int(rng.integers(22, 34)), col, rng.uniform(-60, 60), 0.8)
    lamp_light(c, [(520, 150, 500, 0.35)])
    vignette(c, 0.4)
    dither(c, rng)
    place = Place(c, tint=(120, 110, 120))
    # In front: two near ribs, weed at their feet, a net hanging over the left one.
    f = Canvas(W, H, alpha=0.0)
    rib(f, 150, H + 10, 290, -20, 90, 36, (58, 42, 34))
    place.front(f)
    f = Canvas(W, H, alpha=0.0)
    rib(f, 810, H + 10, 660, -20, -90, 34, (58, 42, 34))
    place.front(f)
    f = Canvas(W, H, alpha=0.0)

    def net(d, s):
        # Knots of a net hung from two points on the rib: rows sag between them, lower rows more.
        rows, cols = 16, 13
        knots = [[(110 + j * 16 + i * 1.5 + math.sin(i * 0.7 + j) * 2,
                   130 + j * 5.5 + i * 19 + 26 * math.sin(math.pi * j / (cols - 1)) * (0.4 + i / rows))
                  for j in range(cols)] for i in range(rows)]
        for i in range(rows):
            for j in range(cols):
                x, y = knots[i][j]
                if j + 1 < cols:
                    d.line([(x * s, y * s), (knots[i][j + 1][0] * s, knots[i][j + 1][1] * s)], fill=255, width=s * 2)
                if i + 1 < rows:
                    d.line([(x * s, y * s), (knots[i + 1][j][0] * s, knots[i + 1][j][1] * s)], fill=255, width=s * 2)
    nm = shapes(W, H, net)
    f.over((190, 170, 130), nm.full(W, H) * 0.9)
    for k in range(6):
        f.over((200, 120, 60), ellipse_mask(W, H, 124 + k * 34, 126 + k * 12, 138 + k * 34, 138 + k * 12))
    place.front(f)
    for x0, y0, span in ((100, 560, 120), (560, 330, 90), (760, 560, 140), (380, 560, 90)):
        f = Canvas(W, H, alpha=0.0)

        for k in range(11):
            x = x0 + k * span / 11 + rng.uniform(-6, 6)
            hgt = rng.uniform(40, 95)
            bend = rng.uniform(-24, 24)
            wide = rng.uniform(5, 9)
            left, right = [], []
            for j in range(11):
                t = j / 10
                cx = x + bend * t * t + math.sin(t * 5 + k) * 4
                half = wide * (1 - t) * (0.6 + 0.4 * math.sin(t * 3.1))
                left.append((cx - half, y0 - hgt * t))
                right.append((cx + half, y0 - hgt * t))
            tone = rng.uniform(0.7, 1.15)
            m = polygon(W, H, left + right[::-1])
            f.over(tuple(int(v * tone) for v in (60, 96, 52)), m)
            f.add((200, 230, 140), polygon(W, H, left + [(p[0] + 1.5, p[1]) for p in left[::-1]]) * 0.25)
        place.front(f)
    place.spots = [
        Spot(220, 330, 730, 440, False, 1.4),  # the sand between the hull's sides
        Spot(190, 440, 750, 550, False, 1.2),
        Spot(200, 300, 740, 312, True, 0.8),  # against the keel
        Spot(130, 330, 320, 440, False, 0.8),  # in the net
    ]
    return place


def workshop(rng):
    """The keeper's bench (tools/gendata/hog/bench.py)."""
    from .bench import workshop as paint
    return paint(rng)


PAINTERS = {"market": market, "cabin": cabin, "workshop": workshop, "wreck": wreck}
