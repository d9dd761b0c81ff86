"""What the mini-game demo scenes share: simple painted shapes, the main
view's puzzle objects, the scene's picture and XML, and the
additions to res\\sounds.ini, res\\lang.ini and the harbour's cluster in
res\\game.ini."""
import os

import numpy as np

from ..kit.blur_noise import fixed_seed, noise2d
from ..kit.canvas import Canvas
from ..kit.save import LayeredPicture
from ..kit.shapes import polygon, radial, shapes
from ..kit.text import label


def disc(size, col, ring=None, alpha=1.0):
    """A round knob lit from the upper left: shaded body, soft highlight, darker rim."""
    c = Canvas(size, size, alpha=0.0)
    body = shapes(size, size, lambda d, s: d.ellipse([1 * s, 1 * s, (size - 1) * s, (size - 1) * s],
                                                     fill=int(255 * alpha))).full(size, size)
    c.over(col, body)
    lit = radial(size, size, size * 0.36, size * 0.32, size * 0.8, power=1.1)
    c.multiply(0.62, body * (1 - lit) * 0.9)
    c.add((255, 250, 235), body * radial(size, size, size * 0.34, size * 0.28, size * 0.2, power=1.6) * 0.35)
    if ring:
        c.over(ring, shapes(size, size, lambda d, s: d.ellipse([1 * s, 1 * s, (size - 1) * s, (size - 1) * s],
                                                               outline=255, width=3 * s)))
    return c


