"""The harbour master's study, the room of the study's puzzles, painted like the harbour:
its panelled walls, bookshelves and pictures, the cupboard round the little door, lit by its lamps and its
window; the furniture the puzzles stand on is part of the room, so that they stand in it rather than float over
it."""
import numpy as np

from ..kit.blur_noise import dither, noise2d
from ..kit.canvas import Canvas
from ..kit.shade import soft_shadow
from ..kit.shapes import box, polygon, radial, textured, vgradient
from ..materials.wood import grain
from ..things.fittings import H, W, bay, floor_boards, hanging_lamp, skirting, window


def bookshelf(c, rng, x0, y0, x1, y1, rows=3):
    wood = grain(W, H, rng, (92, 60, 40), 0.2)
    textured(c, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], wood)
    box(c, x0 + 8, y0 + 8, x1 - 8, y1 - 8, (26, 16, 12))
    row_h = (y1 - y0 - 16) / rows
    for r in range(rows):
        base = y0 + 8 + (r + 1) * row_h
        x = x0 + 10
        while x < x1 - 16:
            bw = int(rng.integers(8, 18))
            bh = int(row_h * rng.uniform(0.6, 0.92))
            if x + bw > x1 - 10:
                break
            col = tuple(int(v) for v in np.array([rng.integers(60, 170), rng.integers(30, 110),
                                                  rng.integers(25, 90)]))
            lean = rng.uniform(-3, 3) if rng.uniform() < 0.15 else 0
            pts = [(x, base), (x + bw, base), (x + bw + lean, base - bh), (x + lean, base - bh)]
            c.over(col, polygon(W, H, pts))
            c.add((255, 220, 160), polygon(W, H, [(x, base), (x + 2, base), (x + 2 + lean, base - bh),
                                                  (x + lean, base - bh)]) * 0.18)
            for band in (0.2, 0.8):
                box(c, x, base - bh * band - 1, x + bw, base - bh * band + 1, (220, 180, 90), 0.5)
            x += bw + (1 if rng.uniform() < 0.8 else int(rng.integers(4, 20)))
        textured(c, [(x0 + 8, base), (x1 - 8, base), (x1 - 8, base + 7), (x0 + 8, base + 7)], wood, 1.2)
        box(c, x0 + 8, base + 7, x1 - 8, base + 12, (10, 6, 4), 0.5)
    soft_shadow(c, [(x1, y0 + 10), (x1 + 12, y0 + 16), (x1 + 12, y1 + 6), (x1, y1)], 6, 0.4)


def picture_frame(c, rng, x0, y0, x1, y1, painter):
    soft_shadow(c, [(x0 + 6, y0 + 8), (x1 + 8, y0 + 8), (x1 + 8, y1 + 10), (x0 + 6, y1 + 10)], 6, 0.5)
    box(c, x0, y0, x1, y1, (150, 110, 50))
    box(c, x0, y0, x1, y0 + 3, (230, 190, 110))
    box(c, x0 + 10, y0 + 10, x1 - 10, y1 - 10, (40, 30, 24))
    painter(c, x0 + 12, y0 + 12, x1 - 12, y1 - 12)


def ship_painting(c, x0, y0, x1, y1):
    w, h = int(x1 - x0), int(y1 - y0)
    c.rgb[y0:y1, x0:x1] = vgradient(w, h, [(0, (70, 90, 110)), (int(h * 0.6), (200, 150, 100)),
                                           (int(h * 0.62), (40, 60, 80)), (h, (30, 40, 60))])
    mx = x0 + w * 0.5
    c.over((40, 28, 20), polygon(W, H, [(mx - w * 0.3, y0 + h * 0.62), (mx + w * 0.3, y0 + h * 0.62),
                                         (mx + w * 0.22, y0 + h * 0.75), (mx - w * 0.24, y0 + h * 0.75)]))
    c.over((230, 220, 190), polygon(W, H, [(mx, y0 + h * 0.12), (mx + w * 0.25, y0 + h * 0.58), (mx, y0 + h * 0.58)]))
    c.over((210, 200, 170), polygon(W, H, [(mx - 2, y0 + h * 0.18), (mx - w * 0.2, y0 + h * 0.58),
                                            (mx - 2, y0 + h * 0.58)]))
    c.multiply(0.8, polygon(W, H, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]))


