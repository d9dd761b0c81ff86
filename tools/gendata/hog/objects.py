"""The things of the hidden-object levels, painted with volume: each is built of parts (a silhouette, a
material, a colour) in a box of 100 x 100 units; every part is shaded as a raised shape lit from the upper
left, metals and glass with a sharp highlight. drawing(kind, w, h, colour) gives the RGBA picture."""
import functools
import math

from .object_kit import BRASS, DARKWOOD, GOLD, IRON, PAPER, STEEL, WOOD, Obj, tone


# --- the market --------------------------------------------------------------------------------------------

def k_apple(o):
    o.fill(o.ellipse(8, 20, 92, 96))
    o.flat(o.ellipse(30, 24, 50, 40), tone(o.c, 0.55), 0.5)
    o.fill(o.line([(50, 28), (54, 4)], 6), (96, 62, 30), "wood")
    o.fill(o.poly([(55, 14), (75, 4), (92, 10), (74, 20)]), (70, 140, 50), "soft")


def k_pear(o):
    o.fill(o.ellipse(14, 40, 86, 98))
    o.fill(o.ellipse(30, 12, 70, 62))
    o.fill(o.line([(50, 14), (54, 0)], 6), (96, 62, 30), "wood")


def k_lemon(o):
    o.fill(o.poly([(4, 52), (14, 36), (30, 24), (52, 20), (72, 24), (88, 36), (97, 50), (88, 64), (72, 76),
                   (50, 80), (30, 76), (14, 66)]), relief=0.7)
    for x, y in ((30, 40), (46, 34), (62, 44), (40, 58), (70, 60)):
        o.flat(o.ellipse(x, y, x + 3, y + 3), tone(o.c, 0.8), 0.6)


def k_onion(o):
    o.fill(o.poly([(50, 2), (58, 18), (80, 36), (92, 60), (84, 84), (64, 96), (36, 96), (16, 84), (8, 60),
                   (20, 36), (42, 18)]))
    for x in (34, 50, 66):
        o.flat(o.curve([(50, 8), (x + (x - 50) * 0.8, 50), (x, 94)], 1.6), tone(o.c, 0.7), 0.7)
    o.fill(o.line([(44, 96), (40, 100), (60, 100), (56, 96)], 3), (210, 196, 160), "flat")


def k_garlic(o):
    for x0 in (10, 30, 50):
        o.fill(o.ellipse(x0, 34, x0 + 40, 96))
    o.fill(o.poly([(44, 4), (56, 4), (60, 40), (40, 40)]), None, "soft")


def k_grapes(o):
    o.fill(o.line([(50, 0), (50, 14)], 6), (96, 70, 40), "wood")
    o.fill(o.poly([(52, 8), (80, 2), (92, 14), (66, 18)]), (86, 130, 50), "soft")
    rows = [(3, 14), (4, 30), (3, 46), (3, 62), (2, 78)]
    for r, (n, y) in enumerate(rows):
        for k in range(n):
            x = 50 + (k - (n - 1) / 2) * 19
            o.fill(o.ellipse(x - 11, y, x + 11, y + 20), tone(o.c, 1 - 0.04 * ((r + k) % 3)))


def k_carrot(o):
    o.fill(o.poly([(30, 22), (70, 22), (56, 90), (50, 99), (44, 90)]), relief=0.8)
    for y in (36, 52, 68):
        o.flat(o.line([(38, y), (48, y + 2)], 2), tone(o.c, 0.7), 0.7)
    for x in (34, 48, 62):
        o.fill(o.poly([(x, 0), (x + 6, 0), (52, 24), (46, 24)]), (70, 150, 60), "soft")


def k_egg(o):
    o.fill(o.ellipse(18, 4, 82, 96), relief=0.8)


def k_cheese(o):
    o.fill(o.poly([(4, 60), (70, 30), (96, 52), (96, 84), (30, 96), (4, 86)]), mat="soft")
    o.fill(o.poly([(4, 60), (70, 30), (96, 52), (30, 70)]), tone(o.c, 1.15), "flat")
    for x, y, r in ((40, 80, 6), (70, 74, 5), (58, 50, 4), (20, 76, 4)):
        o.fill(o.ellipse(x - r, y - r, x + r, y + r), tone(o.c, 0.7), "flat")


