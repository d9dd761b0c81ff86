"""The sea and the sky over the bay at dusk and at night: the sky with its sun or moon and
clouds, the far land with its lighthouse, the sea with its waves and glitter, a lamp's light on the water, and
the bay painted whole (sky, land and sea)."""
import math

import numpy as np

from ..kit.blur_noise import blur, blur_f, noise2d, smooth_noise
from ..kit.shapes import glow, polygon, radial, shapes, vgradient

W, H = 1024, 768
HZ = 440  # the horizon
SUN = (640, HZ + 6)

SKY = [(0, (14, 18, 52)), (150, (40, 34, 92)), (270, (108, 58, 112)), (350, (196, 96, 100)),
       (405, (242, 146, 96)), (HZ, (255, 196, 128))]
# The same bay at night: the moon high on the right, a last red glow low over the sea.
MOON = (846, 118)
NIGHT_SKY = [(0, (6, 8, 26)), (180, (14, 20, 56)), (320, (34, 38, 84)), (400, (70, 52, 96)), (HZ, (120, 70, 100))]


def night_sky(c, rng):
    c.rgb[:HZ] = vgradient(W, HZ, NIGHT_SKY)
    for _ in range(420):
        x, y = rng.uniform(0, W), rng.uniform(0, 1) ** 1.4 * 380
        b = rng.uniform(0.2, 1.0) * max(0.0, 1 - y / 400)
        r = 0.9 if rng.uniform() < 0.88 else 1.7
        m = radial(7, 7, 3 + (x % 1), 3 + (y % 1), r * 1.8, power=1.5)
        c.add((235, 240, 255), m * b, int(x) - 3, int(y) - 3)
    c.add((150, 60, 80), glow(W, H, SUN[0], HZ + 40, 560, 2.4) * 0.35)
    mx, my = MOON
    c.add((150, 170, 230), glow(W, H, mx, my, 260, 2.8) * 0.45)
    disc = shapes(W, H, lambda d, s: d.ellipse([(mx - 24) * s, (my - 24) * s, (mx + 24) * s, (my + 24) * s],
                                               fill=255)).full(W, H)
    c.over((236, 236, 220), disc)
    craters = radial(W, H, mx - 7, my - 5, 8, power=1) * 0.18 + radial(W, H, mx + 8, my + 8, 6, power=1) * 0.14
    c.multiply(0.75, np.clip(craters * disc * 4, 0, 1))
    moon_clouds(c, rng, ((700, 150, 360, 12), (200, 110, 300, 10), (520, 260, 420, 8), (900, 300, 240, 7)), HZ, mx,
                ((24, 26, 54), (150, 160, 200)), 500, 0.8)


def moon_clouds(c, rng, specs, bottom, mx, colours, reach, alpha):
    """Thin night clouds above y = bottom, (x, y, length, thickness) each: dark, their undersides silvered where
    they are within reach of the moon at x = mx."""
    dark, bright = (np.array(k, np.float32) / 255 for k in colours)
    for cx, cy, length, thick in specs:
        def draw(d, s, cx=cx, cy=cy, length=length, thick=thick):
            for _ in range(6):
                ox, oy = rng.uniform(-length * 0.45, length * 0.45), rng.uniform(-thick * 0.6, thick * 0.4)
                lw, th = rng.uniform(0.25, 0.55) * length, thick * rng.uniform(0.6, 1.3)
                d.ellipse([(cx + ox - lw / 2) * s, (cy + oy - th) * s, (cx + ox + lw / 2) * s, (cy + oy + th) * s],
                          fill=255)
        m = blur(shapes(W, bottom, draw, 2).full(W, bottom), 3 + thick * 0.3)
        near = np.clip(1 - np.abs(np.arange(W, dtype=np.float32)[None, :] - mx) / reach, 0, 1)
        lit = np.clip((cy + thick - np.arange(bottom, dtype=np.float32)[:, None]) / (2.2 * thick), 0, 1) * near
        col = dark * (1 - lit[..., None]) + bright * lit[..., None]
        c.over(col, m * alpha)


def sky(c, rng, night=False):
    if night:
        night_sky(c, rng)
        return
    c.rgb[:HZ] = vgradient(W, HZ, SKY)
    # Stars in the upper sky, fading toward the glow.
    for _ in range(160):
        x, y = rng.uniform(0, W), rng.uniform(0, 230) ** 1.0
        b = rng.uniform(0.25, 1.0) * max(0.0, 1 - y / 240)
        r = 0.9 if rng.uniform() < 0.9 else 1.6
        m = radial(7, 7, 3 + (x % 1), 3 + (y % 1), r * 1.8, power=1.5)
        c.add((255, 245, 230), m * b, int(x) - 3, int(y) - 3)
    # The low sun and its wide glow.
    c.add((255, 150, 80), glow(W, H, SUN[0], SUN[1], 520, 2.6) * 0.55)
    c.add((255, 200, 120), radial(W, H, SUN[0], SUN[1], 140, 90, 1.6) * 0.6)
    disc = shapes(W, H, lambda d, s: d.ellipse([(SUN[0] - 30) * s, (SUN[1] - 30) * s, (SUN[0] + 30) * s,
                                                (SUN[1] + 30) * s], fill=255))
    disc = disc.full(W, H)
    disc[HZ:] = 0
    c.over((255, 236, 190), disc)
    clouds(c, rng)


