"""Things on the pier at dusk, painted into its light: the fuse box of the pier's lights on its post (shut, or
sparking with its door blown open after the storm) and the harbour's weather board with its storm notice and
pennant. Lit warm from the lamps on the right, dark on the left against the evening."""
import numpy as np

from .minigame_common import label
from .paint import Canvas, glow, radial
from .shade import BRASS, Pen, cast_shadow, relief
from .workshop_things import wood_tex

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
    relief(c, board, 1.5, 0.6, LIGHT)
    roof = pen.poly([(0, 12), (70, 12), (64, 7), (6, 7)])
    c.over((70, 48, 36), roof)
    relief(c, roof, 1, 0.5, LIGHT)
    # The notice pinned on it: a heading and lines of writing.
    paper = pen.poly([(10, 16), (58, 15), (59, 43), (11, 44)])
    c.over((226, 214, 180), paper)
    relief(c, paper, 1, 0.35, LIGHT)
    label(c, "STORM", 8, (150, 30, 24), 34, 21)
    for k in range(5):
        y = 28 + k * 3
        c.over((90, 80, 76), pen.poly([(15, y), (54 - (k % 3) * 5, y), (54 - (k % 3) * 5, y + 1), (15, y + 1)]) * 0.8)
    c.over((190, 40, 30), pen.ellipse(32.5, 15, 35.5, 18))  # the pin
    _lamp_side(c, 0.3)
    shadow = Canvas(w, h, alpha=0.0)
    cast_shadow(shadow, c.a, -2, 2, 1.5, 0.4)
    shadow.paste(c, 0, 0)
    return shadow