def vignette(c, strength=0.45):
    c.rgb *= (1 - strength * (1 - radial(W, H, W / 2, H * 0.45, W * 0.8, H * 0.8, 0.6)))[..., None]


# --- the study -----------------------------------------------------------------------------------

def wall_cupboard(c, x0, y0, x1, y1):
    """A cupboard built into the wall round the little door: a moulded cornice on two fluted pilasters, the
    recess for the door in shadow, a sill below; in walnut, lit by the hanging lamp above and to the right."""
    from ..kit.shade import Pen, cast_shadow, relief
    light = (0.3, -0.95)
    rng = np.random.default_rng(62)
    pen = Pen(c)
    walnut = (98, 62, 40)

    def wood(mask, base, along_y=False, radius=1.5, strength=0.6):
        c.over(grain(W, H, rng, base, 0.22, horizontal=not along_y, cell=5), mask)
        relief(c, mask, radius, strength, light)

    carcass = pen.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    cast_shadow(c, carcass, 5, 6, 6, 0.55)
    wood(carcass, walnut, True, 2, 0.4)
    # The recess round the door, darker toward its top where the cornice shades it.
    recess = pen.poly([(x0 + 24, y0 + 22), (x1 - 24, y0 + 22), (x1 - 24, y1 - 12), (x0 + 24, y1 - 12)])
    c.multiply(0.45, recess)
    c.multiply(0.7, pen.poly([(x0 + 24, y0 + 22), (x1 - 24, y0 + 22), (x1 - 24, y0 + 34), (x0 + 24, y0 + 34)]))
    relief(c, recess, 2, -0.6, light)
    # Two fluted pilasters.
    for px in (x0 + 4, x1 - 20):
        pil = pen.poly([(px, y0 + 18), (px + 16, y0 + 18), (px + 16, y1 - 10), (px, y1 - 10)])
        wood(pil, (112, 72, 46), True)
        for fx in (px + 4.5, px + 8, px + 11.5):
            c.multiply(0.6, pen.rounded(fx - 1, y0 + 30, fx + 1, y1 - 22, 1))
        for cy in (y0 + 22, y1 - 16):
            block = pen.poly([(px - 1, cy - 4), (px + 17, cy - 4), (px + 17, cy + 4), (px - 1, cy + 4)])
            wood(block, (120, 80, 50), radius=1)
    # The cornice: a stepped moulding with a row of dentils.
    for k, (ya, yb, grow, col) in enumerate(((y0 - 6, y0 + 2, 8, (130, 88, 56)), (y0 + 2, y0 + 8, 5, (112, 74, 46)),
                                             (y0 + 14, y0 + 18, 3, (104, 68, 42)))):
        m = pen.poly([(x0 - grow, ya), (x1 + grow, ya), (x1 + grow, yb), (x0 - grow, yb)])
        cast_shadow(c, m, 1, 3, 2, 0.5)
        wood(m, col, radius=1.2)
    for dx in np.arange(x0 - 2, x1 + 2, 8):
        dent = pen.poly([(dx, y0 + 8), (dx + 5, y0 + 8), (dx + 5, y0 + 14), (dx, y0 + 14)])
        wood(dent, (118, 78, 48), radius=0.8)
    c.add((255, 220, 160), pen.poly([(x0 - 8, y0 - 6), (x1 + 8, y0 - 6), (x1 + 8, y0 - 5), (x0 - 8, y0 - 5)]) * 0.3)
    # The sill.
    sill = pen.poly([(x0 - 4, y1 - 10), (x1 + 4, y1 - 10), (x1 + 4, y1 + 2), (x0 - 4, y1 + 2)])
    cast_shadow(c, sill, 2, 4, 3, 0.55)
    wood(sill, (124, 82, 52), radius=1.2)
    # The lamp's warmth on its upper right.
    c.add((255, 190, 120), radial(W, H, x1 - 10, y0, 120, 100, 1.5) * 0.12 * carcass.full(W, H))


