"""The quest scenes: data\\scenes\\<scene>.xml and the layered picture
data\\scenes\\<scene>\\ (layers.ini and one PNG or JPEG per layer), from
data-src/scenes/<scene>.xml and <scene>.toml.

The painters below draw the scene's layers; the harbour's backdrop reuses the
harbour of the title screen. A scene document whose image names no layer of its
picture stops the generator.
"""
import math
import os
import re
import tomllib

import numpy as np

from . import action_kinds
from ..kit.blur_noise import blur_f, grip
from ..kit.canvas import Canvas, cropped, from_image, light_layer
from ..kit.save import LayeredPicture
from ..kit.shapes import box, polygon, radial, shapes
from ..materials.wood import plank_panel
from ..things import closeup, harbour_town as harbour, icons, pier

IRON = (70, 66, 72)


def match_icon():
    return icons.match()


def fusebox():
    """The pier lights' fuse box on its post (things/pier.py)."""
    return pier.fusebox()


def fusebox_tripped():
    """The fuse box after the storm's lightning (things/pier.py)."""
    return pier.fusebox_tripped()


def fuse_lever_up():
    return pier.fuse_panel(True)


def fuse_lever_down():
    return pier.fuse_panel(False)


def locker_back():
    """Inside the fuse box (things/pier.py)."""
    return pier.locker_back()


def pier_sign():
    """A weather board on a post: the harbour's storm warning (things/pier.py)."""
    return pier.pier_sign()


def wreck():
    """The wreck off the pier's end, its ladder and its marker board (things/pier.py)."""
    return pier.wreck()


def wreck_searched():
    return pier.wreck_searched()


def closeup_back():
    return closeup.closeup_back((58, 40, 32), (24, 16, 14))


def lid_closed():
    c = Canvas(300, 190, alpha=0.0)
    plank_panel(c, 0, 20, 300, 190, 5, (110, 66, 44))
    c.over((110, 66, 44), shapes(300, 190, lambda d, s: d.chord([0, 0, 300 * s, 80 * s], 180, 360, fill=255)))
    for x in (30, 262):
        box(c, x, 8, x + 10, 190, IRON)
    box(c, 132, 70, 168, 108, (206, 176, 96))
    box(c, 146, 84, 154, 100, (40, 30, 20))
    return c


def _rope(c, ox, oy, w, h):
    """A coil of hemp rope with its loose end, like the one in the wreck."""
    def draw(d, s):
        t = max(1, int(w * 0.07 * s))
        for k in range(4):
            m = k * 0.09
            d.ellipse([(ox + w * (0.05 + m)) * s, (oy + h * (0.25 + m * 0.6)) * s,
                       (ox + w * (0.95 - m)) * s, (oy + h * (0.9 - m * 0.6)) * s], outline=255, width=t)
        d.line([(ox + w * 0.5) * s, (oy + h * 0.3) * s, (ox + w * 0.75) * s, (oy + h * 0.05) * s], fill=255, width=t)
    c.over((196, 158, 98), shapes(c.w, c.h, draw))


def rope():
    c = Canvas(50, 28, alpha=0.0)
    _rope(c, 1, 1, 48, 26)
    return c


def rope_icon():
    return icons.rope()


def _flame(phase):
    """The lantern's flame on its wick: a soft orange tongue swaying with phase, a white-hot core and a blue
    foot."""
    c = Canvas(14, 22, alpha=0.0)
    sway = math.sin(phase * math.pi / 2) * 2.0
    tip = 1 + phase % 2
    tongue = [(7 + sway, tip), (9 + sway * 0.5, 6), (11, 13), (10, 18), (7, 20.5), (4, 18), (3, 13),
              (5 + sway * 0.5, 6)]
    outer = blur_f(polygon(14, 22, tongue).full(14, 22), 0.8)
    c.over((255, 150, 50), np.clip(outer * 1.3, 0, 1))
    core = blur_f(polygon(14, 22, [(7 + sway * 0.5, tip + 6), (9.5, 14), (8.5, 18), (5.5, 18), (4.5, 14)])
                  .full(14, 22), 0.9)
    c.over((255, 246, 200), np.clip(core * 1.4, 0, 1))
    c.over((120, 150, 255), radial(14, 22, 7, 19.5, 3, 1.5, 1.0) * 0.5)
    return c


