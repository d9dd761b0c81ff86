"""The boat's close-up of its log, painted as the thing it is: the keeper's log book lying open on the chest by
the wheel, its leather covers and the block of pages under the two open leaves, a red ribbon, a pencil, the
moonlight and the binnacle lamp's warm light on it. The pages stay clear where the game writes the log's text
(the left page 304..500, the right 524..720, from y 216 down)."""
import numpy as np

from ..kit.blur_noise import noise2d
from ..kit.canvas import M, Canvas
from ..kit.shade import Pen, cast_shadow, relief
from ..kit.shapes import radial
from ..materials.metal import BRASS
from ..materials.wood import wood_tex

W, H = 500, 420
X0, Y0 = 262, 150  # the backdrop's place on the screen


def log_back():
    from ..materials.paper import paper
    rng = np.random.default_rng(9)
    c = Canvas(W, H)
    # The chest's lid under the book: old planks, dark, catching the light.
    c.rgb[:] = wood_tex(W, H, (74, 52, 38), 301, 0.28, along_y=False) * 0.8
    for y in (96, 210, 330):
        c.multiply(0.4, M(np.clip(1 - np.abs(np.arange(H, dtype=np.float32)[:, None] - y) / 2, 0, 1)
                          * np.ones((1, W), np.float32), 0, 0))
    pen = Pen(c, 0, 0, 1)
    # The covers: dark red leather, a little wider than the pages, with their worn edges.
    cover = pen.poly([(14, 30), (486, 30), (494, 404), (6, 404)])
    cast_shadow(c, cover, 8, 10, 10, 0.7)
    leather = np.array((96, 30, 26), np.float32) / 255 * (0.75 + 0.35 * noise2d(W, H, rng, cell=4, octaves=3))[..., None]
    c.over(np.clip(leather, 0, 1), cover)
    relief(c, cover, 4, 0.6, gloss=0.15)
    c.multiply(0.7, pen.poly([(14, 30), (486, 30), (494, 404), (6, 404)]) * pen.rounded(14, 30, 486, 404, 3,
                                                                                     width=2))
    # The block of pages under each leaf: thin stacked edges at the outer sides and the foot.
    for side in (-1, 1):
        for k in range(5):
            d = 5 - k
            pts = ([(26 - d, 44 + d), (246, 52 + d), (246, 390 + d), (20 - d, 386 + d)] if side < 0 else
                   [(254, 52 + d), (468 + d, 44 + d), (476 + d, 386 + d), (254, 390 + d)])
            c.over((200 - k * 6, 186 - k * 6, 150 - k * 6), pen.poly(pts))
    # The two open leaves, curving down into the gutter.
    sheet = paper(W, H, rng, base=(238, 226, 192), stain=0.6)
    for pts, gutter_x in (([(30, 42), (246, 50), (246, 388), (24, 384)], 246),
                          ([(254, 50), (470, 42), (478, 384), (254, 388)], 254)):
        leaf = pen.poly(pts)
        c.over(sheet, leaf)
        xx = np.arange(W, dtype=np.float32)[None, :]
        curl = np.clip(1 - np.abs(xx - gutter_x) / 44, 0, 1) ** 2
        c.multiply(0.6, M(np.broadcast_to(curl, (H, W)) * leaf.full(W, H), 0, 0))
    c.multiply(0.45, pen.poly([(244, 48), (256, 48), (256, 392), (244, 392)]))  # the gutter
    # Ruled lines and a few water stains (the text is written over them).
    for y in range(72, 380, 17):
        pen.fill((150, 160, 180), pen.line([(44, y + 1), (232, y + 3)], 0.6), alpha=0.35)
        pen.fill((150, 160, 180), pen.line([(268, y + 3), (458, y + 1)], 0.6), alpha=0.35)
    for x, y, r in ((120, 320, 40), (390, 110, 30)):
        c.multiply(0.92, radial(W, H, x, y, r, power=0.6))
    # The red ribbon's tail out of the gutter at the foot, and the pencil.
    ribbon = pen.poly([(246, 384), (256, 384), (270, 410), (262, 404), (254, 414)])
    cast_shadow(c, ribbon, 2, 3, 2, 0.5)
    pen.fill((170, 30, 34), ribbon, 1.5, 0.5, gloss=0.3)
    pencil = pen.line([(340, 400), (456, 392)], 7)
    cast_shadow(c, pencil, 3, 4, 2, 0.6)
    pen.turned_y((60, 90, 60), pencil, 392, 404, gloss=0.4)
    pen.fill((220, 190, 140), pen.poly([(456, 388), (470, 392), (457, 396)]))
    pen.fill((40, 40, 44), pen.poly([(465, 390.6), (470, 392), (465, 393.4)]))
    pen.fill(BRASS, pen.rounded(334, 395, 342, 405, 1.5), 1, 0.5, gloss=0.4)
    # The light: cold moonlight from above, the binnacle lamp's warmth from the right, dark corners.
    c.rgb *= (0.5 + 0.62 * radial(W, H, W * 0.55, H * 0.45, W * 0.8, H * 0.8, 0.9))[..., None]
    c.add((255, 180, 100), radial(W, H, W * 1.05, H * 0.7, W * 0.6, H * 0.6, 1.5) * 0.22)
    c.add((150, 170, 230), radial(W, H, W * 0.3, -H * 0.1, W * 0.7, H * 0.6, 1.6) * 0.08)
    c.rgb = np.clip(c.rgb, 0, 1)
    c.rgb[:4] = np.clip(c.rgb[:4] * 1.3, 0, 1)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c


