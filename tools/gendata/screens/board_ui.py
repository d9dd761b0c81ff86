"""The adventure board's buttons and hint compass (added to data/gui/interface/ and the compass to
data/gui/hog_interface/), the movie board's layout data/gui/movie/, its fast-forward picture, and the
movies res/movies/<name>.dat from data-src/movies/ (their pictures are movies/pictures.py)."""
import math
import os
import shutil

from PIL import Image, ImageDraw, ImageFilter

from ..kit.canvas import SS, downsampled, supersampled

BRASS_HI = (255, 226, 140, 255)
BRASS_LO = (150, 96, 34, 255)
DARK = (43, 14, 0, 255)


def _gradient_fill(mask, top, bottom):
    """An RGBA image: a vertical gradient from top to bottom under the mask's alpha."""
    w, h = mask.size
    grad = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(h - 1, 1)
        grad.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
    grad = grad.resize((w, h))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(grad, (0, 0), mask)
    return out


def _disc_mask(w, h, inset):
    m = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(m).ellipse([inset * SS, inset * SS, (w - inset) * SS - 1, (h - inset) * SS - 1], fill=255)
    return m


def compass_layers(size):
    """The seven compass pictures, each size x size, drawn about the same centre; the arrow points to 12 o'clock."""
    c = size / 2
    layers = {}
    # back: the dark face with a brass rim (what covers the face while recharging).
    rim = _gradient_fill(_disc_mask(size, size, 1), BRASS_HI, BRASS_LO)
    face = _gradient_fill(_disc_mask(size, size, 7), (70, 52, 40, 255), (34, 22, 16, 255))
    back = Image.alpha_composite(rim, face)
    layers["compass/back"] = downsampled(back)
    # back2: the lit face (the charged part).
    face2 = _gradient_fill(_disc_mask(size, size, 7), (255, 246, 200, 255), (236, 190, 96, 255))
    layers["compass/back2"] = downsampled(Image.alpha_composite(rim, face2))
    # outer circle: a ring of ticks.
    img = supersampled(size, size)
    d = ImageDraw.Draw(img)
    for i in range(24):
        a = i * math.pi / 12
        r0, r1 = (c - 9) * SS, (c - (14 if i % 6 else 18)) * SS
        d.line([(c * SS + r0 * math.sin(a), c * SS - r0 * math.cos(a)),
                (c * SS + r1 * math.sin(a), c * SS - r1 * math.cos(a))], fill=DARK, width=SS * 2)
    layers["compass/outercircle"] = downsampled(img)
    # inner circle: a thin ring with four small studs.
    img = supersampled(size, size)
    d = ImageDraw.Draw(img)
    r = (c - 21) * SS
    d.ellipse([c * SS - r, c * SS - r, c * SS + r, c * SS + r], outline=(120, 70, 20, 220), width=SS * 2)
    for i in range(4):
        a = i * math.pi / 2 + math.pi / 4
        x, y = c * SS + r * math.sin(a), c * SS - r * math.cos(a)
        d.ellipse([x - 3 * SS, y - 3 * SS, x + 3 * SS, y + 3 * SS], fill=(200, 140, 50, 255))
    layers["compass/innercircle"] = downsampled(img)
    # arrow: a needle, red half up.
    img = supersampled(size, size)
    d = ImageDraw.Draw(img)
    tip, tail, half = (c - 14) * SS, (c - 22) * SS, 5 * SS
    cx = cy = c * SS
    d.polygon([(cx, cy - tip), (cx + half, cy), (cx - half, cy)], fill=(190, 30, 20, 255))
    d.polygon([(cx, cy + tail), (cx + half, cy), (cx - half, cy)], fill=(60, 60, 70, 255))
    layers["compass/arrow"] = downsampled(img)
    # dot: the pin, small, at the centre.
    img = supersampled(12, 12)
    ImageDraw.Draw(img).ellipse([SS, SS, 11 * SS - 1, 11 * SS - 1], fill=BRASS_LO, outline=DARK, width=SS)
    layers["compass/dot"] = downsampled(img)
    # glass: a soft highlight over the upper left.
    img = supersampled(size, size)
    ImageDraw.Draw(img).ellipse([12 * SS, 9 * SS, (size - 26) * SS, (size / 2) * SS], fill=(255, 255, 255, 70))
    layers["compass/_glass"] = downsampled(img).filter(ImageFilter.GaussianBlur(2))
    return layers


def plate(w, h, lit, symbol):
    """A brass plate button with a dark symbol ("menu": three bars, "book": a closed book)."""
    img = supersampled(w, h)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([SS, SS, w * SS - SS, h * SS - SS], radius=10 * SS, fill=255)
    top, bottom = (BRASS_HI, BRASS_LO) if not lit else ((255, 246, 190, 255), (206, 150, 60, 255))
    img = Image.alpha_composite(img, _gradient_fill(mask, top, bottom))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([SS, SS, w * SS - SS, h * SS - SS], radius=10 * SS, outline=DARK, width=2 * SS)
    if symbol == "menu":
        for i in range(3):
            y = (h * (0.32 + 0.18 * i)) * SS
            d.rounded_rectangle([w * 0.28 * SS, y - 2 * SS, w * 0.72 * SS, y + 2 * SS], radius=2 * SS, fill=DARK)
    else:
        x0, y0, x1, y1 = w * 0.26 * SS, h * 0.2 * SS, w * 0.74 * SS, h * 0.8 * SS
        d.rectangle([x0, y0, x1, y1], fill=(110, 40, 20, 255), outline=DARK, width=SS)
        d.line([(x0 + 4 * SS, y0), (x0 + 4 * SS, y1)], fill=DARK, width=SS)
        d.rectangle([x1 - 3 * SS, y0 + 3 * SS, x1, y1 - 3 * SS], fill=(240, 228, 190, 255))
    return downsampled(img)