def rect(w, h, col, alpha=1.0, border=None):
    """A panel lit from above: a little grain, a light top edge and a darker foot."""
    c = Canvas(w, h, col, alpha)
    if alpha >= 0.99 and w > 6 and h > 6:
        rng = np.random.default_rng(fixed_seed(w, h, *col))
        grain = noise2d(w, h, rng, cell=max(2, min(w, h) // 6), octaves=2)
        fall = np.linspace(1.1, 0.82, h, dtype=np.float32)[:, None]
        c.rgb *= np.clip(fall * (0.93 + 0.14 * grain), 0, 1.3)[..., None]
        c.rgb[:2] = np.clip(c.rgb[:2] * 1.25 + 0.04, 0, 1)
        c.rgb[-2:] *= 0.6
        c.rgb[:, -2:] *= 0.75
        np.clip(c.rgb, 0, 1, out=c.rgb)
    if border:
        for pts in ([(0, 0), (w, 0), (w, 3), (0, 3)], [(0, h - 3), (w, h - 3), (w, h), (0, h)],
                    [(0, 0), (3, 0), (3, h), (0, h)], [(w - 3, 0), (w, 0), (w, h), (w - 3, h)]):
            c.over(border, polygon(w, h, pts))
    return c


def lit_object(c, foot_y=None, lamp=(0.3, 0.0)):
    """Lights a drawn object in place: brighter toward the lamp (lamp: the light's place as fractions of the
    picture), a light rim on its upper edges, a dark one below, a soft shadow round it and a cast shadow on
    the ground at foot_y. The shadow round it has enough alpha to take the mouse, like the object."""
    from ..kit.blur_noise import blur, dilate
    body = c.a.copy()
    lx, ly = lamp[0] * c.w, lamp[1] * c.h
    near = radial(c.w, c.h, lx, ly, c.w * 1.3, c.h * 1.5, 0.8)
    c.rgb *= (0.7 + 0.45 * near)[..., None]
    up = np.clip(body - np.roll(body, 2, axis=0), 0, 1)
    down = np.clip(body - np.roll(body, -2, axis=0), 0, 1)
    c.rgb = np.clip(c.rgb + 0.16 * up[..., None] * np.array([1.0, 0.86, 0.62], np.float32), 0, 1)
    c.rgb *= (1 - 0.35 * down)[..., None]
    shadow = Canvas(c.w, c.h, alpha=0.0)
    halo = np.clip(blur(dilate(body, 3), 3) * 0.3, 0, 0.3)
    shadow.over((12, 8, 6), halo)
    if foot_y is not None:
        cols = np.nonzero(body.max(axis=0) > 0.5)[0]
        if len(cols):
            x0, x1 = cols.min(), cols.max()
            foot = radial(c.w, c.h, (x0 + x1) / 2 + 6, foot_y, (x1 - x0) * 0.62 + 6, 7, 1.0)
            shadow.over((10, 6, 4), np.clip(foot * 1.4, 0, 0.6))
    shadow.paste(c, 0, 0)
    c.rgb, c.a = shadow.rgb, shadow.a
    return c


def _things():
    """The painted things of the rooms: name -> (painter of a 120 x 100 picture given its state, the y its foot
    stands at)."""
    from ..things import burner, mummy_case, study as st, workshop
    return {"burner": (burner.burner_object, 96), "telescope": (workshop.telescope, 84), "winch": (workshop.winch, 96),
            "sarcophagus": (mummy_case.sarcophagus, 174), "jigsaw": (workshop.jigsaw_object, 97),
            "safe": (st.safe, 96), "bureau": (st.bureau, 97), "door": (st.little_door, None),
            "tiles": (st.tile_box, 97), "musicbox": (st.music_box, 97)}


def object_picture(name, text, open_, border):
    """A puzzle's object standing in the room: its painting lit by the room's lamp, with its shadow (which
    takes the mouse too). text and border are kept for the callers: the room shows no labels."""
    del text, border
    paint, foot = _things()[name]
    return lit_object(paint(open_), foot_y=foot)


def exit_sign(text, clear=140):
    """A wooden arrow pointing out of the room, with the place it leads to, and clear pixels right of it: the
    exit's label puts its door in the middle of the picture, which falls there and not over the word."""
    w, h = 120 + clear, 60
    c = Canvas(w, h, alpha=0.0)
    c.over((62, 40, 30), polygon(w, h, [(0, 30), (26, 2), (26, 12), (118, 12), (118, 48), (26, 48), (26, 58)]))
    c.over((150, 108, 68), polygon(w, h, [(5, 30), (28, 8), (28, 16), (114, 16), (114, 44), (28, 44), (28, 52)]))
    return label(c, text, 14, (50, 30, 18), 70, 30)


def add_objects(pic, objects, border):
    """Each puzzle's object in the main view, shut and open."""
    for name, _col, text, x, y in objects:
        pic.add(f"main/{name}", object_picture(name, text, False, border), x, y, 10)
        pic.add(f"main/{name}_open", object_picture(name, text, True, border), x, y, 10)


def add_tiles(pic, whole, name, cols, count, tile, edge_col, x0, y0, z):
    """Cuts whole into count square tiles, cols to a row, each with a dark top and left edge."""
    for i in range(count):
        x, y = (i % cols) * tile, (i // cols) * tile
        piece = whole.crop(x, y, tile, tile)
        for edge in ([(0, 0), (tile, 0), (tile, 2), (0, 2)], [(0, 0), (2, 0), (2, tile), (0, tile)]):
            piece.over(edge_col, polygon(tile, tile, edge))
        pic.add(f"{name}/{i + 1:02d}", piece, x0 + x, y0 + y, z)


def write_scene(src, out, scene, layer_makers):
    pic = LayeredPicture(out, os.path.join("data", "scenes", scene), png_level=6)
    for make in layer_makers:
        make(pic)
    pic.write()
    with open(os.path.join(src, "minigames", scene + ".xml"), encoding="cp1252") as f:
        xml = f.read()
    with open(os.path.join(out, "data", "scenes", scene + ".xml"), "wb") as f:
        f.write(xml.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252"))


def add_sounds(out, sounds):
    path = os.path.join(out, "res", "sounds.ini")
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")
    names = {line.split("=", 1)[0].strip() for line in lines if "=" in line}
    extra = [f"{name}={file}" for name, file in sounds.items() if name not in names]
    at = lines.index("[sounds]") + 1
    lines[at:at] = extra
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("ascii"))


def add_to_cluster(out, scene):
    path = os.path.join(out, "res", "game.ini")
    with open(path, "rb") as f:
        text = f.read().decode("cp1252")
    lines = text.split("\r\n")
    for i, line in enumerate(lines):
        key, _, value = line.partition("=")
        if key.strip().lower() == "harbour" and scene not in [v.strip() for v in value.split(",")]:
            lines[i] = line + ", " + scene
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1252"))


def check_text(where, text):
    """The game's ini reader ends a value at a ";": a text would lose its tail."""
    if ";" in text:
        raise ValueError(f"{where}: a \";\" would cut the text short")


def add_texts(out, texts):
    """Adds {section: {key: text}} to res\\lang.ini where a key is missing."""
    for section, entries in texts.items():
        for key, text in entries.items():
            check_text(f"[{section}] {key}", text)
    path = os.path.join(out, "res", "lang.ini")
    with open(path, "rb") as f:
        lines = f.read().decode("utf-16").split("\r\n")
    for section, entries in texts.items():
        at = lines.index(f"[{section}]") + 1
        end = next((i for i in range(at, len(lines)) if lines[i].startswith("[")), len(lines))
        present = {line.split("=", 1)[0].strip() for line in lines[at:end] if "=" in line}
        lines[at:at] = [f"{key}={text}" for key, text in entries.items() if key not in present]
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