def flame1():
    return _flame(0)


def flame2():
    return _flame(1)


def flame3():
    return _flame(2)


def flame4():
    return _flame(3)


def coin_icon():
    c = Canvas(72, 72, alpha=0.0)
    c.over((150, 110, 40), shapes(72, 72, lambda d, s: d.ellipse([10 * s, 10 * s, 62 * s, 62 * s], fill=255)))
    c.over((230, 190, 90), shapes(72, 72, lambda d, s: d.ellipse([14 * s, 14 * s, 58 * s, 58 * s], fill=255)))
    c.add((255, 250, 210), radial(72, 72, 28, 26, 14, power=1.5) * 0.5)
    return c


def arrow_down():
    c = Canvas(40, 56, alpha=0.0)
    c.over((255, 226, 120), polygon(40, 56, [(13, 0), (27, 0), (27, 30), (38, 30), (20, 54), (2, 30), (13, 30)]))
    c.over((120, 70, 20), polygon(40, 56, [(24, 2), (27, 2), (27, 30), (24, 30)]))
    return c


def text_box():
    # The text layer's box and hit area: the text is drawn, not the picture.
    c = Canvas(154, 44, alpha=0.0)
    c.a[:] = 0.004  # just above nothing, so that the box takes the mouse
    return c


def marker():
    # Only its place and size are read: the tutorial box is centred on it.
    return Canvas(4, 4, alpha=0.0)


def hairpin_icon():
    return icons.hairpin()


