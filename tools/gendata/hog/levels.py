"""Hidden-object levels: data/hog/<level>/ (layers.ini, pic.ini and the layer pictures) and the two
layouts of the hidden-object board, data/gui/hog_interface/ and data/gui/tutorial_hog/.

A level picture is a painted place (tools/gendata/hog/places.py): the picture behind everything, the
things to find ("trash/<name>", painted by tools/gendata/hog/objects.py) lying where such things lie
there, things of the place that are never asked for ("clutter<n>") and the parts of the place in front
("front<n>") that hide parts of some things. Each thing keeps at least a good half of its pixels in
view, checked here against everything drawn above it."""
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import objects as hog_objects, place_kit, places
from ..kit.blur_noise import blur
from ..kit.save import save_jpg, save_png

SS = 4  # supersampling of the object drawings
PNG_LEVEL = 6
HIT_REACH = 2  # how far from a click the board looks for a thing's pixel


def thing(kind, size, colour, angle, flip, light=1.0, tint=None):
    """A thing of a level: its painted picture turned and mirrored, its colours drawn a little toward the
    place's tone and its brightness times the light where it lies, over its own soft shadow. Returns the
    picture and the alpha of the thing alone (without the shadow)."""
    img = hog_objects.drawing(kind, size, size, colour)
    if flip:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    if angle:
        img = img.rotate(angle, resample=Image.BICUBIC, expand=True)
    box = img.getbbox() or (0, 0, 1, 1)
    img = img.crop(box)
    arr = np.asarray(img, np.float32) / 255
    rgb, a = arr[..., :3], arr[..., 3]
    if tint is not None:
        t = np.array(tint, np.float32) / max(tint)
        grey = rgb.mean(axis=-1, keepdims=True)
        rgb = (rgb * 0.85 + grey * 0.15) * (0.8 + 0.2 * t)
    rgb = np.clip(rgb * light, 0, 1)
    # The shadow: the thing's outline, softened, a little down and to the right.
    pad = 5
    h, w = a.shape
    out_a = np.zeros((h + pad, w + pad), np.float32)
    out_a[3:3 + h, 2:2 + w] = a
    sh = blur(out_a, 2.0) * 0.4
    body = np.zeros_like(out_a)
    body[:h, :w] = a
    col = np.zeros((h + pad, w + pad, 3), np.float32)
    col[:h, :w] = rgb
    alpha = body + sh * (1 - body)
    safe = np.where(alpha > 1e-6, alpha, 1)[..., None]
    col = (col * body[..., None] + np.array([0.04, 0.025, 0.02], np.float32) * (sh * (1 - body))[..., None]) / safe
    out = np.dstack([np.clip(col, 0, 1), alpha])
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA"), body


# --- level pictures ------------------------------------------------------------------------------

def hit_shape(img):
    """The found object's picture with the holes inside its outline (a ring's middle, the scissors'
    handles) given the least alpha: unseen, but a click there finds the object as the eye expects."""
    a = np.asarray(img.getchannel("A"))
    mask = Image.new("L", (img.width + 2, img.height + 2), 0)
    mask.paste(Image.fromarray(np.where(a > 0, 255, 0).astype(np.uint8)), (1, 1))
    ImageDraw.floodfill(mask, (0, 0), 128)
    holes = np.asarray(mask)[1:-1, 1:-1] == 0
    if not holes.any():
        return img
    arr = np.array(img)
    arr[holes, 3] = 1
    return Image.fromarray(arr, "RGBA")


def alpha_of(img):
    return np.asarray(img, np.float32)[..., 3] / 255


