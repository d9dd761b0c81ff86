"""Story props drawn for more than one scene: a name plaque, the oil can found
on the keeper's shelves, and the ship's lantern of the boat in its three
inventory pictures (empty, filled, lit) and burning on the mast."""
from ..kit.canvas import Canvas
from ..kit.shapes import glow, polygon, radial, shapes
from ..kit.text import label

IRON = (70, 66, 72)


def plaque(c, text, x, y, w, h=18, colour=(196, 160, 108), size=11):
    """A name plaque painted onto c at (x, y)."""
    p = Canvas(w, h, colour)
    label(p, text, size, (60, 36, 20))
    c.paste(p, x, y)


def oilcan_icon():
    from . import icons
    return icons.oilcan()


def _lantern(c, ox, oy, glass, lit=False, oil=False):
    """A ship's lantern 56 x 66 at (ox, oy): ring, cap, glass, base."""
    w, h = c.w, c.h
    if lit:
        c.add((255, 180, 90), glow(w, h, ox + 28, oy + 38, 40, 2.0) * 0.9)
    c.over(IRON, shapes(w, h, lambda d, s: d.arc([(ox + 18) * s, (oy + 0) * s, (ox + 38) * s, (oy + 14) * s],
                                                  180, 360, fill=255, width=3 * s)))
    c.over(IRON, polygon(w, h, [(ox + 12, oy + 16), (ox + 44, oy + 16), (ox + 36, oy + 8), (ox + 20, oy + 8)]))
    c.over(glass, polygon(w, h, [(ox + 14, oy + 16), (ox + 42, oy + 16), (ox + 44, oy + 52), (ox + 12, oy + 52)]))
    if oil:
        c.over((190, 130, 40), polygon(w, h, [(ox + 13, oy + 44), (ox + 43, oy + 44), (ox + 44, oy + 52),
                                               (ox + 12, oy + 52)]))
    if lit:
        c.over((255, 250, 220), radial(w, h, ox + 28, oy + 34, 8, 12, power=0.6))
    for x in (ox + 14, ox + 27, ox + 40):
        c.over(IRON, polygon(w, h, [(x, oy + 16), (x + 3, oy + 16), (x + 3, oy + 52), (x, oy + 52)]))
    c.over(IRON, polygon(w, h, [(ox + 8, oy + 52), (ox + 48, oy + 52), (ox + 46, oy + 60), (ox + 10, oy + 60)]))


def lantern_icon():
    from . import icons
    return icons.lantern("empty")


def lantern_full_icon():
    from . import icons
    return icons.lantern("full")


def lantern_lit_icon():
    from . import icons
    return icons.lantern("lit")


def ship_lantern_lit():
    """The lantern hung on the mast, burning (no glow: the glow is its own layer)."""
    c = Canvas(60, 70, alpha=0.0)
    _lantern(c, 2, 4, (255, 214, 140), oil=True)
    c.over((255, 250, 220), radial(60, 70, 30, 38, 9, 13, power=0.6))
    return c