def exit_glow(canvas, pad=8, colour=(255, 224, 140), fit=1.0):
    """An exit's highlight: its picture brightened inside a soft golden halo,
    pad pixels larger on every side, with the door that every exit's label
    shows (the game's door cursor picture) in its middle. The game draws it
    a tenth larger about its middle; fit below 1 shrinks the picture (not
    the door) so that a tall exit's highlight keeps to the thing itself."""
    w, h = canvas.w + 2 * pad, canvas.h + 2 * pad
    c = Canvas(w, h, alpha=0.0)
    alpha = np.zeros((h, w), np.float32)
    alpha[pad:pad + canvas.h, pad:pad + canvas.w] = canvas.a
    halo = np.clip(blur_f(alpha, pad * 0.6) * 2.2, 0, 1)
    c.over(colour, halo * 0.75)
    lit = Canvas(canvas.w, canvas.h, alpha=0.0)
    lit.rgb = np.clip(canvas.rgb * 1.25 + 0.06, 0, 1)
    lit.a = canvas.a.copy()
    c.paste(lit, pad, pad)
    if fit != 1.0:
        from PIL import Image
        sw, sh = max(1, round(w * fit)), max(1, round(h * fit))
        small = from_image(c.image().resize((sw, sh), Image.LANCZOS))
        c = Canvas(w, h, alpha=0.0)
        c.paste(small, (w - sw) // 2, (h - sh) // 2)
    from ..things import ui
    door = ui.door_cursor()
    c.paste(door, (w - door.w) // 2, (h - door.h) // 2)
    return c


def _harbour_paint(spec, cache, lamps=None):
    key = spec.get("quay_lamps", True) if lamps is None else lamps
    if key not in cache:
        cache[key] = harbour.paint(spec.get("seed", 1), quay_lamps=key)
    return cache[key]


def _painter(name):
    """A painter by name: of this module, the boat's, the harbour's things', the story props' or the pier's."""
    from . import below_deck, boat, pier_view, sea_chest
    from ..things import props, quay
    for module in (globals(), vars(quay), vars(boat), vars(below_deck), vars(sea_chest), vars(pier_view),
                   vars(props), vars(pier)):
        if name in module:
            return module[name]
    raise ValueError("unknown painter " + name)


def _write_picture(spec, out_root, folder):
    pic = LayeredPicture(out_root, folder, png_level=6)
    cache = {}
    for layer in spec["layer"]:
        painter = layer["painter"]
        if painter == "backdrop":
            pic.add(layer["name"], _harbour_paint(spec, cache)["back"], 0, 0, layer["z"], opaque=True)
        elif painter == "sea_strip":
            # The painted water in front of the quay, as its own layer.
            pic.add(layer["name"], _harbour_paint(spec, cache)["back"].crop(layer["x"], layer["y"], 1024,
                                                                            768 - layer["y"]),
                    layer["x"], layer["y"], layer["z"])
        elif painter == "front":
            front, fx, fy = cropped(_harbour_paint(spec, cache)["front"])
            pic.add(layer["name"], front, fx, fy, layer["z"])
        elif painter == "quay_light":
            # The quay lamps' light over the backdrop painted with them dark.
            light, lx, ly = light_layer(_harbour_paint(spec, cache, True)["back"],
                                        _harbour_paint(spec, cache, False)["back"])
            pic.add(layer["name"], light, lx, ly, layer["z"])
        elif painter == "door_lock":
            from ..things import lock
            lock.door_lock_layers(pic, layer["name"], layer.get("kind", "door"))
        elif painter == "exit_glow":
            pad = layer.get("pad", 8)
            fit = layer.get("fit", 1.0)
            made = _painter(layer["of"])()
            if isinstance(made, tuple):
                pic.add(layer["name"], exit_glow(made[0], pad, fit=fit), made[1] - pad, made[2] - pad, layer["z"])
            else:
                pic.add(layer["name"], exit_glow(made, pad, fit=fit), layer["x"] - pad, layer["y"] - pad, layer["z"])
        elif layer.get("crop"):
            # A screen-sized drawing, cut to what it shows.
            part, px, py = cropped(_painter(painter)())
            pic.add(layer["name"], part, layer["x"] + px, layer["y"] + py, layer["z"])
        else:
            made = _painter(painter)()
            if isinstance(made, tuple):
                # A painter that knows its place on the screen: (canvas, x, y).
                picture, x, y = made
            else:
                picture, x, y = made, layer["x"], layer["y"]
            if layer.get("grip"):
                picture = grip(picture)
            pic.add(layer["name"], picture, x, y, layer["z"], opaque=layer.get("opaque", False))
    pic.write()
    return {entry[0] for entry in pic.layers}


def _check_images(name, xml, layers):
    for attr in re.findall(r'\b(?:image|exit)="([^"]*)"', xml):
        if attr and attr not in layers:
            raise ValueError(f"scene {name}: image \"{attr}\" is no layer of its picture")


def make_scene(src, out, name):
    """Writes one scene: its document and its layered picture."""
    with open(os.path.join(src, "scenes", name + ".toml"), "rb") as f:
        spec = tomllib.load(f)
    with open(os.path.join(src, "scenes", name + ".xml"), encoding="cp1252") as f:
        xml = f.read()
    layers = _write_picture(spec, out, os.path.join("data", "scenes", name))
    _check_images(name, xml, layers)
    target = os.path.join(out, "data", "scenes", name + ".xml")
    with open(target, "wb") as f:
        f.write(xml.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252"))


def scene_names(src):
    folder = os.path.join(src, "scenes")
    return sorted(n[:-4] for n in os.listdir(folder) if n.endswith(".xml"))


def make_scenes(src, out):
    names = scene_names(src)
    for name in names:
        make_scene(src, out, name)
    # The puzzle scenes (data-src/minigames) are scenes of the game too.
    texts = []
    for folder in ("scenes", "minigames"):
        for name in sorted(os.listdir(os.path.join(src, folder))):
            if name.endswith(".xml"):
                with open(os.path.join(src, folder, name), encoding="cp1252") as f:
                    texts.append(f.read())
    action_kinds.check_all_kinds_used(texts)
