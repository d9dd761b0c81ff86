"""The images of the manifest (data-src/images.toml) by painter name: the close button, the
movies' Skip button, the cursors, the close-up field's border, the hint lantern and its circle, the notepad's
struck-through line, the particle sheet and the ship's lamp."""
import math

import numpy as np

from ..kit.blur_noise import blur, dilate
from ..kit.canvas import Canvas
from ..kit.shapes import polygon, radial, shapes, vgradient
from ..things import ui


# --- the images bound by id ---------------------------------------------------

def field_border():
    """A frame for close-up fields: dark wood with a brass inner line, transparent middle."""
    w = h = 96
    rng = np.random.default_rng(21)
    c = Canvas(w, h, alpha=0.0)
    outer = shapes(w, h, lambda d, s: d.rounded_rectangle([2 * s, 2 * s, (w - 2) * s, (h - 2) * s], radius=12 * s,
                                                          fill=255)).full(w, h)
    inner = shapes(w, h, lambda d, s: d.rounded_rectangle([18 * s, 18 * s, (w - 18) * s, (h - 18) * s], radius=6 * s,
                                                          fill=255)).full(w, h)
    ring = np.clip(outer - inner, 0, 1)
    c.over((0, 0, 0), np.clip(blur(ring, 2) - inner * 0.0, 0, 1) * 0.5)
    c.over(ui.wood(w, h, rng, base=(96, 60, 38)), ring)
    brass = np.clip(dilate(inner, 2) - inner, 0, 1)
    c.over((214, 170, 90), brass)
    return c


def hint_picture(charge=1.0, size=72):
    """The hint lantern: a brass lantern whose glass glows with the charge."""
    c = Canvas(size, size, alpha=0.0)
    cx = size / 2
    body = polygon(size, size, [(cx - 14, 22), (cx + 14, 22), (cx + 11, 56), (cx - 11, 56)]).full(size, size)
    cap = polygon(size, size, [(cx - 18, 22), (cx + 18, 22), (cx, 8)]).full(size, size)
    base = polygon(size, size, [(cx - 16, 56), (cx + 16, 56), (cx + 14, 62), (cx - 14, 62)]).full(size, size)
    ring = shapes(size, size, lambda d, s: d.ellipse([(cx - 6) * s, 1 * s, (cx + 6) * s, 11 * s], outline=255,
                                                     width=3 * s)).full(size, size)
    if charge > 0:
        c.over((255, 190, 90), blur(dilate(body, 3), 8) * 0.8 * charge)
    brass = vgradient(size, size, [(0, (250, 214, 130)), (size, (150, 96, 30))])
    c.over((0, 0, 0), np.roll(np.roll(blur(body + cap + base, 1.5), 2, 0), 2, 1) * 0.5)
    c.over(brass, np.clip(cap + base + ring + body, 0, 1))
    glass = polygon(size, size, [(cx - 10, 26), (cx + 10, 26), (cx + 8, 52), (cx - 8, 52)]).full(size, size)
    lit = vgradient(size, size, [(26, (255, 246, 200)), (52, (255, 170, 60))])
    dark = vgradient(size, size, [(26, (80, 90, 110)), (52, (40, 44, 60))])
    c.over(dark, glass)
    if charge > 0:
        c.over(lit, glass * charge)
        c.add((255, 230, 160), radial(size, size, cx, 40, 8, power=1.2) * charge)
    for x in (cx - 3, cx + 3):
        c.over((120, 80, 30), polygon(size, size, [(x - 0.8, 26), (x + 0.8, 26), (x + 0.8, 52), (x - 0.8, 52)]))
    return c


def hint_circle(size=128):
    c = Canvas(size, size, alpha=0.0)
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32) + 0.5
    d = np.sqrt((xx - size / 2) ** 2 + (yy - size / 2) ** 2) / (size / 2)
    ring = np.exp(-((d - 0.82) / 0.07) ** 2) + np.exp(-((d - 0.82) / 0.2) ** 2) * 0.35
    c.over((255, 226, 140), np.clip(ring, 0, 1))
    return c


def line_picture(w=256, h=12):
    """A hand-drawn ink stroke (struck-through notepad lines)."""
    c = Canvas(w, h, alpha=0.0)
    x = np.arange(w, dtype=np.float32)
    yc = h / 2 + np.sin(x / 37) * 1.2 - (x / w - 0.5) * 1.5
    yy = np.arange(h, dtype=np.float32)[:, None]
    thick = 1.6 + 0.8 * np.sin(x / 19) ** 2
    m = np.clip(thick - np.abs(yy - yc[None, :]) + 0.5, 0, 1) * np.clip(np.minimum(x, w - x) / 10, 0, 1)[None, :]
    c.over((255, 255, 255), m)
    return c


def skip_button(over):
    c, dx, dy = ui.plaque(130, 44, "Skip", np.random.default_rng(9), "ac" if over else "in", size=20)
    return c


def image(painter, w=1024, h=768):
    if painter == "close_button":
        return ui.round_button(40, "\u2715")
    if painter == "skip_button":
        return skip_button(False)
    if painter == "skip_button_over":
        return skip_button(True)
    if painter == "aim":
        return ui.crosshair((250, 246, 230))
    if painter == "aim_hit":
        return ui.crosshair((120, 255, 140))
    if painter == "aim_miss":
        return ui.crosshair((255, 90, 70), cross=True)
    if painter == "arrow":
        return ui.arrow_cursor()
    if painter == "arrow_red":
        return ui.arrow_cursor((255, 110, 90))
    if painter == "door":
        return ui.door_cursor()
    if painter == "hand":
        return ui.hand_cursor()
    if painter == "hand_closed":
        return ui.hand_cursor(closed=True)
    if painter == "item_cord":
        return ui.item_cord()
    if painter == "magnifier":
        return ui.magnifier()
    if painter == "loop":
        return ui.magnifier(96, with_handle=False)
    if painter == "dark_back":
        c = Canvas(w, h, rgb=(4, 4, 10))
        c.a[:] = 1 - 0.25 * radial(w, h, w / 2, h / 2, w * 0.75, h * 0.75, 1.2)
        return c
    if painter == "field_border":
        return field_border()
    if painter == "hint":
        return hint_picture(1.0)
    if painter == "hint_recharge":
        return hint_picture(0.0)
    if painter == "hint_circle":
        return hint_circle()
    if painter == "line":
        return line_picture()
    if painter == "particles":
        return ui.particle_sheet()
    if painter == "ship_lamp":
        return ship_lamp_sheet()
    raise ValueError("unknown painter " + painter)


def ship_lamp_sheet(cel=64, cels=4):
    """A lantern's flame in four cels: one outline, a flame that flickers."""
    c = Canvas(cel * cels, cel, alpha=0.0)
    for k in range(cels):
        x0 = k * cel
        c.over((40, 36, 44), polygon(c.w, c.h, [(x0 + 18, 8), (x0 + 46, 8), (x0 + 50, 58), (x0 + 14, 58)]))
        heat = 0.7 + 0.3 * math.sin(k * math.pi / 2)
        c.over((int(255 * heat), int(200 * heat), 100), polygon(c.w, c.h, [(x0 + 22, 14), (x0 + 42, 14),
                                                                          (x0 + 45, 52), (x0 + 19, 52)]))
        c.over((255, 250, 220), radial(c.w, c.h, x0 + 32, 36 - k, 6 + k % 2, 10, power=0.6))
    return c
