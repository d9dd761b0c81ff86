"""The harbour's close-up of the sea chest, painted as the thing it is: the chest open on the quay's stones in the
lamplight, a ship painted inside its lid, and the old brass key lying on a folded blanket; the key's pictures for
the bag. The chest's lock close-up is study_closeups' lock set in the chest's planks."""
import numpy as np

from ..kit.blur_noise import blur_f, noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial, vgradient
from ..materials.cloth import folded_cloth
from ..materials.metal import IRON
from ..materials.wood import wood_tex
from ..things.closeup import BACK_H, BACK_W

CHEST_WOOD = (112, 66, 42)
KEY_BRASS = (206, 164, 80)


def chest_back():
    """Behind the chest: the quay's setts in the lamp's light, the harbour's water and its lights beyond, out of
    focus."""
    w, h = BACK_W, BACK_H
    rng = np.random.default_rng(17)
    c = Canvas(w, h)
    horizon = 120
    c.rgb = vgradient(w, h, [(0, (58, 40, 70)), (horizon - 30, (150, 86, 90)), (horizon, (70, 52, 80)),
                             (h, (30, 26, 44))])
    # The lights of the far shore and the boats, soft.
    for k in range(14):
        x, y = rng.uniform(10, w - 10), rng.uniform(horizon - 14, horizon + 30)
        r = rng.uniform(6, 14)
        c.add((255, 200, 120), radial(w, h, x, y, r, power=1.6) * rng.uniform(0.3, 0.7))
        c.add((255, 170, 90), radial(w, h, x, y + 30, r * 0.6, r * 3, power=2) * 0.15)
    c.rgb = np.clip(c.rgb, 0, 1)
    # The quay's granite setts, in rows running away.
    top = 150
    stones = Canvas(w, h, alpha=0.0)
    pen = Pen(stones, 0, 0, 1)
    y, row_h = float(top), 7.0
    row = 0
    while y < h:
        width = row_h * 2.2
        x = -rng.uniform(0, width)
        while x < w:
            sw = width * rng.uniform(0.8, 1.2)
            tone = rng.uniform(0.75, 1.1)
            col = tuple(int(v * tone) for v in (84, 76, 76))
            m = pen.rounded(x + 1.5, y + 1.2, x + sw - 1.5, y + row_h - 1.2, row_h * 0.25)
            stones.over(col, m)
            relief(stones, m, max(1.0, row_h * 0.12), 0.5)
            x += sw
        y += row_h
        row_h *= 1.09
        row += 1
    grit = noise2d(w, h, rng, cell=3, octaves=2)
    stones.rgb *= (0.85 + 0.25 * grit)[..., None]
    floor = Canvas(w, h, (30, 24, 24))
    floor.a[:top] = 0
    floor.paste(stones, 0, 0)
    c.paste(floor, 0, 0)
    # Far rows fade into the dusk.
    fall = np.clip((np.arange(h, dtype=np.float32) - top) / (h - top), 0, 1)[:, None, None]
    c.rgb[top:] = (c.rgb * (0.35 + 0.65 * fall ** 0.7) + np.array([0.12, 0.1, 0.16], np.float32) * (1 - fall) ** 2
                   * 0.5)[top:]
    # The quay lamp's warm pool, the edges in the dusk.
    c.rgb *= (0.35 + 0.8 * radial(w, h, w * 0.62, h * 0.7, w * 0.75, h * 0.6, 0.9))[..., None]
    c.add((255, 170, 90), radial(w, h, w * 0.72, h * 0.6, w * 0.45, h * 0.45, 1.6) * 0.2)
    # The chest's shadow on the stones.
    c.over((10, 6, 6), np.clip(radial(w, h, w / 2 - 2, 384, 190, 26, 0.6) * 1.6, 0, 0.85))
    c.over((10, 6, 6), np.clip(radial(w, h, w / 2 + 24, 396, 240, 40, 1.2) * 0.9, 0, 0.5))
    c.rgb = np.clip(c.rgb, 0, 1)
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.3, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c


def _plank_fill(pen, mask, seed, base=CHEST_WOOD, along_y=False, radius=3, strength=0.55):
    c = pen.c
    c.over(wood_tex(c.w, c.h, base, seed, 0.26, along_y=along_y), mask)
    relief(c, mask, radius, strength)