class Level:
    def __init__(self, out_root, name, w, h):
        self.name = name
        self.path = os.path.join(out_root, "data", "hog", name)
        self.w, self.h = w, h
        self.layers = []  # (key, x, y, w, h, opacity, z)
        self.cover = np.zeros((h, w), np.float32)  # what is drawn above the next, lower layer

    def save(self, key, img, x, y, z, opacity=255, jpg=False):
        full = os.path.join(self.path, key + (".jpg" if jpg else ".png"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if jpg:
            save_jpg(img, full, quality=88)
        else:
            save_png(img, full, PNG_LEVEL)
        self.layers.append((key, int(x), int(y), img.width, img.height, opacity, z))

    def cover_with(self, img, x, y):
        a = alpha_of(img)
        self.cover[y:y + a.shape[0], x:x + a.shape[1]] = np.maximum(self.cover[y:y + a.shape[0], x:x + a.shape[1]], a)

    def visible_share(self, img, x, y):
        a = alpha_of(img)
        under = self.cover[y:y + a.shape[0], x:x + a.shape[1]]
        total = a.sum()
        return float((a * (1 - under)).sum() / total) if total else 0.0

    def write_layers(self):
        lines = [f"[{self.name}]"]
        # Drawn and stored in z order: the picture sorts them again anyway.
        for key, x, y, w, h, opacity, z in sorted(self.layers, key=lambda l: l[6]):
            lines.append(f"{key} = {x} {y} {w} {h} 0 {opacity} {z}")
        with open(os.path.join(self.path, "layers.ini"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def _spot_point(rng, spots):
    weights = np.array([s.weight for s in spots], np.float64)
    spot = spots[int(rng.choice(len(spots), p=weights / weights.sum()))]
    x0, y0, x1, y1 = spot.box
    return spot, float(rng.uniform(x0, x1 + 1e-3)), float(rng.uniform(y0, y1 + 1e-3))


def _placed_at(spot, px, py, w, h):
    """Top left of a w x h picture whose foot (upright) or middle (lying) is at the point."""
    return (int(px - w / 2), int(py - h + 4)) if spot.rest else (int(px - w / 2), int(py - h / 2))


def _shadow_off(above, body, x, y):
    """Leaves out of a thing's picture the shadow it throws on the thing under it (body, at x, y) and up to
    HIT_REACH pixels beside it: a click there goes to what shows, the thing under it, and not to the one above,
    which is not seen there (the board takes the upper of two things that have a pixel that near the click)."""
    _, arr, ax, ay, _, _, alone = above
    r = HIT_REACH
    near = np.pad(body > 0, r)
    near = np.logical_or.reduce([np.roll(np.roll(near, dy, 0), dx, 1) for dy in range(-r, r + 1)
                                 for dx in range(-r, r + 1)])
    x, y = x - r, y - r
    x0, y0 = max(x, ax), max(y, ay)
    x1, y1 = min(x + near.shape[1], ax + arr.shape[1]), min(y + near.shape[0], ay + arr.shape[0])
    if x1 <= x0 or y1 <= y0:
        return
    under = near[y0 - y:y1 - y, x0 - x:x1 - x]
    shade = alone[y0 - ay:y1 - ay, x0 - ax:x1 - ax] <= 0
    arr[y0 - ay:y1 - ay, x0 - ax:x1 - ax, 3][under & shade] = 0


def make_level(out_root, spec, seed):
    rng = np.random.default_rng(seed)
    W, H = spec["width"], spec["height"]
    place = places.PAINTERS[spec["place"]](rng)
    lv = Level(out_root, spec["name"], W, H)
    light = place_kit.light_map(place.back)

    def light_at(x, y, w, h):
        return float(light[max(0, min(H - 1, y + h // 2)), max(0, min(W - 1, x + w // 2))])
    # The place's front parts first (highest z), then the things from the top down, each kept in view.
    z = 90
    for i, (piece, x, y) in enumerate(place.fronts):
        img = piece.image()
        lv.save(f"front{i}", img, x, y, z)
        lv.cover_with(img, x, y)
        z -= 1
    boxes = []
    placed = []  # the things as they are saved: key, picture, place, z, opacity, the thing alone (no shadow)
    pic_lines = [f"[{spec['name']}]"]
    objects = spec["object"]
    z = 80
    for index, obj in enumerate(objects):
        # Every third thing lies partly behind a part of the place.
        hide = obj.get("hide", index % 3 == 0)
        kind = obj.get("kind", obj["name"])
        size = int(obj.get("size", 56) * rng.uniform(0.92, 1.08))
        for attempt in range(600):
            spot, px, py = _spot_point(rng, place.spots)
            if attempt % 30 == 0:
                # A new pose now and then; the picture is turned only then.
                angle = float(rng.uniform(-10, 10) if spot.rest else rng.uniform(-70, 70))
                flip = bool(rng.integers(0, 2))
                img, body = thing(kind, size, obj["colour"], angle, flip, 1.0, place.tint)
            x, y = _placed_at(spot, px, py, img.width, img.height)
            if x < 6 or y < 6 or x + img.width > W - 6 or y + img.height > H - 6:
                continue
            # Not over another thing.
            if any(min(x + img.width, bx1) - max(x, bx0) > 6 and min(y + img.height, by1) - max(y, by0) > 6
                   for bx0, by0, bx1, by1 in boxes):
                continue
            under = lv.cover[y:y + body.shape[0], x:x + body.shape[1]]
            share = float((body * (1 - under)).sum() / max(body.sum(), 1e-6))
            if (0.55 <= share <= 0.88) if (hide and attempt < 450) else share >= 0.9:
                break
        else:
            raise RuntimeError(f"no place for {obj['key']} in {spec['name']}")
        img, body = thing(kind, size, obj["colour"], angle, flip, light_at(x, y, img.width, img.height),
                          place.tint)
        boxes.append((x, y, x + img.width, y + img.height))
        key = f"trash/{obj['key']}"
        img = hit_shape(img)
        lv.cover_with(img, x, y)
        for thing_above in placed:
            _shadow_off(thing_above, body, x, y)
        placed.append([key, np.array(img), x, y, z, obj.get("opacity", 255), body])
        pic_lines.append(f"{key} = {obj['name']},1.00,0,1.00")
        z -= 1
    for key, arr, x, y, z_of, opacity, _ in placed:
        lv.save(key, Image.fromarray(arr, "RGBA"), x, y, z_of, opacity=opacity)
    # Things of the place strewn under the listed ones, of kinds never asked for here.
    kinds = sorted(spec.get("clutter_kinds", {}).items())
    for i in range(spec.get("clutter", 0)):
        kind, what = kinds[i % len(kinds)]
        col = tuple(int(v * rng.uniform(0.85, 1.12)) for v in what["colour"])
        size = int(rng.integers(what["size"][0], what["size"][1] + 1))
        spot, px, py = _spot_point(rng, place.spots)
        angle = float(rng.uniform(-12, 12) if spot.rest else rng.uniform(-80, 80))
        flip = bool(rng.integers(0, 2))
        img, _ = thing(kind, size, col, angle, flip, 1.0, place.tint)
        x, y = _placed_at(spot, px, py, img.width, img.height)
        x, y = max(0, min(W - img.width, x)), max(0, min(H - img.height, y))
        img, _ = thing(kind, size, col, angle, flip, light_at(x, y, img.width, img.height), place.tint)
        lv.save(f"clutter{i}", img, x, y, 22 + i % 6)
    # A flickering glow over the place's flame: two frames of one element, animated by pic.ini.
    if place.flame:
        fx, fy = place.flame
        for k, r in enumerate((14, 17)):
            glow = Image.new("RGBA", (2 * r, 2 * r), (0, 0, 0, 0))
            ImageDraw.Draw(glow).ellipse([0, 0, 2 * r - 1, 2 * r - 1], fill=(255, 190, 80, 150))
            lv.save(f"flame/{k + 1}", glow.filter(ImageFilter.GaussianBlur(3)), fx - r, fy - r, 25, opacity=200)
        pic_lines.append("flame = ,0.60,1,1.00")
    lv.save("back", place.back.image_rgb(), 0, 0, 1, jpg=True)
    lv.write_layers()
    with open(os.path.join(lv.path, "pic.ini"), "wb") as f:
        f.write(("\r\n".join(pic_lines) + "\r\n").encode("ascii"))