def k_jug(o):
    o.fill(o.ring(58, 26, 96, 72, 9))
    o.fill(o.poly([(30, 6), (70, 6), (66, 22), (82, 46), (84, 76), (72, 96), (28, 96), (16, 76), (18, 46),
                   (34, 22)]))
    o.fill(o.poly([(24, 0), (40, 10), (26, 12)]), None)
    o.flat(o.rect(18, 52, 83, 58), tone(o.c, 0.6), 0.7)


def k_ladle(o):
    o.fill(o.line([(62, 4), (50, 62)], 8), WOOD, "wood")
    o.fill(o.pie(18, 40, 82, 100, 0, 180), None, "metal")
    o.flat(o.ellipse(20, 62, 80, 76), tone(o.c, 0.45))


def k_fish(o):
    o.fill(o.poly([(2, 50), (14, 34), (34, 26), (58, 28), (74, 40), (80, 50), (74, 60), (58, 72), (34, 74),
                   (14, 66)]), relief=0.7)
    o.fill(o.poly([(76, 50), (98, 30), (92, 50), (98, 70)]), tone(o.c, 0.85), "soft")
    o.fill(o.poly([(34, 28), (52, 14), (60, 30)]), tone(o.c, 0.8), "soft")
    o.flat(o.ellipse(12, 40, 22, 50), (240, 240, 230))
    o.flat(o.ellipse(14, 42, 20, 48), (20, 20, 24))
    o.flat(o.arc(24, 30, 44, 70, 300, 60, 2), tone(o.c, 0.6), 0.8)


def k_mushroom(o):
    o.fill(o.poly([(38, 50), (62, 50), (66, 96), (34, 96)]), (236, 226, 200), "soft")
    o.fill(o.pie(4, 8, 96, 92, 180, 360))
    o.flat(o.rect(8, 48, 92, 52), tone(o.c, 0.6), 0.6)


def k_hairpin(o):
    """The bag's hairpin: a steel wire bent double across the picture, one leg crimped, a bead on each tip."""
    o.fill(o.line([(84, 18), (14, 88)], 7), None, "metal")
    wave = [(90 - t * 66 + 4 * math.sin(t * 19), 26 + t * 66 + 4 * math.sin(t * 19))
            for t in (k / 24 for k in range(25))]
    o.fill(o.line(wave, 7), None, "metal")
    o.fill(o.arc(82, 17, 92, 27, 233, 413, 7), None, "metal")
    for x, y in ((14, 88), wave[-1]):
        o.fill(o.ellipse(x - 6, y - 6, x + 6, y + 6), tone(o.c, 0.45), "round")


def k_coin(o):
    o.fill(o.ellipse(4, 4, 96, 96), tone(o.c, 0.8), "metal")
    o.fill(o.ellipse(14, 14, 86, 86), None, "metal", relief=0.2)
    pts = []
    for k in range(10):
        r = 26 if k % 2 == 0 else 11
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
    o.fill(o.poly(pts), tone(o.c, 1.1), "metal", relief=0.3)


# --- the cabin ---------------------------------------------------------------------------------------------

def k_lantern(o):
    o.fill(o.arc(36, 0, 64, 20, 180, 360, 5), IRON, "metal")
    o.fill(o.poly([(24, 24), (76, 24), (64, 10), (36, 10)]), tone(o.c, 0.9), "metal")
    o.fill(o.rect(28, 24, 72, 82), (255, 214, 130), "glass")
    o.flat(o.ellipse(42, 42, 58, 70), (255, 250, 210), 0.9)
    for x in (26, 47, 68):
        o.fill(o.rect(x, 24, x + 6, 82), None, "metal")
    o.fill(o.rect(20, 82, 80, 96, 3), None, "metal")