def clouds(c, rng):
    specs = [(120, 120, 260, 16), (420, 90, 300, 14), (820, 140, 280, 18), (300, 215, 380, 12),
             (700, 250, 420, 11), (90, 300, 240, 9), (930, 318, 200, 8), (520, 330, 300, 7), (250, 372, 260, 5)]
    for cx, cy, length, thick in specs:
        def draw(d, s, cx=cx, cy=cy, length=length, thick=thick):
            for _ in range(7):
                ox = rng.uniform(-length * 0.45, length * 0.45)
                oy = rng.uniform(-thick * 0.6, thick * 0.4)
                lw = rng.uniform(0.25, 0.55) * length
                th = thick * rng.uniform(0.6, 1.3)
                d.ellipse([(cx + ox - lw / 2) * s, (cy + oy - th) * s, (cx + ox + lw / 2) * s, (cy + oy + th) * s],
                          fill=255)
        m = blur(shapes(W, HZ, draw, 2).full(W, HZ), 3 + thick * 0.25)
        # Lit from below and from the sun's side.
        lit = np.clip((np.arange(HZ, dtype=np.float32)[:, None] - (cy - thick)) / (2.2 * thick), 0, 1)
        near = np.clip(1 - np.abs(np.arange(W, dtype=np.float32)[None, :] - SUN[0]) / 700, 0, 1)
        dark = np.array([62, 42, 92], np.float32) / 255 * (0.7 + 0.5 * cy / HZ)
        bright = np.array([255, 160, 120], np.float32) / 255
        t = (lit * (0.45 + 0.55 * near) * (0.35 + 0.65 * cy / HZ))[..., None]
        col = dark * (1 - t) + bright * t
        c.over(col, m * 0.85)


def ridge(x0, x1, base, amp, rng, scale=90.0):
    n = smooth_noise(x1 - x0 + 1, rng, 4, scale)
    pts = [(x0 + i, base - amp * (0.6 + 0.4 * n[i])) for i in range(0, x1 - x0 + 1, 4)]
    return pts


LIGHTHOUSE_X = 742  # the lighthouse on the far headland


def far_land(c, rng):
    # A hazy headland on the right with the lighthouse.
    pts = [(600, HZ + 1)]
    for x, y in ridge(600, W, HZ, 1, rng):
        t = (x - 600) / (W - 600)
        pts.append((x, HZ - (70 * math.sin(min(t * 1.6, 1) * math.pi / 2) + 8 * math.sin(x / 13.0) * t) -
                    6 * (1 - abs(2 * t - 1))))
    pts.append((W, HZ + 1))
    c.over((82, 52, 98), polygon(W, H, pts))
    rim = blur(polygon(W, H, pts).full(W, H), 1.2) - polygon(W, H, [(x, y + 2.5) for x, y in pts]).full(W, H)
    c.add((255, 150, 110), np.clip(rim, 0, 1) * 0.35)
    # Lighthouse.
    lx, ly = LIGHTHOUSE_X, HZ - 44
    tower = polygon(W, H, [(lx - 11, ly), (lx + 11, ly), (lx + 7, ly - 62), (lx - 7, ly - 62)])
    c.over((190, 160, 170), tower)
    for k in range(3):
        band = polygon(W, H, [(lx - 11 + k * 1.3, ly - 10 - k * 20), (lx + 11 - k * 1.3, ly - 10 - k * 20),
                              (lx + 10.5 - k * 1.3, ly - 19 - k * 20), (lx - 10.5 + k * 1.3, ly - 19 - k * 20)])
        c.over((150, 50, 60), band)
    c.multiply((0.62, 0.55, 0.72), polygon(W, H, [(lx - 11, ly), (lx - 1, ly), (lx - 1, ly - 62), (lx - 7, ly - 62)]))
    c.over((60, 40, 60), polygon(W, H, [(lx - 10, ly - 62), (lx + 10, ly - 62), (lx + 10, ly - 66),
                                        (lx - 10, ly - 66)]))
    c.over((255, 236, 170), polygon(W, H, [(lx - 6, ly - 66), (lx + 6, ly - 66), (lx + 6, ly - 76),
                                           (lx - 6, ly - 76)]))
    c.over((60, 40, 60), polygon(W, H, [(lx - 8, ly - 76), (lx + 8, ly - 76), (lx, ly - 88)]))
    c.add((255, 220, 150), glow(W, H, lx, ly - 71, 70, 2.5) * 0.9)
    beam = blur(polygon(W, H, [(lx, ly - 73), (lx + 300, ly - 130), (lx + 300, ly - 60)]).full(W, H), 6)
    beam *= np.clip(1 - np.abs(np.arange(W, dtype=np.float32)[None, :] - lx) / 330, 0, 1) ** 1.5
    c.add((255, 220, 160), beam * 0.22)
    # Behind the town on the left, far hills.
    pts = [(0, HZ + 1)] + [(x, y) for x, y in ridge(0, 620, HZ - 10, 150, rng, 120)]
    pts = [(x, y + (x / 620) ** 1.4 * 120) for x, y in pts] + [(620, HZ + 1)]
    c.over((70, 48, 92), polygon(W, H, pts))


