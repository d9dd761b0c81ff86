"""Things on the pier at dusk, painted into its light: the fuse box of the pier's lights on its
post (shut, or sparking with its door blown open after the storm), the fuse board inside it, the harbour's
weather board with its storm notice and pennant, the wreck off the pier's end, and the boathouse's door (shut,
or open on the workshop). Lit warm from the lamps on the right, dark on the left against the evening."""
import numpy as np

from ..kit.blur_noise import noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import glow, radial, radial_at
from ..kit.text import label
from ..materials.metal import BRASS
from ..materials.wood import grain, painted_letters, wood_tex

TIMBER = (92, 64, 46)
CABINET = (52, 72, 64)
LAMP = (255, 176, 96)
LIGHT = (0.55, -0.83)  # the pier's lamps are to the right


def _lamp_side(c, strength=0.35):
    """The lamps' warm light on the right side of what is drawn, the left side in the dusk."""
    body = c.a.copy()
    ramp = np.clip(np.linspace(-0.4, 1.0, c.w, dtype=np.float32), 0, 1)[None, :]
    c.rgb *= (0.62 + 0.5 * ramp)[..., None]
    edge = np.clip(body - np.roll(body, -3, axis=1), 0, 1)
    c.add(LAMP, edge * body * strength * 2)


def _post(pen, x0, x1, y0, y1, seed):
    c = pen.c
    m = pen.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    c.over(wood_tex(c.w, c.h, TIMBER, seed, 0.28, along_y=True), m)
    relief(c, m, 1.5, 0.6, LIGHT)
    return m


def _cabinet(pen, open_):
    """The fuse box: a painted iron cabinet under a little hood, riveted, its cable down the post."""
    c = pen.c
    body = pen.rounded(6, 8, 64, 64, 3)
    c.over(CABINET, body)
    relief(c, body, 2.5, 0.6, LIGHT, gloss=0.15)
    hood = pen.poly([(2, 8), (68, 8), (64, 2), (6, 2)])
    c.over(tuple(int(v * 0.8) for v in CABINET), hood)
    relief(c, hood, 1.2, 0.6, LIGHT)
    for x, y in ((10, 12), (60, 12), (10, 60), (60, 60)):  # rivets
        c.over((90, 110, 100), pen.ellipse(x - 1.5, y - 1.5, x + 1.5, y + 1.5))
    # Rust running down from the hood.
    for x in (16, 44, 58):
        c.over((110, 60, 36), pen.poly([(x, 9), (x + 2, 9), (x + 1.5, 22 + x % 9), (x + 0.5, 22 + x % 9)]) * 0.6)
    # The cable in its conduit down the post.
    pen.fill((40, 40, 44), pen.rounded(38, 62, 43, 108, 2), 1, 0.6)
    if not open_:
        door = pen.rounded(11, 13, 59, 59, 2)
        c.over(tuple(int(v * 1.08) for v in CABINET), door)
        relief(c, door, 1.5, 0.5, LIGHT)
        # A small enamel plate: lightning, keep off.
        plate = pen.poly([(27, 20), (43, 20), (35, 34)])
        c.over((236, 190, 50), plate)
        c.over((30, 26, 20), pen.poly([(36, 22), (34, 27), (37, 27), (34, 32), (35.5, 27.8), (32.8, 27.8), (34.5, 22)]))
        relief(c, plate, 1, 0.4, LIGHT)
        pen.fill(BRASS, pen.rounded(50, 34, 54, 46, 1.5), 1, gloss=0.4)  # the handle
        pen.fill((30, 30, 32), pen.ellipse(50.5, 48, 53.5, 51))  # its keyhole