def logbook():
    """The log as the deck shows it: the red leather book lying open on the sea chest by the wheel, the chest's
    planks bound in iron, all in the moonlight. 120 x 100."""
    w, h = 120, 100
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    # The chest: its lid's top seen from above, its front below.
    top = pen.poly([(10, 36), (110, 36), (116, 48), (4, 48)])
    c.over(wood_tex(w, h, (96, 66, 46), 311, 0.28, along_y=False), top)
    relief(c, top, 2, 0.5)
    front = pen.poly([(4, 48), (116, 48), (114, 100), (6, 100)])
    c.over(wood_tex(w, h, (84, 58, 40), 312, 0.28, along_y=False), front)
    relief(c, front, 2, 0.5)
    for y in (66, 84):
        c.multiply(0.5, pen.poly([(5, y - 0.6), (115, y - 0.6), (115, y + 0.6), (5, y + 0.6)]))
    for x in (16, 98):
        pen.fill((60, 58, 66), pen.poly([(x, 36), (x + 6, 36), (x + 6, 100), (x, 100)]), 1, 0.6, gloss=0.2)
    pen.fill(BRASS, pen.rounded(54, 52, 66, 62, 1.5), 1, 0.6, gloss=0.4)
    # The book open on it: covers, then the two leaves.
    cover = pen.poly([(20, 22), (100, 22), (104, 44), (16, 44)])
    cast_shadow(c, cover, 2, 3, 2, 0.6)
    pen.fill((110, 34, 30), cover, 1.5, 0.6)
    for pts in ([(24, 14), (59, 20), (59, 42), (20, 40)], [(61, 20), (96, 14), (100, 40), (61, 42)]):
        pen.fill((232, 222, 190), pen.poly(pts), 1.5, 0.35)
    c.multiply(0.6, pen.poly([(57, 20), (63, 20), (63, 42), (57, 42)]))
    for k in range(4):
        y = 21 + k * 4
        pen.fill((90, 80, 80), pen.line([(27, y), (54, y + 2)], 0.8), alpha=0.7)
        pen.fill((90, 80, 80), pen.line([(66, y + 2), (93, y)], 0.8), alpha=0.7)
    pen.fill((170, 30, 34), pen.poly([(59, 40), (62, 40), (64, 52), (60, 50)]))  # the ribbon
    # The moonlight: cold, brighter on the tops.
    c.rgb *= np.array([0.62, 0.66, 0.92], np.float32) * 1.15
    c.add((190, 200, 255), pen.poly([(20, 14), (100, 14), (104, 44), (16, 44)]) * 0.08)
    c.rgb = np.clip(c.rgb, 0, 1)
    return c