def k_compass(o):
    o.fill(o.ellipse(4, 4, 96, 96), BRASS, "metal")
    o.fill(o.ellipse(14, 14, 86, 86), (236, 228, 204), "flat")
    o.fill(o.poly([(50, 18), (57, 50), (50, 54), (43, 50)]), (190, 40, 30), "flat")
    o.fill(o.poly([(50, 82), (57, 50), (50, 46), (43, 50)]), (50, 50, 60), "flat")
    o.fill(o.ellipse(14, 14, 86, 86), (255, 255, 255), "glass", alpha=0.18)


def k_spyglass(o):
    o.fill(o.poly([(2, 40), (40, 36), (40, 64), (2, 60)]), BRASS, "metal")
    o.fill(o.poly([(38, 38), (72, 34), (72, 66), (38, 62)]), (110, 60, 40), "round")
    o.fill(o.poly([(70, 30), (98, 26), (98, 74), (70, 70)]), BRASS, "metal")
    o.flat(o.ellipse(92, 30, 99, 70), (60, 80, 110))


def k_pipe(o):
    o.fill(o.curve([(4, 36), (30, 44), (56, 56)], 8), (40, 34, 30), "round")
    o.fill(o.rect(52, 34, 86, 92, 10), None, "wood")
    o.flat(o.ellipse(54, 32, 84, 42), (40, 24, 18))


def k_quill(o):
    o.fill(o.poly([(92, 4), (70, 10), (40, 40), (20, 70), (14, 84), (30, 72), (60, 50), (84, 24)]), None,
           "soft")
    o.flat(o.line([(90, 6), (12, 90)], 1.6), tone(o.c, 0.6))
    o.fill(o.line([(16, 84), (6, 98)], 3), (40, 36, 40), "metal")


def k_inkpot(o):
    o.fill(o.rect(14, 36, 86, 96, 10), None, "glass")
    o.fill(o.rect(34, 18, 66, 40, 3), None, "glass")
    o.fill(o.rect(30, 10, 70, 22, 3), (90, 60, 40), "wood")
    o.flat(o.rect(20, 60, 80, 92, 6), (20, 20, 40), 0.6)


def k_book(o):
    o.fill(o.rect(8, 14, 94, 88, 3), (236, 226, 196), "flat")
    o.fill(o.poly([(4, 10), (88, 10), (88, 84), (4, 84)]), None, "soft")
    o.fill(o.rect(4, 10, 16, 84), tone(o.c, 0.7), "round")
    o.flat(o.rect(30, 30, 76, 36), GOLD, 0.8)
    o.flat(o.rect(36, 42, 70, 46), GOLD, 0.6)


def k_glasses(o):
    o.fill(o.ring(2, 30, 46, 74, 6), None, "metal")
    o.fill(o.ring(54, 30, 98, 74, 6), None, "metal")
    o.fill(o.arc(42, 36, 58, 56, 200, 340, 5), None, "metal")
    o.fill(o.ellipse(5, 33, 43, 71), (200, 220, 240), "glass", alpha=0.3)
    o.fill(o.ellipse(57, 33, 95, 71), (200, 220, 240), "glass", alpha=0.3)


def k_candle(o):
    o.fill(o.ellipse(10, 78, 90, 98), BRASS, "metal")
    o.fill(o.rect(34, 28, 66, 88, 4), None, "round")
    o.fill(o.poly([(34, 30), (42, 38), (44, 30), (40, 48), (36, 50)]), tone(o.c, 1.05), "round")
    o.fill(o.line([(50, 28), (50, 20)], 2), (30, 24, 20), "flat")
    o.fill(o.ellipse(42, 0, 58, 24), (255, 210, 90), "glass")
    o.flat(o.ellipse(46, 10, 54, 22), (255, 250, 220))


def k_key(o):
    o.fill(o.ring(4, 30, 40, 70, 10), None, "metal")
    o.fill(o.rect(36, 45, 96, 55), None, "metal")
    o.fill(o.rect(76, 54, 84, 76), None, "metal")
    o.fill(o.rect(88, 54, 96, 70), None, "metal")


def k_ring(o):
    o.fill(o.ring(12, 28, 88, 96, 12), None, "metal")
    o.fill(o.poly([(50, 2), (66, 16), (50, 32), (34, 16)]), (150, 220, 255), "glass")