def fusebox():
    """The pier lights' fuse box on its post, shut."""
    c = Canvas(70, 110, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    _post(pen, 29, 41, 50, 110, 201)
    _cabinet(pen, False)
    _lamp_side(c)
    return c


def fusebox_tripped():
    """The fuse box after the storm's lightning: its door blown open, the fuses inside, the lever's red flag up,
    sparks and a scorch mark, a wisp of smoke. Same place and size as fusebox."""
    c = Canvas(70, 110, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    _post(pen, 29, 41, 50, 110, 201)
    _cabinet(pen, True)
    inside = pen.rounded(11, 13, 59, 59, 2)
    c.over((24, 26, 28), inside)
    for k in range(3):  # the fuses
        x = 20 + k * 10
        pen.fill((210, 200, 170), pen.rounded(x, 22, x + 6, 38, 2), 1, gloss=0.3)
    pen.fill((60, 60, 66), pen.poly([(48, 20), (52, 20), (52, 50), (48, 50)]))
    pen.fill((200, 40, 30), pen.rounded(44, 14, 58, 24, 2), 1.2, gloss=0.3)  # the lever's flag, up
    c.over((20, 16, 12), radial(70, 110, 30, 44, 14, 10, 1.0) * 0.6)  # scorched
    # The door, swung out to the left and hanging from one hinge.
    door = pen.poly([(11, 13), (0, 18), (0, 66), (11, 59)])
    c.over(tuple(int(v * 1.1) for v in CABINET), door)
    relief(c, door, 1.2, 0.5, LIGHT)
    _lamp_side(c)
    # Sparks, their glow, and smoke above.
    c.add((255, 220, 120), glow(70, 110, 34, 40, 18, 1.6).full(70, 110) * c.a)
    for x, y in ((22, 30), (46, 32), (40, 54), (26, 50), (52, 46)):
        pen.fill((255, 250, 210), pen.line([(34, 40), (x, y)], 1))
    c.over((160, 160, 170), radial(70, 110, 40, 2, 14, 8, 1.0) * 0.35)
    return c


def pier_sign():
    """The harbour's weather board on its post: a little roofed board with the storm notice pinned to it and a
    red storm pennant flying from its staff."""
    w, h = 70, 80
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    _post(pen, 31, 39, 44, 80, 202)
    # The pennant's staff and flag.
    pen.fill((60, 44, 34), pen.poly([(60, 0), (62, 0), (62, 14), (60, 14)]))
    flag = pen.poly([(62, 1), (70, 4), (62, 8)])
    c.over((190, 40, 30), flag)
    relief(c, flag, 0.8, 0.5, LIGHT)
    board = pen.poly([(3, 12), (67, 12), (67, 46), (3, 46)])
    c.over(wood_tex(w, h, (120, 86, 56), 203, 0.25, along_y=False), board)
    c.over((52, 36, 26), pen.poly([(3, 24.4), (67, 24.4), (67, 25.4), (3, 25.4)]) * np.float32(0.8))
    relief(c, board, 1.5, 0.6, LIGHT)
    roof = pen.poly([(0, 12), (70, 12), (64, 7), (6, 7)])
    c.over((70, 48, 36), roof)
    relief(c, roof, 1, 0.5, LIGHT)
    # STORM painted in red on the board's top plank, and the notice pinned below it.
    painted_letters(c, "STORM", 9, 35, 18.5, (236, 224, 196), 204, worn=0.25)
    paper = pen.poly([(11, 27), (58, 26.5), (59, 43), (12, 44)])
    cast_shadow(c, paper, -1, 1, 1, 0.5)
    c.over((226, 214, 180), paper)
    relief(c, paper, 1, 0.35, LIGHT)
    for k in range(4):
        y = 30 + k * 3.2
        c.over((90, 80, 76), pen.poly([(16, y), (53 - (k % 3) * 5, y), (53 - (k % 3) * 5, y + 1), (16, y + 1)])
               * np.float32(0.7))
    c.over((190, 40, 30), pen.ellipse(33.5, 26, 36.5, 29))  # the pin
    _lamp_side(c, 0.3)
    shadow = Canvas(w, h, alpha=0.0)
    cast_shadow(shadow, c.a, -2, 2, 1.5, 0.4)
    shadow.paste(c, 0, 0)
    return shadow


# --- the fuse box's close-up ------------------------------------------------------------------------------

def locker_back():
    """Inside the fuse box, its door blown open: green painted iron, scorched and rusty, the cables coming in at
    the top, the door hanging at the left; lit by the pier's lamps from the right."""
    from .closeup import BACK_H, BACK_W
    from ..kit.canvas import M
    from ..kit.blur_noise import blur, noise2d
    w, h = BACK_W, BACK_H
    rng = np.random.default_rng(261)
    c = Canvas(w, h)
    pen = Pen(c, 0, 0, 1)
    c.rgb[:] = np.array(CABINET, np.float32) / 255 * (0.8 + 0.3 * noise2d(w, h, rng, cell=24, octaves=3))[..., None]
    # The cabinet's inside walls in perspective, darker toward the back.
    back = pen.rounded(60, 40, w - 40, h - 40, 6)
    c.multiply(0.7, M(1 - back.full(w, h), 0, 0))
    c.multiply(0.6, M(np.clip(blur(1 - back.full(w, h), 12) * 1.4, 0, 1) * back.full(w, h), 0, 0))
    for pts in ([(0, 0), (60, 40), (60, h - 40), (0, h)], [(w, 0), (w - 40, 40), (w - 40, h - 40), (w, h)]):
        relief(c, pen.poly(pts), 6, 0.4, LIGHT)
    # Rust and the lightning's scorch round where the fuses sit.
    rust = np.clip(noise2d(w, h, rng, cell=10, octaves=3) * 2.2 - 1.3, 0, 1)
    c.over((110, 58, 32), rust * 0.7)
    c.over((16, 12, 10), np.clip(radial(w, h, w * 0.42, h * 0.45, w * 0.42, h * 0.4, 1.0) * 0.8, 0, 0.6))
    # The cables in their conduits coming in through the top.
    for x in (150, 180, 330):
        conduit = pen.rounded(x - 6, 0, x + 6, 120, 3)
        cast_shadow(c, conduit, 4, 3, 3, 0.5)
        pen.fill((44, 44, 48), conduit, 2, 0.6, gloss=0.3)
        pen.fill(BRASS, pen.rounded(x - 8, 110, x + 8, 122, 2), 1.5, 0.6, gloss=0.4)
    # The door hanging open at the left, its inside face and hinge.
    door = pen.poly([(0, 20), (40, 36), (40, h - 30), (0, h - 8)])
    c.over(tuple(int(v * 0.9) for v in CABINET), door)
    relief(c, door, 3, 0.5, LIGHT)
    for y in (70, h - 80):
        pen.fill((60, 62, 66), pen.rounded(34, y, 48, y + 30, 4), 2, 0.6, gloss=0.3)
    # The warm lamplight from the right, the dusk at the left; the bevelled edge.
    c.rgb *= (0.55 + 0.6 * np.clip(np.linspace(-0.1, 1.0, w, dtype=np.float32), 0, 1))[None, :, None]
    c.add(LAMP, radial(w, h, w * 1.05, h * 0.3, w * 0.6, h * 0.7, 1.6) * 0.2)
    c.rgb = np.clip(c.rgb, 0, 1)
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.3, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c


def fuse_panel(up):
    """The fuse board: black slate on the cabinet's back, four porcelain fuses in brass clips, the big knife
    switch with its red handle (up: tripped, "OFF"; down: the lights on, "ON") and the brass plate that names it.
    300 x 226; a click anywhere on it pulls the switch."""
    from ..kit.blur_noise import noise2d
    w, h = 300, 226
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    rng = np.random.default_rng(271)
    slate = pen.rounded(2, 2, w - 2, h - 2, 6)
    cast_shadow(c, slate, 6, 8, 6, 0.6)
    c.over(np.clip(np.array((44, 46, 52), np.float32) / 255 * (0.8 + 0.35 * noise2d(w, h, rng, cell=6, octaves=3))
                   [..., None], 0, 1), slate)
    relief(c, slate, 4, 0.6, gloss=0.1)
    for x, y in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
        pen.fill((150, 150, 156), pen.ellipse(x - 4, y - 4, x + 4, y + 4), 2, 0.6, gloss=0.4)
    # Four fuses: white porcelain carriers in brass clips, one blackened by the lightning.
    for k in range(4):
        x = 34 + k * 40
        for y in (34, 100):
            pen.fill(BRASS, pen.rounded(x - 2, y - 6, x + 24, y + 4, 2), 1.5, 0.6, gloss=0.4)
        carrier = pen.rounded(x, 34, x + 22, 102, 5)
        cast_shadow(c, carrier, 3, 4, 2, 0.6)
        pen.fill((232, 228, 216), carrier, 4, 0.6, gloss=0.45)
        pen.fill((60, 50, 40), pen.rounded(x + 7, 50, x + 15, 86, 2))
        pen.fill((200, 150, 70), pen.line([(x + 11, 52), (x + 11, 84)], 1.2))  # the fuse wire
        if k == 2 and up:
            c.over((30, 24, 20), pen.rounded(x, 34, x + 22, 102, 5) * np.float32(0.55))
    # The name plate.
    plate = pen.rounded(30, 128, 186, 154, 3)
    cast_shadow(c, plate, 2, 3, 2, 0.6)
    pen.fill((204, 166, 84), plate, 2, 0.6, gloss=0.35)
    m = label(Canvas(156, 26, alpha=0.0), "PIER LIGHTS", 15, (60, 36, 14))
    c.over(m.rgb, m.a * 0.95, 30, 128)
    # The switch: its hinge block at the bottom, the slot, the blade and the red handle.
    pen.fill((30, 30, 34), pen.rounded(228, 26, 252, 200, 6))
    pen.fill((150, 150, 160), pen.rounded(220, 176, 260, 206, 4), 2, 0.6, gloss=0.4)  # the hinge block
    pen.fill((150, 150, 160), pen.rounded(222, 20, 258, 44, 4), 2, 0.6, gloss=0.4)  # the jaws at the top
    if up:
        blade = pen.poly([(236, 190), (244, 190), (250, 60), (242, 58)])
        handle = pen.rounded(232, 24, 268, 62, 8)
        word, wy = "OFF", 43
    else:
        blade = pen.poly([(236, 190), (244, 190), (244, 34), (236, 34)])
        handle = pen.rounded(218, 150, 262, 186, 8)
        word, wy = "ON", 168
    cast_shadow(c, blade, 4, 5, 3, 0.6)
    pen.fill((200, 120, 70), blade, 2, 0.6, gloss=0.5)  # copper
    cast_shadow(c, handle, 4, 6, 3, 0.6)
    pen.fill((190, 36, 28), handle, 5, 0.6, gloss=0.45)
    hx = (232 + 268) / 2 if up else (218 + 262) / 2
    label(c, word, 12, (250, 236, 210), hx, wy)
    # Scorch and a last spark round the blown fuse when tripped; the lamps' light from the right.
    if up:
        c.over((10, 8, 6), radial(w, h, 124, 60, 40, 50, 1.2) * 0.5 * (c.a > 0))
        c.add((255, 220, 130), glow(w, h, 124, 44, 16, 1.8).full(w, h) * 0.8)
    _lamp_side(c, 0.25)
    return c


# --- the wreck off the pier's end -------------------------------------------------------------------------

WRECK_AT = (380, 588)  # where the picture lies on the pier's 1024 x 768
WRECK_W, WRECK_H = 220, 124
WRECK_LIGHT = (0.35, -0.94)  # the pier light on its post, above and right of the wreck
END_LAMP = (36, -176)  # that lamp, in the picture's own pixels
SEA = (34, 36, 72)


def _lit(pen, colour, mask, radius, strength, gloss=0.0):
    """Paints colour under mask, rounded by the pier-end lamp's light."""
    pen.c.over(colour, mask)
    relief(pen.c, mask, radius, strength, WRECK_LIGHT, gloss)
    return mask


def _end_lamp_light(c, mask, strength):
    """The pier-end lamp's warm light on what mask covers, fading with the distance from the lamp."""
    yy, xx = np.mgrid[0:c.h, 0:c.w].astype(np.float32)
    near = np.clip(1 - np.hypot(xx - END_LAMP[0], yy - END_LAMP[1]) / 230, 0, 1) ** 1.5
    c.add(LAMP, mask.full(c.w, c.h) * near * strength)


def _ladder(pen):
    """The iron ladder hung on the pier's end, down into the water by the wreck: two rails and their rungs."""
    c = pen.c
    parts = [pen.rounded(8, 2, 12, 100, 1.5), pen.rounded(19, 2, 23, 100, 1.5)]
    parts += [pen.rounded(10, y, 21, y + 2.4, 1) for y in range(10, 98, 10)]
    for m in parts:
        cast_shadow(c, m, 2, 2, 1.5, 0.45)
    for m in parts:
        _lit(pen, (50, 44, 46), m, 1.2, 0.6, 0.2)
    # The hooks over the deck's edge.
    for x in (8, 19):
        _lit(pen, (50, 44, 46), pen.arc(x - 3, 0, x + 7, 8, 180, 360, 2.4), 1, 0.5)
    return parts


def _hull(pen, seed):
    """The wreck: a boat's broken hull lying tilted in the shallows, its bow up out of the water, the ribs of its
    stern standing bare. Returns the whole hull's mask (ribs included)."""
    c = pen.c
    side = pen.poly([(30, 104), (64, 90), (104, 72), (134, 52), (142, 56), (140, 72), (120, 94), (84, 110),
                     (40, 116)])
    c.over(wood_tex(c.w, c.h, (86, 70, 56), seed, 0.34, along_y=False), side)
    relief(c, side, 2.5, 0.6, WRECK_LIGHT)
    # Its planks, and where they have gone: the dark inside through a hole.
    for k in range(4):
        seam = pen.line([(34 + k * 3, 108 - k * 5), (72, 96 - k * 5), (112, 80 - k * 5), (138, 62 - k * 3)], 1.1)
        c.over((40, 26, 20), seam * side)
    weed = pen.line([(34, 106), (64, 98), (104, 84), (128, 70)], 3)
    c.over((52, 70, 46), weed * side * np.float32(0.7))
    hole = pen.poly([(70, 92), (86, 84), (94, 96), (80, 104), (68, 101)])
    c.over((22, 14, 12), hole)
    # The gunwale along the top, catching the lamp.
    rail = pen.line([(28, 102), (64, 88), (104, 70), (136, 50), (144, 50)], 3.2)
    _lit(pen, (108, 84, 62), rail, 1.2, 0.6, 0.1)
    # The ribs of the stern standing bare above the gunwale, some broken off.
    ribs = []
    for k, (x, y, top) in enumerate(((38, 100, 30), (54, 94, 36), (70, 87, 32), (86, 80, 22))):
        bend = 6 + k
        ribs.append(pen.line([(x, y), (x + 2, y - top * 0.55), (x + bend, y - top)], 3.4))
    for m in ribs:
        cast_shadow(c, m, 2, 2, 1.5, 0.35)
        _lit(pen, (64, 48, 38), m, 1.2, 0.6)
    # The stem post at the bow, leaning.
    stem = pen.line([(138, 54), (146, 36)], 3.6)
    _lit(pen, (64, 48, 38), stem, 1.2, 0.6)
    whole = np.maximum.reduce([m.full(c.w, c.h) for m in [side, rail, stem] + ribs])
    return M(whole, 0, 0), hole


def _water_over(c, pen, top):
    """The sea over everything below the water line at top: the sunken part shows dim through it, and the
    ripples where the wreck and the ladder stand in the water catch the lamp."""
    depth = np.clip((np.arange(c.h, dtype=np.float32)[:, None] - top) / 14, 0, 1)
    c.over(SEA, np.broadcast_to(depth * 0.7, (c.h, c.w)) * c.a * (c.a > 0.02))
    for x0, x1, y in ((4, 28, top + 1), (28, 70, top + 3), (76, 132, top - 2), (96, 150, top + 6), (6, 40, top + 8),
                      (120, 150, top + 12)):
        c.over((255, 186, 130), pen.line([(x0, y), ((x0 + x1) / 2, y - 0.8), (x1, y)], 1.1) * np.float32(0.55))


def _marker(pen):
    """A stake in the water beside the wreck with its painted board: "WRECK" in red on white, as the harbour
    marks what a boat must keep clear of; the lamp lights its left side."""
    c = pen.c
    stake = pen.rounded(178, 58, 183, 122, 1.5)
    c.over(wood_tex(c.w, c.h, TIMBER, 205, 0.28, along_y=True), stake)
    relief(c, stake, 1.2, 0.6, WRECK_LIGHT)
    board = pen.rounded(148, 56, 214, 78, 2)
    cast_shadow(c, board, 2, 3, 2, 0.45)
    c.over(wood_tex(c.w, c.h, (122, 104, 86), 206, 0.35, along_y=False), board)
    # Once whitewashed, the wash flaked off in patches; WRECK painted over it in red.
    streaks = np.repeat(noise2d(c.w // 6 + 2, c.h, np.random.default_rng(208), cell=2, octaves=2), 6, axis=1)
    wash = np.clip((streaks[:, :c.w] - 0.35) * 2.5, 0, 0.85)
    c.over((222, 214, 196), board * M(wash, 0, 0))
    c.over((50, 38, 30), pen.poly([(148, 66.4), (214, 66.4), (214, 67.8), (148, 67.8)]) * np.float32(0.9))
    relief(c, board, 1.5, 0.55, WRECK_LIGHT)
    painted_letters(c, "WRECK", 13, 181, 67, (150, 22, 16), 207)
    for x in (152.5, 209.5):  # its nails
        c.over((60, 50, 50), pen.ellipse(x - 1, 66, x + 1, 68))
    return stake, board


def _wreck(searched):
    c = Canvas(WRECK_W, WRECK_H, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    hull, hole = _hull(pen, 207)
    if searched:
        # The planks torn further open where the rope was pulled out.
        c.over((18, 12, 10), pen.poly([(64, 94), (84, 82), (102, 90), (96, 102), (76, 108), (62, 104)]))
    ladder = _ladder(pen)
    _, board = _marker(pen)
    _water_over(c, pen, 104)
    _end_lamp_light(c, hull, 0.5)
    for m in ladder:
        _end_lamp_light(c, m, 0.18)
    _end_lamp_light(c, board, 0.25)
    return c


def wreck():
    """The wreck off the pier's end, as the pier's lamp shows it: a broken hull lying in the shallows with its
    bare ribs up, an iron ladder down the pier's end to it and a marker stake with its "WRECK" board.
    WRECK_W x WRECK_H, laid at WRECK_AT; nothing of it reaches up right of the pier's end, where the sail's
    exit label answers."""
    return _wreck(False)


def wreck_searched():
    """The wreck once searched: the same, its planks torn further open."""
    return _wreck(True)


# --- the boathouse's door -----------------------------------------------------------------------------------

DECK_FAR, DECK_NEAR = 566, 588  # the pier's deck, its far and near edges

DOOR = (40, 434, 160, DECK_NEAR)  # the boathouse door's opening


def planks(w, h, rng, base, horizontal):
    return grain(w, h, rng, base, 0.24, horizontal=horizontal, cell=6)


def _door(open_):
    """The boathouse's big plank door in its opening: shut with a padlocked hasp, or swung in on the workshop's
    lamplight. The opening's size, at its place: (canvas, x, y)."""
    x0, y0, x1, y1 = DOOR
    w, h = x1 - x0, y1 - y0
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c)
    light = (0.7, -0.7)
    rng = np.random.default_rng(303)
    if open_:
        # Inside: the workshop in the glow of a lamp left burning, its floor and the end of the bench.
        c.over((150, 100, 60), pen.poly([(0, 0), (w, 0), (w, h), (0, h)]))
        c.rgb *= (0.35 + 0.75 * radial(w, h, w * 0.62, h * 0.3, w * 0.9, h * 0.9, 1.2))[..., None]
        for bx in range(6, w, 17):  # the plank wall at the back
            c.over((40, 26, 18), pen.poly([(bx, 0), (bx + 1.2, 0), (bx + 1.2, h * 0.72), (bx, h * 0.72)]) * np.float32(0.6))
        c.over((96, 64, 40), pen.poly([(0, h * 0.72), (w, h * 0.7), (w, h), (0, h)]))
        c.rgb[int(h * 0.7):] *= np.linspace(0.6, 1.0, h - int(h * 0.7), dtype=np.float32)[:, None, None]
        bench = pen.poly([(w * 0.5, h * 0.5), (w, h * 0.48), (w, h * 0.55), (w * 0.5, h * 0.57)])
        c.over((70, 46, 30), bench)
        c.over((50, 34, 24), pen.poly([(w * 0.56, h * 0.57), (w * 0.6, h * 0.57), (w * 0.6, h * 0.72), (w * 0.56, h * 0.72)]))
        c.add((255, 226, 160), radial_at(w, h, w * 0.7, h * 0.16, 6, 8, 0.8))
        c.add((255, 170, 90), radial(w, h, w * 0.7, h * 0.2, w * 0.6, h * 0.5, 1.5) * 0.35)
        # The door swung in against the left jamb: its edge and a sliver of its face.
        leaf = pen.poly([(0, 0), (26, 6), (26, h - 4), (0, h)])
        c.over(planks(w, h, rng, (96, 74, 58), False), leaf)
        relief(c, leaf, 2, 0.5, light)
        c.rgb *= 0.85
        return c, x0, y0
    c.over(planks(w, h, rng, (98, 76, 60), False), pen.poly([(0, 0), (w, 0), (w, h), (0, h)]))
    for bx in range(0, w, 15):  # the boards
        c.over((30, 22, 20), pen.poly([(bx, 0), (bx + 1.2, 0), (bx + 1.2, h), (bx, h)]) * np.float32(0.7))
    c.over((30, 22, 20), pen.poly([(w / 2 - 1, 0), (w / 2 + 1, 0), (w / 2 + 1, h), (w / 2 - 1, h)]))
    for y in (22, h - 30):  # the ledges and the strap hinges
        ledge = pen.poly([(2, y), (w - 2, y), (w - 2, y + 10), (2, y + 10)])
        c.over((86, 66, 52), ledge)
        relief(c, ledge, 2, 0.5, light)
        for side in (0, 1):
            x_a, x_b = (0, 44) if side == 0 else (w, w - 44)
            strap = pen.poly([(x_a, y + 2), (x_b, y + 3), (x_b, y + 7), (x_a, y + 8)])
            c.over((34, 30, 32), strap)
            relief(c, strap, 1, 0.5, light, gloss=0.2)
    brace = pen.line([(6, h - 22), (w / 2 - 6, 34)], 8)
    c.over((86, 66, 52), brace)
    relief(c, brace, 2, 0.5, light)
    brace = pen.line([(w - 6, h - 22), (w / 2 + 6, 34)], 8)
    c.over((86, 66, 52), brace)
    relief(c, brace, 2, 0.5, light)
    # The hasp across the middle and its padlock.
    hasp = pen.rounded(w / 2 - 16, h * 0.5 - 4, w / 2 + 16, h * 0.5 + 4, 2)
    c.over((40, 38, 42), hasp)
    relief(c, hasp, 1, 0.5, light, gloss=0.3)
    lock = pen.rounded(w / 2 - 7, h * 0.5 + 2, w / 2 + 7, h * 0.5 + 18, 3)
    c.over(BRASS, pen.arc(w / 2 - 5, h * 0.5 - 4, w / 2 + 5, h * 0.5 + 8, 180, 360, 2))
    c.over(BRASS, lock)
    relief(c, lock, 2, 0.5, light, gloss=0.4)
    c.over((30, 24, 20), pen.rounded(w / 2 - 1, h * 0.5 + 8, w / 2 + 1, h * 0.5 + 13, 0.5))
    # Dusk on it, the weather low on the boards.
    c.rgb *= (0.72 + 0.2 * np.linspace(0, 1, w, dtype=np.float32))[None, :, None]
    c.multiply(0.8, np.clip(np.linspace(-1, 1, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32), 0, 1))
    return c, x0, y0


def pier_boathouse():
    return _door(False)


def pier_boathouse_open():
    return _door(True)
