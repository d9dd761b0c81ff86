"""The old light-ship riding at anchor: a squat dark hull, a short mast with the lantern's
cage, and the keeper on her foredeck waiting with one arm up."""
import numpy as np

from ..kit.canvas import Canvas
from ..kit.shapes import glow, polygon, shapes


def _keeper(c):
    """The keeper on the light-ship's foredeck, waiting: a figure in a dark coat and cap, one arm up with a
    hand lantern, lit from the mast's lamp behind him (on the light-ship's 260 x 230 picture)."""
    w, h = c.w, c.h
    coat = (34, 38, 58)
    body = polygon(w, h, [(199, 90), (211, 90), (213, 108), (197, 108)])
    legs = polygon(w, h, [(199, 107), (204.5, 107), (204, 120), (200, 120)]).full(w, h) + \
        polygon(w, h, [(205.5, 107), (211, 107), (210, 120), (206, 120)]).full(w, h)
    arm = shapes(w, h, lambda d, s: d.line([210 * s, 92 * s, 215 * s, 84 * s, 217 * s, 75 * s], fill=255,
                                           width=3 * s, joint="curve"))
    down = shapes(w, h, lambda d, s: d.line([200 * s, 92 * s, 197 * s, 104 * s], fill=255, width=3 * s))
    for m in (body, legs, arm, down):
        c.over(coat, m)
    head = shapes(w, h, lambda d, s: d.ellipse([201.5 * s, 81 * s, 208.5 * s, 89 * s], fill=255))
    c.over((200, 156, 120), head)
    c.over((26, 28, 40), polygon(w, h, [(200, 83), (210, 83), (208.5, 79), (201.5, 79)]))  # the cap
    c.over((26, 28, 40), polygon(w, h, [(199, 83.5), (211.5, 83.5), (211.5, 85), (199, 85)]))  # its peak
    # The rim of light from the mast's lamp, up and to his left.
    whole = np.clip(body.full(w, h) + legs + arm.full(w, h) + down.full(w, h) + head.full(w, h), 0, 1)
    rim = np.clip(whole - np.roll(np.roll(whole, 1, axis=1), 1, axis=0), 0, 1)
    c.add((255, 200, 130), rim * 0.7)
    # The hand lantern he holds up.
    c.over((40, 30, 30), polygon(w, h, [(214.5, 69), (219.5, 69), (219.5, 77), (214.5, 77)]))
    c.over((255, 226, 150), polygon(w, h, [(215.5, 70.5), (218.5, 70.5), (218.5, 75.5), (215.5, 75.5)]))
    c.add((255, 190, 100), glow(w, h, 217, 73, 16, 2.2) * 0.8)


def lightship():
    """The old light-ship: a squat dark hull, a short mast with the lantern's cage, riding at anchor, the keeper
    waiting on its foredeck."""
    w, h = 260, 230
    water = 168
    c = Canvas(w, h, alpha=0.0)
    c.over((40, 30, 38), polygon(w, h, [(6, 124), (254, 118), (232, 168), (30, 170)]))
    c.over((150, 50, 50), polygon(w, h, [(8, 130), (252, 124), (248, 134), (12, 140)]))
    c.over((60, 44, 50), polygon(w, h, [(90, 100), (170, 100), (170, 122), (90, 124)]))
    c.over((255, 210, 140), polygon(w, h, [(104, 106), (116, 106), (116, 116), (104, 116)]))
    c.over((255, 210, 140), polygon(w, h, [(136, 106), (148, 106), (148, 116), (136, 116)]))
    c.over((46, 36, 42), polygon(w, h, [(126, 20), (134, 20), (134, 100), (126, 100)]))
    c.over((46, 36, 42), polygon(w, h, [(114, 30), (146, 30), (146, 60), (114, 60)]))
    c.over((255, 230, 160), polygon(w, h, [(118, 34), (142, 34), (142, 56), (118, 56)]))
    c.over((46, 36, 42), polygon(w, h, [(110, 30), (150, 30), (130, 14)]))
    c.add((255, 200, 110), glow(w, h, 130, 45, 70, 2.2) * 0.9)
    c.over((40, 30, 38), shapes(w, h, lambda d, s: d.line([20 * s, 124 * s, 130 * s, 22 * s, 240 * s, 118 * s],
                                                          fill=200, width=s)))
    _keeper(c)
    a = np.zeros((h, w), np.float32)
    rows = h - water
    a[water:] = c.a[water - rows:water][::-1] * np.linspace(0.6, 0, rows, dtype=np.float32)[:, None]
    c.over((30, 28, 46), a * (1 - c.a))
    return c.image()