def k_flask(o):
    o.fill(o.rect(18, 40, 82, 98, 14), None, "glass")
    o.fill(o.rect(38, 8, 62, 44), None, "glass")
    o.fill(o.rect(36, 0, 64, 10, 2), (150, 110, 70), "wood")
    o.fill(o.rect(26, 56, 74, 80, 2), PAPER, "flat")
    o.flat(o.rect(34, 64, 66, 68), (120, 60, 40), 0.7)


def k_cap(o):
    o.fill(o.poly([(8, 60), (30, 54), (86, 58), (98, 74), (60, 80), (14, 74)]), (30, 26, 24), "round")
    o.fill(o.poly([(14, 60), (20, 30), (50, 16), (84, 24), (92, 58)]), None, "soft")
    o.fill(o.rect(16, 52, 90, 62, 2), (30, 26, 24), "round")
    o.fill(o.ellipse(44, 34, 58, 48), GOLD, "metal")


def k_mug(o):
    o.fill(o.ring(62, 30, 96, 74, 10), None, "metal")
    o.fill(o.rect(12, 20, 72, 94, 6), None, "metal")
    o.flat(o.ellipse(12, 14, 72, 28), tone(o.c, 0.5))
    o.flat(o.rect(12, 34, 72, 38), tone(o.c, 0.75), 0.8)


def k_watch(o):
    o.fill(o.ring(38, 0, 62, 18, 5), GOLD, "metal")
    o.fill(o.ellipse(6, 12, 94, 100), GOLD, "metal")
    o.fill(o.ellipse(16, 22, 84, 90), (244, 238, 220), "flat")
    for k in range(12):
        a = k * math.pi / 6
        o.flat(o.ellipse(50 + 28 * math.cos(a) - 2, 56 + 28 * math.sin(a) - 2, 50 + 28 * math.cos(a) + 2,
                         56 + 28 * math.sin(a) + 2), (40, 30, 20))
    o.flat(o.line([(50, 56), (50, 34)], 3), (20, 20, 20))
    o.flat(o.line([(50, 56), (66, 62)], 3), (20, 20, 20))


def k_dice(o):
    o.fill(o.poly([(10, 30), (56, 20), (92, 34), (46, 46)]), None, "flat")
    o.fill(o.poly([(10, 30), (46, 46), (46, 96), (10, 80)]), tone(o.c, 0.85), "flat")
    o.fill(o.poly([(46, 46), (92, 34), (92, 84), (46, 96)]), tone(o.c, 0.65), "flat")
    for x, y in ((50, 33), (28, 56), (28, 72), (62, 56), (76, 66), (62, 78)):
        o.flat(o.ellipse(x - 4, y - 4, x + 4, y + 4), (30, 20, 20))


def k_letter(o):
    o.fill(o.rect(4, 18, 96, 84, 2), None, "flat")
    o.flat(o.line([(4, 20), (50, 56), (96, 20)], 2), tone(o.c, 0.7))
    o.fill(o.ellipse(40, 44, 60, 64), (170, 30, 30), "round")


# --- the workshop --------------------------------------------------------------------------------------------

def k_oilcan(o):
    o.fill(o.poly([(58, 50), (94, 8), (99, 14), (66, 60)]), tone(o.c, 0.8), "metal")
    o.fill(o.arc(14, 14, 60, 62, 180, 360, 7), tone(o.c, 0.7), "metal")
    o.fill(o.rect(10, 40, 68, 98, 8), None, "metal")
    o.fill(o.ellipse(24, 30, 54, 46), tone(o.c, 0.8), "metal")


def k_hammer(o):
    o.fill(o.poly([(44, 28), (56, 28), (58, 99), (42, 99)]), WOOD, "wood")
    o.fill(o.poly([(8, 8), (70, 6), (92, 12), (92, 28), (70, 30), (8, 28)]), IRON, "metal")


def k_pliers(o):
    o.fill(o.curve([(50, 44), (30, 70), (22, 98)], 10), (170, 40, 30), "round")
    o.fill(o.curve([(50, 44), (70, 70), (78, 98)], 10), (170, 40, 30), "round")
    o.fill(o.poly([(40, 46), (44, 4), (50, 0), (52, 44)]), IRON, "metal")
    o.fill(o.poly([(60, 46), (56, 4), (50, 0), (48, 44)]), tone(IRON, 0.85), "metal")
    o.fill(o.ellipse(43, 38, 57, 52), STEEL, "metal")


