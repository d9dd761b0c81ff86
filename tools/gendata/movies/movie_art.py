"""The pictures the demo movies move about: the harbour at dusk, in a storm and at night (whole, 1024 x 768,
for the movies to pan over), each quay lamp's light as a patch of its own (shown over the dark harbour it
lights that lamp alone), the keeper's boat, the old light-ship, clouds, rain, the glitter
on the water, stars, gulls and the far lights of the town (the light-ship and the town's lights are
things/lightship.py and things/harbour_town.py, as the credits show them too)."""
import functools

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from ..kit.blur_noise import blur, blur_f, noise2d
from ..kit.canvas import Canvas
from ..kit.shapes import radial
from ..materials import sea_sky
from ..materials.sea_sky import H, W
from ..things import harbour_town as harbour, keeper_boat
from ..things.harbour_town import town_lights
from ..things.lightship import lightship

SEED = 4


def _rgb(c, noise_seed=77):
    rgb = c.rgb + np.random.default_rng(noise_seed).uniform(-0.6, 0.6, c.rgb.shape).astype(np.float32) / 255
    return Image.fromarray((np.clip(rgb, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB")


def _rgba(rgb, a):
    arr = np.dstack([np.clip(rgb, 0, 1), np.clip(a, 0, 1)[..., None]])
    return Image.fromarray((arr * 255 + 0.5).astype(np.uint8), "RGBA")


@functools.lru_cache(maxsize=4)
def _harbour(night, lit):
    """The harbour without boats, its quay lamps lit or dark (the rest of the picture the same)."""
    scene = harbour.paint(SEED, night=night, quay_lamps=lit, boats=False)
    full = harbour.composite(scene)
    full.rgb.setflags(write=False)
    return full.rgb, tuple((x, y) for x, y, _ in scene["lamps"])


def harbour_view(night):
    """The harbour, lamps dark."""
    rgb, _ = _harbour(night, False)
    c = Canvas(W, H)
    c.rgb = rgb.copy()
    return _rgb(c)


def lamp_patch(night, k):
    """The light of the quay's lamp k alone: the dark harbour plus what that lamp adds, over the part of the
    picture nearer to it than to any other lamp. Returns the picture and where it goes on the harbour (the
    movies place it there: data-src/movies/*.dat)."""
    dark, lamps = _harbour(night, False)
    lit, _ = _harbour(night, True)
    xs = [x for x, _ in lamps]
    x0 = 0 if k == 0 else int((xs[k - 1] + xs[k]) / 2)
    x1 = W if k == len(xs) - 1 else int((xs[k] + xs[k + 1]) / 2)
    diff = np.abs(lit - dark).max(axis=-1)[:, x0:x1]
    rows = np.nonzero(diff.max(axis=1) > 1.5 / 255)[0]
    y0, y1 = int(rows.min()), int(rows.max()) + 1
    c = Canvas(x1 - x0, y1 - y0)
    c.rgb = lit[y0:y1, x0:x1].copy()
    return _rgb(c, 78 + k), x0, y0


def harbour_storm():
    """The harbour under a storm: a low, torn sky, the sea rough with white caps, everything grey and blue."""
    rgb, _ = _harbour(False, True)
    c = Canvas(W, H)
    c.rgb = rgb.copy()
    rng = np.random.default_rng(11)
    grey = c.rgb.mean(axis=-1, keepdims=True)
    c.rgb = (c.rgb * 0.3 + grey * 0.7) * np.array([0.5, 0.56, 0.68], np.float32)
    rows = np.arange(H, dtype=np.float32)[:, None]
    sky = rows < sea_sky.HZ
    n = noise2d(W, H, rng, cell=90, octaves=4)
    clouds = np.clip((n - 0.35) * 2.4, 0, 1)
    c.rgb = np.where(sky[..., None], c.rgb * (1 - 0.5 * clouds[..., None]) + 0.06 * (1 - clouds[..., None]), c.rgb)
    sea = (rows >= sea_sky.HZ) & np.ones((1, W), bool)
    sea &= ~((np.arange(W)[None, :] < 560) & (rows >= harbour.QUAY_TOP - 12))
    # White caps: short streaks along the waves.
    streaks = np.repeat(noise2d(W // 5 + 2, H, rng, cell=4, octaves=2), 5, axis=1)[:, :W]
    caps = (streaks > 0.8) & sea
    c.rgb += blur_f(caps.astype(np.float32), 0.7)[..., None] * 0.16 * np.clip((rows - sea_sky.HZ) / 200, 0.2, 1)[..., None]
    return _rgb(c)


SHIP_LENGTH = 300  # the keeper's boat in the movies' pictures, stern to stem at scale 1


@functools.lru_cache(maxsize=8)
def _ship(sail, lantern, tone, window):
    return keeper_boat.paint(SHIP_LENGTH, sail, lantern, tone, window)


def ship(sail="set", lantern=None, tone="dusk", window=False):
    """The keeper's boat from its side, drawn as in every scene (things/keeper_boat.py), with its reflection below
    its water line."""
    return _ship(sail, lantern, tone, window)[0].image()


def ship_points():
    """Where the movies' boat picture has its water line, its stern and its lantern: the .dat files place
    the boat and the lantern's glow by them."""
    return _ship("set", "lit", "night", True)[1]


def cloud_band(w, h, seed, dark):
    """Drifting clouds on a clear picture: dusk-lit puffs, or the dark mass of a storm."""
    rng = np.random.default_rng(seed)
    m = np.zeros((h, w), np.float32)
    img = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(img)
    count = 40 if dark else 14
    for _ in range(count):
        cx, cy = rng.uniform(0, w), rng.uniform(h * (0.2 if dark else 0.3), h * (0.85 if dark else 0.7))
        lw, th = rng.uniform(120, 360), rng.uniform(14, 40) * (2.2 if dark else 1)
        d.ellipse([cx - lw / 2, cy - th, cx + lw / 2, cy + th], fill=255)
    m = np.asarray(img.filter(ImageFilter.GaussianBlur(10 if dark else 7)), np.float32) / 255
    if dark:
        # The storm's mass is whole: no gap between its clouds where the sky behind would show as a flat patch;
        # the puffs only make its upper and lower edges ragged.
        core = np.zeros((h, w), np.float32)
        core[int(h * 0.3):int(h * 0.74)] = 1
        m = np.maximum(m, blur(core, 12))
    # Thinning out toward the picture's edges, so that no edge shows as the band moves.
    cols = np.arange(w, dtype=np.float32)[None, :]
    rows = np.arange(h, dtype=np.float32)[:, None] / h
    m *= np.clip(np.minimum(cols, w - 1 - cols) / 220, 0, 1) * np.clip((1 - rows) / 0.25, 0, 1)
    if dark:
        n = noise2d(w, h, rng, cell=40, octaves=3)
        rgb = np.empty((h, w, 3), np.float32)
        rgb[:] = np.array((44, 46, 62), np.float32) / 255
        rgb *= (0.7 + 0.5 * n * (1 - rows))[..., None]
        a = np.clip(m * 1.3, 0, 0.96) * (0.85 + 0.3 * n)
        # Ragged, lighter rims where the clouds thin.
        edge = np.clip(m - blur(m, 6) + 0.1, 0, 1)
        rgb += edge[..., None] * 0.25
        return _rgba(rgb, np.clip(a, 0, 1))
    rgb = np.empty((h, w, 3), np.float32)
    top, under = np.array((80, 60, 110), np.float32) / 255, np.array((250, 160, 120), np.float32) / 255
    t = np.clip((rows - 0.3) * 1.6, 0, 1)[..., None]
    rgb[:] = top * (1 - t) + under * t
    return _rgba(rgb, m * 0.8)


def rain(w, h, seed):
    """Thin slanting streaks of rain on a clear picture."""
    rng = np.random.default_rng(seed)
    img = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(img)
    for _ in range(900):
        x, y, length = rng.uniform(-60, w), rng.uniform(-40, h), rng.uniform(14, 40)
        d.line([x, y, x + length * 0.35, y + length], fill=int(rng.uniform(90, 200)), width=1)
    a = np.asarray(img.filter(ImageFilter.GaussianBlur(0.5)), np.float32) / 255
    rgb = np.empty((h, w, 3), np.float32)
    rgb[:] = np.array((210, 220, 240), np.float32) / 255
    return _rgba(rgb, a * 0.7)


def glitter(w, h, seed, colour, centre):
    """Short bright dashes on a clear picture, a path below a light at x = centre that widens toward the
    viewer: the light broken on the water."""
    rng = np.random.default_rng(seed)
    a = np.zeros((h, w), np.float32)
    for _ in range(520):
        y = int(rng.uniform(0, 1) ** 1.5 * (h - 2))
        x = centre + rng.normal(0, 10 + y * 0.9)
        length = rng.uniform(4, 16) * (0.5 + y / h)
        a[y, int(max(0, x - length / 2)):int(min(w, x + length / 2))] += rng.uniform(0.4, 1.0)
    a = blur_f(a, 0.7)
    rgb = np.empty((h, w, 3), np.float32)
    rgb[:] = np.array(colour, np.float32) / 255
    return _rgba(rgb, np.clip(a * 1.4, 0, 1) * 0.8)


def stars(w, h, seed):
    rng = np.random.default_rng(seed)
    c = Canvas(w, h, alpha=0.0)
    for _ in range(160):
        x, y = rng.uniform(0, w), rng.uniform(0, 1) ** 1.3 * h
        r = 1.0 if rng.uniform() < 0.85 else 1.8
        b = rng.uniform(0.4, 1.0) * max(0.2, 1 - y / h)
        c.add((240, 244, 255), radial(9, 9, 4 + x % 1, 4 + y % 1, r * 1.8, power=1.5) * b, int(x) - 4, int(y) - 4)
    return c.image()


def gulls():
    w, h = 140, 50
    s = 4
    img = Image.new("L", (w * s, h * s), 0)
    d = ImageDraw.Draw(img)
    for gx, gy, size in ((30, 20, 14), (80, 34, 11), (118, 14, 9)):
        tip = size * 0.35
        d.line([(gx - size) * s, (gy + tip * 0.6) * s, (gx - size * 0.5) * s, (gy - tip) * s, gx * s, gy * s,
                (gx + size * 0.5) * s, (gy - tip) * s, (gx + size) * s, (gy + tip * 0.6) * s], fill=255,
               width=int(2.4 * s), joint="curve")
    a = np.asarray(img.resize((w, h), Image.LANCZOS), np.float32) / 255
    rgb = np.empty((h, w, 3), np.float32)
    rgb[:] = np.array((40, 28, 52), np.float32) / 255
    return _rgba(rgb, a)


def picture(kind, w, h):
    """The picture of a kind named in data-src/movies/board_ui.toml; None for kinds painted elsewhere."""
    if kind == "harbour_dusk":
        return harbour_view(False)
    if kind == "harbour_night":
        return harbour_view(True)
    if kind == "harbour_storm":
        return harbour_storm()
    # The keeper's boat: sailing in at dusk (no lantern yet), at its mooring, greyed under the storm, by moonlight,
    # and with its lantern burning on the mast.
    if kind == "ship":
        return ship()
    if kind == "ship_moored":
        return ship("furled")
    if kind == "ship_storm":
        return ship("furled", tone="storm")
    if kind == "ship_moonlit":
        return ship(tone="night", window=True)
    if kind == "ship_night":
        return ship(lantern="lit", tone="night", window=True)
    if kind == "lightship":
        return lightship()
    if kind == "clouds":
        return cloud_band(1500, 220, 31, False)
    if kind == "storm_clouds":
        return cloud_band(1800, 400, 32, True)
    if kind in ("rain", "rain2"):
        return rain(w, h, 33 if kind == "rain" else 34)
    # The water right of the town, from the horizon down to the pier (placed at x 600).
    if kind in ("glitter", "glitter2"):
        return glitter(424, 160, 35 if kind == "glitter" else 36, (255, 200, 140), sea_sky.SUN[0] - 600)
    if kind in ("moon_glitter", "moon_glitter2"):
        return glitter(424, 160, 37 if kind == "moon_glitter" else 38, (210, 220, 250), sea_sky.MOON[0] - 600)
    if kind in ("stars", "stars2"):
        return stars(w, 300, 39 if kind == "stars" else 40)
    if kind == "gulls":
        return gulls()
    if kind == "town_lights":
        return town_lights()
    if kind.startswith("lamp") and kind[4:5].isdigit():
        return lamp_patch(kind.endswith("_night"), int(kind[4]) - 1)[0]
    return None
