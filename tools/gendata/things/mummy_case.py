"""The mummy case in the workshop: its painted lid (a gilded mask over bands of lapis and
carnelian), aged and cracked, and the case standing by the wall, sealed or opened by the winch's chain."""
import numpy as np

from ..kit.blur_noise import blur, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief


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
    from ..kit.canvas import from_image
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
        from ..materials.cloth import wound_linen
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