def k_screwdriver(o):
    o.fill(o.rect(40, 2, 60, 48, 8), None, "round")
    for x in (44, 50, 56):
        o.flat(o.line([(x, 8), (x, 42)], 1.5), tone(o.c, 0.7))
    o.fill(o.rect(46, 46, 54, 90), STEEL, "metal")
    o.fill(o.poly([(46, 88), (54, 88), (52, 99), (48, 99)]), STEEL, "metal")


def k_wrench(o):
    o.fill(o.line([(26, 74), (74, 26)], 13), None, "metal")
    o.fill(o.ellipse(4, 62, 38, 96), None, "metal")
    o.fill(o.ellipse(62, 4, 96, 38), None, "metal")
    o.a *= 1 - o.poly([(74, 0), (92, 18), (82, 26), (68, 12)])
    o.a *= 1 - o.ellipse(14, 72, 28, 86)


def k_shears(o):
    o.fill(o.poly([(44, 50), (60, 4), (66, 6), (54, 52)]), STEEL, "metal")
    o.fill(o.poly([(56, 50), (40, 4), (34, 6), (46, 52)]), tone(STEEL, 0.85), "metal")
    o.fill(o.ring(16, 60, 48, 96, 9), None, "round")
    o.fill(o.ring(52, 60, 84, 96, 9), None, "round")
    o.fill(o.ellipse(45, 45, 55, 55), IRON, "metal")