def _lining(w, h, rng):
    """The chest's lining: a faded green cloth printed with small cream sprigs, stained with age."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    sprig = ((np.sin(xx * 0.9) * np.sin(yy * 0.9 + (xx // 7) * 1.7)) > 0.82).astype(np.float32)
    col = np.empty((h, w, 3), np.float32)
    col[:] = np.array([62, 88, 70], np.float32) / 255
    col = col * (1 - sprig[..., None] * 0.5) + np.array([200, 190, 150], np.float32) / 255 * sprig[..., None] * 0.5
    stain = 0.8 + 0.3 * noise2d(w, h, rng, cell=16, octaves=2)
    return np.clip(col * stain[..., None], 0, 1)


def lid_open():
    """The sea chest open, seen from above and in front: the lid thrown back with a ship painted on its inside,
    the inside with a folded blanket where the key lies (its place: 118..182 x 158..184), the front's rim and its
    planks bound in iron below, the hasp hanging loose. 300 x 320."""
    w, h = 300, 320
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    # The lid, thrown back: its inner face, framed by its edges, a ship painted on it.
    lid = pen.poly([(6, 2), (294, 2), (288, 60), (12, 60)])
    _plank_fill(pen, lid, 201, tuple(int(v * 0.85) for v in CHEST_WOOD))
    face = pen.poly([(18, 10), (282, 10), (278, 52), (22, 52)])
    c.over((196, 172, 128), face)
    c.over((70, 100, 130), pen.poly([(18, 36), (282, 36), (282, 52), (18, 52)]) * face)
    c.over((150, 180, 200), pen.poly([(18, 10), (282, 10), (282, 36), (18, 36)]) * face * 0.5)
    pen.fill((90, 50, 34), pen.poly([(122, 36), (178, 36), (170, 44), (130, 44)]))
    pen.fill((70, 46, 30), pen.line([(150, 36), (150, 13)], 1.5))
    pen.fill((236, 226, 200), pen.poly([(152, 14), (170, 34), (152, 34)]), 1, 0.3)
    pen.fill((226, 214, 188), pen.poly([(148, 16), (132, 34), (148, 34)]), 1, 0.3)
    for k in range(6):
        pen.fill((200, 220, 230), pen.arc(34 + k * 42, 42, 58 + k * 42, 48, 200, 340, 1), alpha=0.7)
    c.multiply(0.8, M(np.clip(noise2d(w, h, np.random.default_rng(3), cell=20) * 1.6 - 0.5, 0, 1)
                      * face.full(w, h), 0, 0))  # old varnish, darkened
    relief(c, face, 3, 0.35)
    for x in (30, 260):  # iron straps over the lid
        pen.fill(IRON, pen.poly([(x, 2), (x + 10, 2), (x + 10, 60), (x, 60)]), 2, 0.6, gloss=0.2)
    # The inside: its walls lined with an old printed cloth, worn through to the wood at the edges, the floor in
    # shadow.
    pen.fill((40, 26, 18), pen.poly([(10, 60), (290, 60), (290, 200), (10, 200)]))
    rng = np.random.default_rng(7)
    lining = _lining(w, h, rng)
    back_wall = pen.poly([(12, 60), (288, 60), (272, 88), (28, 88)])
    _plank_fill(pen, back_wall, 204, tuple(int(v * 0.55) for v in CHEST_WOOD), radius=2, strength=0.3)
    c.over(lining * 0.8, pen.poly([(20, 64), (280, 64), (268, 86), (32, 86)]))
    for pts in ([(10, 60), (28, 88), (28, 196), (10, 200)], [(290, 60), (272, 88), (272, 196), (290, 200)]):
        _plank_fill(pen, pen.poly(pts), 205, tuple(int(v * 0.45) for v in CHEST_WOOD), along_y=True, radius=2,
                    strength=0.3)
    c.over(lining * 0.55, pen.poly([(14, 70), (26, 90), (26, 194), (14, 196)]))
    c.over(lining * 0.95, pen.poly([(286, 70), (274, 90), (274, 194), (286, 196)]))
    worn = np.clip(noise2d(w, h, rng, cell=6, octaves=2) * 2.2 - 1.3, 0, 1)
    c.multiply(0.7, M(worn * pen.poly([(12, 60), (290, 60), (290, 200), (10, 200)]).full(w, h), 0, 0))
    # The shadows: under the lid's edge along the back, in the corners, the front's inner face at the bottom.
    c.multiply(0.55, M(blur_f(pen.poly([(28, 86), (272, 86), (272, 100), (28, 100)]).full(w, h), 4), 0, 0))
    for x in (28, 272):
        c.multiply(0.6, M(radial(w, h, x, 140, 14, 70, 1.2) * (pen.poly([(10, 60), (290, 60), (290, 200),
                                                                        (10, 200)]).full(w, h)), 0, 0))
    # The red wool blanket the key lies on, folded over itself from wall to wall: soft folds running across
    # it, a cream stripe at its turned edge, the light from the right.
    blanket = pen.poly([(36, 105), (262, 100), (266, 194), (30, 194)])
    cloth = folded_cloth(w, h, (132, 42, 38), rng, ((0.11, 0.0, 2.2), (0.043, 0.02, 3.0), (0.07, 0.042, 1.2)))
    turn = pen.poly([(36, 105), (262, 100), (263, 116), (35, 122)])  # the turned-back edge, a cream stripe
    c.over(cloth, blanket)
    stripe = np.clip(cloth * (np.array([222, 204, 170], np.float32) / np.array([132, 42, 38], np.float32)), 0, 1)
    c.over(stripe, pen.poly([(36, 109), (262, 104), (262, 110), (36, 115)]))
    c.multiply(0.6, M(blur_f(pen.line([(35, 123), (263, 117)], 2.5).full(w, h), 2), 0, 0))
    c.add((255, 210, 180), turn * 0.08)
    relief(c, blanket, 5, 0.45)
    # Where it is folded over: a soft ridge catching the light and its shadow below.
    c.add((255, 200, 170), M(blur_f(pen.line([(32, 151), (265, 144)], 3).full(w, h), 3), 0, 0) * 0.12)
    c.multiply(0.65, M(blur_f(pen.line([(32, 158), (265, 151)], 3).full(w, h), 3), 0, 0))
    c.multiply(0.55, M(blur_f(pen.poly([(30, 186), (266, 186), (266, 198), (30, 198)]).full(w, h), 4), 0, 0))
    # The front's rim, seen from above, and the front's planks below it, bound in iron.
    rim = pen.poly([(4, 196), (296, 196), (296, 212), (4, 212)])
    _plank_fill(pen, rim, 203, tuple(int(v * 1.2) for v in CHEST_WOOD), radius=2)
    front = pen.poly([(4, 212), (296, 212), (292, 318), (8, 318)])
    _plank_fill(pen, front, 202)
    for y in (248, 284):
        c.multiply(0.45, pen.poly([(6, y - 1), (294, y - 1), (294, y + 1), (6, y + 1)]))
    for x in (26, 262):
        strap = pen.poly([(x, 196), (x + 12, 196), (x + 12, 318), (x, 318)])
        pen.fill(IRON, strap, 2, 0.6, gloss=0.2)
        for y in (204, 236, 272, 306):
            pen.fill((110, 108, 116), pen.ellipse(x + 3, y - 3, x + 9, y + 3), 1.5, 0.6, gloss=0.4)
    # The hasp hanging loose over the front.
    hasp = pen.poly([(138, 204), (162, 204), (164, 246), (136, 246)])
    cast_shadow(c, hasp, 2, 3, 2, 0.6)
    pen.fill(KEY_BRASS, hasp, 2, 0.6, gloss=0.4)
    pen.fill((40, 26, 12), pen.rounded(145, 230, 155, 238, 3))
    # The lamp's light from the right; the inside's far corners darker.
    c.add((255, 190, 110), radial(w, h, w * 0.9, h * 0.2, w * 0.9, h * 1.0, 1.5) * 0.15 * (c.a > 0))
    return c


def old_key(w, h, ox, oy, k):
    """The sea chest's key: an old brass key with a round bow, a collar on its shank and a two-toothed bit,
    drawn at (ox, oy) in units where it is 62 x 22."""
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, ox, oy, k)
    parts = [pen.ellipse(0, 0, 22, 22, width=5), pen.rounded(20, 8.5, 60, 13.5, 2.5),
             pen.rounded(22, 6.5, 26, 15.5, 1.5), pen.poly([(48, 13), (53, 13), (53, 22), (48, 22)]),
             pen.poly([(55, 13), (60, 13), (60, 19), (55, 19)])]
    shadow = Canvas(w, h, alpha=0.0)
    for m in parts:
        cast_shadow(shadow, m, 2 * k, 3 * k, 1.5 * k, 0.55)
    c.paste(shadow, 0, 0)
    for m in parts:
        pen.fill(KEY_BRASS, m, 2, 0.6, gloss=0.45)
    pen.fill((120, 84, 30), pen.ellipse(8, 8, 14, 14, width=1), alpha=0.6)
    return c


def key():
    """The key as it lies in the chest (64 x 26)."""
    return old_key(64, 26, 1, 1, 1.0)


def key_icon():
    """The key in the bag (72 x 72)."""
    return old_key(72, 72, 4, 26, 1.04)