def bottom_frame(w, h, holes):
    """The interface picture: a brass band along the bottom edge and rings around the given circles; clear elsewhere."""
    img = supersampled(w, h)
    d = ImageDraw.Draw(img)
    d.rectangle([0, (h - 8) * SS, w * SS, h * SS], fill=BRASS_LO)
    d.line([(0, (h - 8) * SS), (w * SS, (h - 8) * SS)], fill=BRASS_HI, width=SS)
    for cx, cy, r in holes:
        d.ellipse([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], outline=BRASS_LO, width=5 * SS)
        d.ellipse([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], outline=BRASS_HI, width=SS)
    return downsampled(img)


def _append_layers(out_root, folder, layers):
    """Writes the pictures and adds their lines to folder/layers.ini, leaving names already there."""
    path = os.path.join(out_root, folder)
    ini = os.path.join(path, "layers.ini")
    lines = ["[layers]"]
    if os.path.exists(ini):
        with open(ini, "rb") as f:
            lines = f.read().decode("ascii").replace("\r\n", "\n").strip("\n").split("\n")
    present = {e.split("=")[0].strip().lower() for e in lines if "=" in e}
    for name, img, x, y, z in layers:
        if name in present:
            continue
        target = os.path.join(path, name + ".png")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        img.save(target, optimize=False, compress_level=9)
        lines.append(f"{name} = {int(x)} {int(y)} {img.width} {img.height} 255 0 {z}")
    os.makedirs(path, exist_ok=True)
    with open(ini, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def _compass_entries(x, y, size, z):
    entries = []
    for i, (name, img) in enumerate(compass_layers(size).items()):
        ox = x + (size - img.width) // 2 if name == "compass/dot" else x
        oy = y + (size - img.height) // 2 if name == "compass/dot" else y
        entries.append((name, img, ox, oy, z + i))
    return entries


def interface_parts(spec, out_root):
    """Menu and journal buttons, the compass and the frame picture of the adventure board."""
    m, b, c = spec["menu"], spec["book"], spec["compass"]
    layers = [
        ("interface", bottom_frame(1024, spec["frame_height"], [tuple(h) for h in spec["rings"]]),
         0, 768 - spec["frame_height"], 300),
        ("menu/menu_in", plate(m["w"], m["h"], False, "menu"), m["x"], m["y"], 310),
        ("menu/menu_gl", plate(m["w"], m["h"], True, "menu"), m["x"], m["y"], 311),
        ("book/book_in", plate(b["w"], b["h"], False, "book"), b["x"], b["y"], 312),
        ("book/book_gl", plate(b["w"], b["h"], True, "book"), b["x"], b["y"], 313),
    ]
    layers += _compass_entries(c["x"], c["y"], c["size"], 320)
    _append_layers(out_root, "data/gui/interface", layers)
    h = spec["hog_compass"]
    _append_layers(out_root, "data/gui/hog_interface", _compass_entries(h["x"], h["y"], h["size"], 320))


def label_plate(w, h, lit, pressed=False):
    img = supersampled(w, h)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([SS, SS, w * SS - SS, h * SS - SS], radius=h * SS // 2, fill=255)
    top, bottom = ((90, 60, 40, 230), (40, 24, 14, 230)) if not lit else ((140, 96, 56, 240), (70, 44, 22, 240))
    if pressed:
        top, bottom = bottom, top
    img = Image.alpha_composite(img, _gradient_fill(mask, top, bottom))
    ImageDraw.Draw(img).rounded_rectangle([SS, SS, w * SS - SS, h * SS - SS], radius=h * SS // 2,
                                          outline=BRASS_LO, width=2 * SS)
    return downsampled(img)


def movie_layout(spec, out_root):
    s, f = spec["skip"], spec["fast"]
    layers = [
        ("skip/skip_in", label_plate(s["w"], s["h"], False), s["x"], s["y"], 10),
        ("skip/skip_ac", label_plate(s["w"], s["h"], True), s["x"], s["y"], 11),
        ("skip/skip_pr", label_plate(s["w"], s["h"], True, True), s["x"], s["y"], 12),
        ("fast/fast_in", label_plate(f["w"], f["h"], False), f["x"], f["y"], 13),
        ("fast/fast_pr", label_plate(f["w"], f["h"], True, True), f["x"], f["y"], 14),
    ]
    _append_layers(out_root, "data/gui/movie", layers)
    # The fast-forward sign: two arrows.
    img = supersampled(96, 48)
    d = ImageDraw.Draw(img)
    for x0 in (14, 46):
        d.polygon([(x0 * SS, 8 * SS), ((x0 + 32) * SS, 24 * SS), (x0 * SS, 40 * SS)], fill=(255, 243, 152, 255))
    path = os.path.join(out_root, "data", "images", "fast.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    downsampled(img).save(path, compress_level=9)


def movies(src, out_root):
    """Every data-src/movies/*.dat copied to res/movies/ (their pictures are painted apart)."""
    target = os.path.join(out_root, "res", "movies")
    os.makedirs(target, exist_ok=True)
    movie_dir = os.path.join(src, "movies")
    for file in sorted(os.listdir(movie_dir)):
        if file.endswith(".dat"):
            shutil.copyfile(os.path.join(movie_dir, file), os.path.join(target, file))


def generate(spec, src, out_root):
    interface_parts(spec["interface"], out_root)
    movie_layout(spec["movie"], out_root)
    movies(src, out_root)