def k_gear(o):
    pts = []
    for k in range(40):
        a = 2 * math.pi * k / 40
        r = 48 if (k // 2) % 2 == 0 else 38
        pts.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
    o.fill(o.poly(pts), None, "metal")
    o.fill(o.ellipse(26, 26, 74, 74), tone(o.c, 0.9), "metal", relief=0.2)
    o.a *= 1 - o.ellipse(40, 40, 60, 60)


def k_brush(o):
    o.fill(o.rect(40, 2, 60, 52, 8), WOOD, "wood")
    o.fill(o.rect(34, 48, 66, 62, 2), STEEL, "metal")
    o.fill(o.poly([(34, 60), (66, 60), (72, 98), (28, 98)]), None, "soft")
    for x in (36, 44, 52, 60):
        o.flat(o.line([(x + 2, 64), (x + 3, 96)], 1.5), tone(o.c, 0.7), 0.7)


def k_funnel(o):
    o.fill(o.poly([(4, 8), (96, 8), (58, 60), (42, 60)]), None, "metal")
    o.fill(o.rect(42, 58, 58, 98), None, "metal")
    o.flat(o.ellipse(4, 2, 96, 16), tone(o.c, 0.45))


def k_chimney(o):
    o.fill(o.poly([(30, 2), (70, 2), (68, 30), (86, 60), (80, 98), (20, 98), (14, 60), (32, 30)]), None, "glass",
           alpha=0.65)
    o.flat(o.line([(28, 60), (30, 90)], 4), (255, 255, 255), 0.6)


def k_wick(o):
    o.fill(o.ellipse(6, 6, 94, 94), WOOD, "wood")
    o.fill(o.ellipse(18, 18, 82, 82), None, "soft")
    for r in (26, 20, 14):
        o.flat(o.ring(50 - r, 50 - r, 50 + r, 50 + r, 1.4), tone(o.c, 0.75), 0.8)
    o.fill(o.ellipse(42, 42, 58, 58), DARKWOOD, "wood")
    o.fill(o.curve([(80, 50), (92, 70), (98, 96)], 5), None, "soft")


def k_chisel(o):
    o.fill(o.rect(40, 2, 60, 46, 8), None, "wood")
    o.fill(o.rect(38, 44, 62, 50, 2), BRASS, "metal")
    o.fill(o.poly([(43, 50), (57, 50), (60, 98), (40, 98)]), STEEL, "metal")


def k_padlock(o):
    o.fill(o.arc(22, 4, 78, 60, 180, 360, 10), STEEL, "metal")
    o.fill(o.line([(26, 32), (26, 50)], 10), STEEL, "metal")
    o.fill(o.line([(74, 32), (74, 50)], 10), STEEL, "metal")
    o.fill(o.rect(10, 44, 90, 98, 10), None, "metal")
    o.flat(o.ellipse(44, 60, 56, 72), (30, 24, 20))
    o.flat(o.poly([(47, 68), (53, 68), (54, 86), (46, 86)]), (30, 24, 20))


def k_ruler(o):
    o.fill(o.poly([(2, 80), (84, 2), (98, 16), (16, 94)]), None, "wood")
    for k in range(1, 12):
        t = k / 12
        x, y = 2 + 82 * t, 80 - 78 * t
        ln = 8 if k % 3 == 0 else 4
        o.flat(o.line([(x + 1, y + 1), (x + 1 + ln * 0.7, y + 1 + ln * 0.7)], 1.5), (40, 30, 20), 0.8)


def k_spring(o):
    pts = []
    for k in range(121):
        t = k / 120
        pts.append((50 + 30 * math.cos(t * 2 * math.pi * 6), 8 + 84 * t + 6 * math.sin(t * 2 * math.pi * 6)))
    o.fill(o.line(pts, 5), None, "metal")


# --- the wreck ---------------------------------------------------------------------------------------------

def k_rope(o):
    for k in range(4):
        m = k * 9
        o.fill(o.ring(4 + m, 26 + m * 0.6, 96 - m, 92 - m * 0.6, 8), tone(o.c, 1 - 0.05 * k), "round")
    o.fill(o.curve([(50, 30), (64, 14), (80, 4)], 8), None, "round")
    for k in range(0, 360, 30):
        a = math.radians(k)
        o.flat(o.line([(50 + 44 * math.cos(a), 59 + 31 * math.sin(a)), (50 + 40 * math.cos(a + .1),
                                                                      59 + 28 * math.sin(a + .1))], 1.5),
               tone(o.c, 0.6), 0.7)


def k_anchor(o):
    o.fill(o.ring(38, 0, 62, 20, 7), None, "metal")
    o.fill(o.line([(50, 18), (50, 90)], 10), None, "metal")
    o.fill(o.line([(26, 30), (74, 30)], 8), None, "metal")
    o.fill(o.arc(8, 40, 92, 96, 10, 170, 9), None, "metal")
    o.fill(o.poly([(2, 58), (16, 54), (12, 72)]), None, "metal")
    o.fill(o.poly([(98, 58), (84, 54), (88, 72)]), None, "metal")


def k_crab(o):
    for s in (-1, 1):
        for k in range(3):
            o.fill(o.curve([(50 + s * 20, 62 + k * 8), (50 + s * 36, 60 + k * 10), (50 + s * 44, 80 + k * 6)], 4),
                   tone(o.c, 0.85), "round")
        o.fill(o.curve([(50 + s * 22, 50), (50 + s * 34, 34), (50 + s * 36, 22)], 6), tone(o.c, 0.9), "round")
        o.fill(o.pie(50 + s * 36 - 12, 4, 50 + s * 36 + 12, 28, 0, 300 if s > 0 else 240), None, "round")
    o.fill(o.ellipse(20, 40, 80, 84))
    for s in (-1, 1):
        o.flat(o.ellipse(50 + s * 10 - 4, 40, 50 + s * 10 + 4, 48), (20, 16, 14))


def k_starfish(o):
    pts = []
    for k in range(10):
        r = 48 if k % 2 == 0 else 20
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((50 + r * math.cos(a), 52 + r * math.sin(a)))
    o.fill(o.poly(pts), relief=0.8)
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        for t in (0.3, 0.5, 0.7):
            x, y = 50 + 44 * t * math.cos(a), 52 + 44 * t * math.sin(a)
            o.flat(o.ellipse(x - 2, y - 2, x + 2, y + 2), tone(o.c, 1.3), 0.8)


def k_shell(o):
    o.fill(o.pie(4, 10, 96, 170, 180, 360), relief=0.5)
    for k in range(7):
        a = math.pi * (k + 0.5) / 7
        o.flat(o.line([(50, 88), (50 - math.cos(a) * 46, 88 - math.sin(a) * 76)], 2.4), tone(o.c, 0.72), 0.8)
    o.fill(o.poly([(36, 84), (64, 84), (60, 98), (40, 98)]), tone(o.c, 0.9), "round")


def k_bottle(o):
    o.fill(o.rect(22, 38, 78, 98, 14), None, "glass", alpha=0.85)
    o.fill(o.rect(40, 6, 60, 42), None, "glass", alpha=0.85)
    o.fill(o.rect(38, 0, 62, 8, 2), (170, 130, 80), "wood")
    o.fill(o.poly([(32, 50), (64, 46), (68, 84), (36, 88)]), PAPER, "flat", alpha=0.9)


def k_bell(o):
    o.fill(o.ring(40, 0, 60, 18, 6), None, "metal")
    o.fill(o.poly([(50, 12), (72, 20), (80, 44), (84, 74), (96, 86), (4, 86), (16, 74), (20, 44), (28, 20)]), None,
           "metal")
    o.fill(o.ellipse(42, 82, 58, 98), tone(o.c, 0.7), "metal")
    o.flat(o.rect(14, 70, 86, 74), tone(o.c, 0.7), 0.7)


def k_boot(o):
    o.fill(o.poly([(30, 2), (70, 2), (68, 60), (92, 70), (98, 88), (96, 98), (26, 98), (28, 60)]), None, "soft")
    o.fill(o.rect(24, 90, 98, 99), tone(o.c, 0.6), "flat")
    o.flat(o.line([(32, 10), (66, 10)], 2), tone(o.c, 0.7), 0.8)


def k_hook(o):
    o.fill(o.ring(40, 0, 60, 16, 5), None, "metal")
    o.fill(o.line([(50, 14), (50, 60)], 7), None, "metal")
    o.fill(o.arc(14, 40, 86, 98, 0, 180, 7), None, "metal")
    o.fill(o.poly([(82, 70), (94, 52), (88, 74)]), None, "metal")


def k_cutlass(o):
    o.fill(o.curve([(30, 66), (52, 44), (76, 20), (96, 2)], 9), STEEL, "metal")
    o.fill(o.arc(4, 56, 44, 98, 200, 360, 5), BRASS, "metal")
    o.fill(o.line([(14, 86), (30, 70)], 9), DARKWOOD, "wood")
    o.fill(o.line([(20, 58), (40, 78)], 7), BRASS, "metal")


def k_pulley(o):
    o.fill(o.ring(36, 0, 64, 22, 6), IRON, "metal")
    o.fill(o.rect(20, 16, 80, 96, 28), None, "wood")
    o.fill(o.ellipse(32, 32, 68, 80), tone(o.c, 0.7), "wood")
    o.fill(o.ellipse(44, 50, 56, 62), IRON, "metal")


def k_oyster(o):
    o.fill(o.poly([(4, 60), (20, 30), (50, 18), (80, 26), (96, 50), (86, 74), (50, 86), (16, 80)]), None, "soft")
    o.fill(o.poly([(12, 58), (26, 40), (50, 34), (74, 40), (86, 56), (72, 70), (48, 74), (22, 70)]), (220, 210, 212),
           "round")
    o.fill(o.ellipse(42, 44, 60, 62), (250, 248, 240), "glass")


def k_goblet(o):
    o.fill(o.poly([(12, 4), (88, 4), (80, 34), (58, 50), (42, 50), (20, 34)]), None, "metal")
    o.fill(o.rect(44, 48, 56, 82), None, "metal")
    o.fill(o.ellipse(20, 80, 80, 98), None, "metal")
    o.flat(o.ellipse(12, 0, 88, 10), tone(o.c, 0.5))
    for x in (34, 50, 66):
        o.fill(o.ellipse(x - 4, 18, x + 4, 26), (180, 30, 40), "glass")


def k_cannonball(o):
    o.fill(o.ellipse(6, 6, 94, 94), None, "metal")


def k_helm(o):
    for k in range(8):
        a = k * math.pi / 4
        o.fill(o.line([(50 + 12 * math.cos(a), 50 + 12 * math.sin(a)), (50 + 48 * math.cos(a),
                                                                      50 + 48 * math.sin(a))], 7), None, "wood")
    o.fill(o.ring(16, 16, 84, 84, 9), None, "wood")
    o.fill(o.ellipse(38, 38, 62, 62), BRASS, "metal")


# --- clutter of the levels (never listed) -----------------------------------------------------------------------

def k_potato(o):
    o.fill(o.poly([(6, 50), (20, 24), (50, 16), (80, 22), (96, 48), (86, 76), (54, 86), (20, 80)]), mat="soft")
    for x, y in ((30, 40), (60, 34), (70, 60)):
        o.flat(o.ellipse(x, y, x + 5, y + 4), tone(o.c, 0.6), 0.7)


def k_plum(o):
    o.fill(o.ellipse(10, 14, 90, 96))
    o.flat(o.arc(30, 16, 70, 96, 250, 290, 2), tone(o.c, 0.6))
    o.fill(o.line([(50, 16), (56, 2)], 5), (96, 62, 30), "wood")


def k_radish(o):
    o.fill(o.ellipse(20, 30, 80, 86))
    o.fill(o.line([(50, 84), (52, 99)], 2), (230, 220, 220), "flat")
    for x in (36, 50, 64):
        o.fill(o.poly([(x - 6, 0), (x + 6, 0), (52, 34), (48, 34)]), (70, 150, 60), "soft")


def k_nut(o):
    o.fill(o.poly([(26, 8), (74, 8), (98, 50), (74, 92), (26, 92), (2, 50)]), None, "metal")
    o.a *= 1 - o.ellipse(32, 32, 68, 68)


def k_spool(o):
    """A reel of thread between two wooden flanges, seen from the side."""
    o.fill(o.rect(26, 18, 74, 82), None, "round", relief=0.8)
    for y in range(22, 80, 6):
        o.flat(o.line([(27, y), (73, y + 3)], 1.2), tone(o.c, 0.7), 0.7)
    o.fill(o.ellipse(14, 4, 86, 22), WOOD, "wood")
    o.fill(o.ellipse(14, 78, 86, 96), DARKWOOD, "wood")


def k_tin(o):
    o.fill(o.rect(8, 24, 92, 96, 6), None, "metal")
    o.fill(o.ellipse(8, 14, 92, 34), tone(o.c, 1.1), "metal")


def k_button(o):
    o.fill(o.ellipse(6, 6, 94, 94))
    for x, y in ((38, 38), (56, 38), (38, 56), (56, 56)):
        o.flat(o.ellipse(x, y, x + 8, y + 8), tone(o.c, 0.4))


def k_cork(o):
    o.fill(o.poly([(24, 10), (76, 10), (70, 94), (30, 94)]), mat="soft")


def k_pebble(o):
    o.fill(o.ellipse(4, 24, 96, 86), mat="soft")


def k_mussel(o):
    o.fill(o.poly([(4, 78), (10, 56), (30, 32), (58, 14), (84, 6), (96, 14), (90, 34), (66, 60), (36, 84),
                   (14, 92)]), relief=0.7)
    for k in range(3):
        o.flat(o.arc(10 + k * 10, 10 + k * 8, 100 - k * 6, 100 - k * 4, 200, 260, 1.5), tone(o.c, 1.8), 0.5)


def k_twig(o):
    o.fill(o.curve([(4, 70), (40, 54), (70, 40), (96, 36)], 7), None, "wood")
    o.fill(o.line([(50, 50), (64, 20)], 5), None, "wood")


DRAW = {name[2:]: fn for name, fn in globals().items() if name.startswith("k_")}


@functools.lru_cache(maxsize=256)
def _drawing(kind, w, h, colour):
    o = Obj(w, h, colour)
    DRAW[kind](o)
    return o.image()


def drawing(kind, w, h, colour):
    """The thing's picture (kept: the same thing is often drawn again)."""
    return _drawing(kind, w, h, tuple(int(v) for v in colour[:3]))
