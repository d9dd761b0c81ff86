"""The movies' pictures (data-src/movies/board_ui.toml): those of movie_art.py, the bay at dusk
and at night, a lantern's glow, a bolt of lightning, black and white; painted in groups, the pictures of one
painted harbour together."""
import os

from PIL import Image, ImageDraw, ImageFilter

from ..kit.canvas import SS, downsampled
from ..materials.sea_sky import bay


def _to_image(c, w, h, top):
    """The rows top.. of a painted 1024 x 768 canvas as a w x h picture, with a trace of noise against
    banding in the smooth skies."""
    import numpy as np
    rgb = c.rgb[top:top + h, :w].copy()
    rgb += np.random.default_rng(77).uniform(-0.6, 0.6, rgb.shape).astype(np.float32) / 255
    return Image.fromarray((np.clip(rgb, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB")


def _lightning(w, h):
    """A forked bolt with its glow, on a clear picture."""
    import numpy as np
    rng = np.random.default_rng(21)
    img = Image.new("L", (w * 2, h * 2), 0)
    d = ImageDraw.Draw(img)

    def bolt(x, y, length, width, depth):
        while length > 0 and y < h * 2:
            nx, ny = x + rng.uniform(-60, 60), y + rng.uniform(30, 70)
            d.line([(x, y), (nx, ny)], fill=255, width=max(2, int(width)))
            if depth < 2 and rng.uniform() < 0.22:
                bolt(nx, ny, length * 0.4, width * 0.6, depth + 1)
            x, y, length = nx, ny, length - (ny - y)
    bolt(w * 1.1, 0, h * 1.45, 10, 0)
    core = img.resize((w, h), Image.LANCZOS)
    halo = core.filter(ImageFilter.GaussianBlur(14))
    a = np.clip(np.asarray(core, np.float32) + np.asarray(halo, np.float32) * 2.5, 0, 255)
    rgb = np.empty((h, w, 3), np.float32)
    rgb[:] = (200, 215, 255)
    rgb[np.asarray(core) > 128] = (255, 255, 255)
    return Image.fromarray(np.dstack([rgb, a]).astype(np.uint8), "RGBA")


def movie_picture(kind, w, h):
    """The pictures the demo movies use: those of tools/gendata/movies/movie_art.py, the bay at dusk and at
    night, a lantern's glow, a bolt of lightning, black and white."""
    from . import movie_art
    made = movie_art.picture(kind, w, h)
    if made is not None:
        return made
    if kind == "dusk":
        return _to_image(bay(), w, h, 150)
    if kind == "night":
        return _to_image(bay(night=True, land=False), w, h, 150)
    if kind == "lightning":
        return _lightning(360, 420)
    if kind == "lantern":
        img = Image.new("RGBA", (120 * SS, 120 * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        for r, a in ((58, 40), (40, 80), (24, 160), (8, 255)):
            d.ellipse([(60 - r) * SS, (60 - r) * SS, (60 + r) * SS, (60 + r) * SS], fill=(255, 210, 120, a))
        return downsampled(img).filter(ImageFilter.GaussianBlur(4))
    if kind == "black":
        return Image.new("RGB", (w, h), (0, 0, 0))
    if kind == "white":
        return Image.new("RGB", (w, h), (255, 255, 255))
    raise ValueError(f"unknown movie picture kind {kind!r}")


def movie_picture_groups(spec):
    """The movies' pictures (name, kind) in groups that are painted together: the pictures of one painted
    harbour share its painting."""
    groups = {}
    for name, kind in sorted(spec["pictures"].items()):
        family = "night" if "night" in kind and kind != "night" else (
            "dusk" if kind.startswith(("harbour_", "lamp")) else "rest")
        groups.setdefault(family, []).append((name, kind))
    return [groups[k] for k in sorted(groups)]


def make_movie_pictures(spec, out_root, group):
    """Paints one group of the movies' pictures into data/images/movies/."""
    folder = os.path.join(out_root, "data", "images", "movies")
    os.makedirs(folder, exist_ok=True)
    for name, kind in group:
        movie_picture(kind, spec["width"], spec["height"]).save(os.path.join(folder, name + ".png"),
                                                                compress_level=6)
