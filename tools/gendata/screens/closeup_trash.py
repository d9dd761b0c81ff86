"""The close-up of an item found in a hidden-object level: a wooden frame round its text, a brass-rimmed crest on
its top edge where the item shows, a close button on the bottom ledge. Also the mini-games' help dialog, which
shows the same box without an item: the box is sized to its text, and the crest, a compass rose engraved on
dark velvet, is an ornament of its own rather than an empty picture."""
import math

import numpy as np

from ..kit.blur_noise import dilate
from ..kit.canvas import Canvas
from ..kit.shade import relief
from ..kit.shapes import polygon, radial, vgradient
from ..kit.text import font, text_mask
from ..materials.metal import BRASS
from ..things import ui
from ..things.ui import drop_shadow, plate, rounded
from .gui import LayeredPicture, brass_corners, placeholder


def _crest(c, cx, cy, r):
    """A round crest: a brass rim round dark velvet with a compass rose engraved faintly in gold."""
    w, h = c.w, c.h
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
    disc = np.clip(r + 0.5 - d, 0, 1)
    inner = np.clip(r - 7.5 - d, 0, 1)
    drop_shadow(c, disc, 3, 5, 5, 0.6)
    c.over(BRASS, disc)
    relief(c, disc, 3, 0.6, gloss=0.35)
    c.over(vgradient(w, h, [(int(cy - r), (40, 42, 84)), (int(cy + r), (16, 16, 38))]), inner)
    c.add((255, 214, 140), radial(w, h, cx, cy - r * 0.2, r * 0.9, r * 0.9, 1.6) * inner * 0.22)
    rose = np.zeros((h, w), np.float32)
    for k in range(8):
        a = k * math.pi / 4
        length = (r - 16) * (1.0 if k % 2 == 0 else 0.6)
        tip = (cx + math.sin(a) * length, cy - math.cos(a) * length)
        side = 0.22 if k % 2 == 0 else 0.3
        left = (cx + math.sin(a - side) * length * 0.3, cy - math.cos(a - side) * length * 0.3)
        right = (cx + math.sin(a + side) * length * 0.3, cy - math.cos(a + side) * length * 0.3)
        rose = np.maximum(rose, polygon(w, h, [(cx, cy), left, tip, right]).full(w, h))
    ring = np.clip(r - 13 - d, 0, 1) - np.clip(r - 15 - d, 0, 1)
    c.over((226, 178, 92), np.clip(rose * 0.22 + ring * 0.35, 0, 1) * inner)


def _label(c, text, cx, cy, size=24):
    """The button's word in dark brown, centred on (cx, cy), with a pale edge below as if cut in."""
    m, _ = text_mask(text, font(ui.SERIF_BOLD, size), pad=4)
    th, tw = m.shape
    x, y = int(round(cx - tw / 2)), int(round(cy - th / 2))
    c.over((255, 236, 180), m * 0.5, x, y + 1)
    c.over((43, 14, 0), m, x, y)


def closeup_trash(spec, out_root):
    pic = LayeredPicture(out_root, spec["folder"])
    b = spec["back"]
    x, y, w, h = b["x"], b["y"], b["w"], b["h"]
    ix, iy, iw, ih = spec["item"]["rect"]
    lift = max(0, -iy)  # the crest stands above the box: the back's picture reaches up to it
    rng = np.random.default_rng(11)

    dark = Canvas(64, 64, alpha=0.0)
    dark.over((0, 0, 0), np.full((64, 64), 0.5, np.float32))
    pic.add("dark", dark, 0, 0, 0)

    box = Canvas(w, h, alpha=0.0)
    body = rounded(w, h, 6, 4, w - 8, h - 10, 18)
    drop_shadow(box, body)
    box.over(ui.wood(w, h, rng, base=(84, 52, 34)), body)
    panel = rounded(w, h, 20, 18, w - 22, h - 24, 12)
    box.over(vgradient(w, h, [(0, (34, 36, 70)), (h, (14, 14, 34))]), panel * 0.95)
    box.add((255, 214, 140), radial(w, h, w / 2, h * 0.3, w * 0.6, h * 0.8, 1.6) * panel * 0.16)
    box.over((226, 178, 92), np.clip(dilate(panel, 2) - panel, 0, 1))
    brass_corners(box, 6, 4, w - 8, h - 10, 22)
    c = Canvas(w, h + lift, alpha=0.0)
    c.paste(box, 0, lift)
    _crest(c, ix + iw / 2, lift + iy + ih / 2, spec["crest"]["r"])
    pic.add("back", c, x, y - lift, 10)

    bh = spec["bottom"]["h"]
    ledge = Canvas(w, bh, alpha=0.0)
    shape = rounded(w, bh, 30, 0, w - 32, bh - 6, 10)
    drop_shadow(ledge, shape, 2, 4, 4, 0.5)
    ledge.over(ui.wood(w, bh, np.random.default_rng(12), base=(70, 44, 30)), shape)
    pic.add("bottom", ledge, x, y + h - 12, 20)

    placeholder(pic, "placeholders/item", x + ix, y + iy, iw, ih)
    tx, ty, tw, th = spec["text"]["rect"]
    placeholder(pic, "placeholders/text", x + tx, y + ty, tw, th)
    cb = spec["close"]
    bx, by = x + (w - cb["w"]) // 2, y + h - 12 + bh - cb["h"] - cb["bottom"]
    for state in ("in", "ac"):
        c, dx, dy = plate(cb["w"], cb["h"], np.random.default_rng(17), state)
        _label(c, cb["label"], -dx + cb["w"] / 2, -dy + cb["h"] / 2)
        pic.add(f"close/close_{state}", c, bx + dx, by + dy, 50)
    pic.write()
