"""Writing pictures: PNG and JPEG with fixed settings (the same bytes every run), and layered pictures
(a folder with one picture a layer and its layers.ini)."""
import os


def save_png(img, path, level=9):
    img.save(path, "PNG", optimize=False, compress_level=level)


def save_jpg(img, path, quality=90):
    img.convert("RGB").save(path, "JPEG", quality=quality, optimize=False, progressive=False, subsampling=0)


class LayeredPicture:
    """Collects layers and writes the folder: one PNG (or JPEG) per layer and layers.ini."""

    def __init__(self, out_root, folder, png_level=9):
        self.folder = folder
        self.path = os.path.join(out_root, folder)
        self.layers = []
        self.png_level = png_level

    def add(self, name, canvas, x, y, z, opaque=False):
        rel = name + (".jpg" if opaque else ".png")
        full = os.path.join(self.path, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if opaque:
            save_jpg(canvas.image_rgb(), full, quality=92)
        else:
            save_png(canvas.image(), full, self.png_level)
        self.layers.append((name, int(x), int(y), canvas.w, canvas.h, z))

    def write(self):
        lines = ["[layers]"]
        for name, x, y, w, h, z in self.layers:
            lines.append(f"{name} = {x} {y} {w} {h} 255 0 {z}")
        with open(os.path.join(self.path, "layers.ini"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