def study_room():
    rng = np.random.default_rng(61)
    c = Canvas(W, H)
    floor_y = 470
    # Wallpaper: dark green with faint stripes, a wooden wainscot below.
    paper = vgradient(W, H, [(0, (40, 56, 48)), (floor_y, (62, 80, 64))])
    xs = np.arange(W, dtype=np.float32)
    paper *= (0.93 + 0.07 * (np.sin(xs / 7.0) > 0.6))[None, :, None]
    paper *= (0.9 + 0.16 * noise2d(W, H, rng, cell=60, octaves=3))[..., None]
    c.rgb[:] = paper
    wains = 330
    textured(c, [(0, wains), (W, wains), (W, floor_y), (0, floor_y)], grain(W, H, rng, (96, 62, 40), 0.18))
    for x in range(10, W, 110):
        box(c, x, wains + 18, x + 94, floor_y - 30, (20, 10, 6), 0.25)
        box(c, x, wains + 18, x + 94, wains + 20, (255, 210, 150), 0.12)
    box(c, 0, wains - 6, W, wains + 4, (120, 80, 50))
    box(c, 0, wains - 6, W, wains - 4, (220, 170, 110))
    box(c, 0, wains + 4, W, wains + 9, (10, 6, 4), 0.5)
    floor_boards(c, rng, floor_y, (120, 78, 48))
    skirting(c, floor_y)
    # A doorway on the left, back to the harbour: dusk light through it.
    c.rgb[60:floor_y, 0:70] = bay()[200:200 + floor_y - 60, 560:630]
    box(c, 70, 48, 88, floor_y, (84, 56, 38))
    box(c, 0, 48, 88, 62, (84, 56, 38))
    c.add((255, 170, 110), radial(W, H, 60, floor_y + 40, 300, 120, 1.4) * 0.3)
    # A bookshelf, the harbour master's ship painting, a window on the bay.
    bookshelf(c, rng, 150, 40, 410, 318)
    picture_frame(c, rng, 448, 80, 576, 200, ship_painting)
    window(c, rng, 660, 70, 930, 290)
    # The little door's niche in the wall, behind the cupboard door.
    wall_cupboard(c, 440, 250, 580, 370)
    # The long sideboard the bureau, the tile box and the music box stand on.
    top = 498
    wood = grain(W, H, rng, (110, 70, 44), 0.2)
    soft_shadow(c, [(226, top + 8), (992, top + 8), (1000, 660), (232, 660)], 10, 0.55)
    textured(c, [(230, top + 12), (990, top + 12), (990, 626), (230, 626)], wood, 0.8)
    for x0 in range(240, 980, 150):
        box(c, x0 + 4, top + 26, x0 + 140, 612, (10, 6, 4), 0.3)
        box(c, x0 + 4, top + 26, x0 + 140, top + 28, (255, 200, 140), 0.15)
        c.over((200, 160, 80), radial(W, H, x0 + 72, top + 66, 5, 5, 0.6))
    textured(c, [(222, top - 2), (998, top - 2), (998, top + 12), (222, top + 12)], wood, 1.25)
    box(c, 222, top - 2, 998, top, (255, 220, 170), 0.4)
    for x in (236, 976):
        box(c, x, 626, x + 12, 656, (60, 38, 24))
    # A rug on the floor.
    rug = polygon(W, H, [(170, 690), (860, 690), (930, 768), (100, 768)])
    c.over((120, 40, 34), rug)
    pattern = np.sin(np.arange(W, dtype=np.float32)[None, :] / 9) * np.sin(np.arange(H, dtype=np.float32)[:, None] / 5)
    c.multiply(0.85, rug.full(W, H) * (pattern > 0.3))
    for inset in (10,):
        c.over((200, 160, 90), polygon(W, H, [(170 + inset, 690 + inset / 2), (860 - inset, 690 + inset / 2),
                                               (862 - inset, 694 + inset / 2), (168 + inset, 694 + inset / 2)]))
    # The safe's place on the floor: its shadow is its own; a dark corner behind it.
    c.multiply(0.8, radial(W, H, 150, 440, 140, 70, 1.0))
    hanging_lamp(c, 600, 0, 150)
    vignette(c, 0.5)
    dither(c, rng)
    return c