def sea(c, rng, night=False):
    n = H - HZ
    y = np.arange(n, dtype=np.float32)
    # The sky mirrored, darkening toward the viewer.
    src = np.clip(HZ - 1 - (y * 0.55 + rng.uniform(-1.5, 1.5, n) * (y / n) * 6).astype(int), 0, HZ - 1)
    shift = (smooth_noise(n, rng, 3, 3.0) * (2 + y * 0.06) + rng.normal(0, 1, n) * (y / n) * 4).astype(int)
    idx = np.clip(np.arange(W)[None, :] + shift[:, None], 0, W - 1)
    mirror = c.rgb[src[:, None], idx]
    # The far lighthouse too small to mirror as a tower: the water beside it fills its place.
    x0, x1 = LIGHTHOUSE_X - 22, LIGHTHOUSE_X + 22
    t = np.linspace(0, 1, x1 - x0 + 1, dtype=np.float32)[None, :, None]
    mirror[:, x0:x1 + 1] = mirror[:, x0:x0 + 1] * (1 - t) + mirror[:, x1:x1 + 1] * t
    mirror = np.stack([blur_f(mirror[..., k], 1.2) for k in range(3)], axis=-1)
    deep = vgradient(W, n, [(0, (120, 80, 110)), (80, (52, 50, 92)), (n, (12, 20, 42))])
    t = np.clip(y / n, 0, 1)[:, None, None] ** 0.6
    col = mirror * (0.75 - 0.45 * t) + deep * (0.25 + 0.75 * t)
    # Waves: stretched noise in bands.
    ripples = noise2d(W // 8 + 1, n, rng, cell=6, octaves=2)
    ripples = np.repeat(ripples, 8, axis=1)[:, :W]
    band = 0.5 + 0.5 * np.sin(y[:, None] * (0.9 - 0.6 * y[:, None] / n) + ripples * 6)
    col *= (0.88 + 0.2 * band * (0.3 + 0.7 * (1 - t[..., 0])))[..., None]
    c.rgb[HZ:] = col
    c.a[HZ:] = 1
    # The sun's glitter path.
    glitter = np.zeros((n, W), np.float32)
    for _ in range(900):
        yy = int(rng.uniform(0, 1) ** 1.8 * (n - 10)) + 1
        spread = 18 + yy * 0.9
        xx = SUN[0] + rng.normal(0, spread * 0.45)
        length = rng.uniform(6, 22) * (0.5 + yy / n)
        x0, x1 = int(max(0, xx - length / 2)), int(min(W, xx + length / 2))
        glitter[yy, x0:x1] += rng.uniform(0.3, 1.0) * (1 - yy / n) ** 1.2
    glitter = blur_f(glitter, 0.7)
    if night:
        glitter = np.roll(glitter, MOON[0] - SUN[0], axis=1)
        c.add((200, 210, 250), np.clip(glitter, 0, 1) * 0.5, 0, HZ)
        return
    c.add((255, 190, 120), np.clip(glitter, 0, 1) * 0.9, 0, HZ)
    # The lighthouse's lamp on the water, from its own draws so the rest stays the same.
    reflect_light(c, LIGHTHOUSE_X, HZ, (255, 220, 150), 0.3, np.random.default_rng(742), width=4, length=60)
    c.add((255, 160, 100), radial(W, n, SUN[0], 0, 260, 60, 1.5) * 0.35, 0, HZ)
    # Horizon haze.
    c.add((255, 170, 130), radial(W, 24, SUN[0], 0, 900, 12, 1.0) * 0.25, 0, HZ - 4)


def reflect_light(c, x, y_water, colour, strength, rng, width=10, length=160):
    """A wavering column of light on the water below a lamp."""
    m = np.zeros((length, 4 * width + 1), np.float32)
    for i in range(length):
        off = math.sin(i * 0.35 + rng.uniform(0, 0.6)) * width * 0.5
        half = width * (0.3 + 0.7 * rng.uniform(0.3, 1.0)) * (0.5 + i / length)
        a = (1 - i / length) ** 1.6 * (0.5 + 0.5 * (i % 3 != 0))
        x0 = int(2 * width + off - half)
        m[i, max(0, x0):max(0, x0 + int(2 * half) + 1)] = a
    m = blur_f(m, 1.0)
    c.add(colour, np.clip(m, 0, 1) * strength, int(x - 2 * width), int(y_water))


def bay(night=False, land=True):
    import numpy as np
    from ..kit.canvas import Canvas
    c = Canvas(W, H)
    rng = np.random.default_rng(3)
    sky(c, rng, night)
    if land:
        far_land(c, rng)
    sea(c, rng, night)
    return c
