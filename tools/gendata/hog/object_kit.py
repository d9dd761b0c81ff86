"""How the things of the hidden-object levels are drawn: a thing (Obj) is built of parts (a
silhouette, a material, a colour) in a box of 100 x 100 units, every part shaded as a raised shape lit from the
upper left, metals and glass with a sharp highlight; the materials and their colours."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SS = 3  # supersampling
LIGHT = np.array([-0.55, -0.75, 0.9], np.float32)
LIGHT /= np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0, 0, 1], np.float32)
HALF /= np.linalg.norm(HALF)

# material: (relief, ambient, diffuse, specular, shininess)
MATERIALS = {
    "round": (0.5, 0.42, 0.75, 0.22, 10),
    "soft": (0.35, 0.5, 0.6, 0.06, 6),
    "flat": (0.12, 0.62, 0.45, 0.05, 6),
    "metal": (0.45, 0.3, 0.85, 0.75, 24),
    "glass": (0.5, 0.45, 0.5, 0.9, 40),
    "wood": (0.18, 0.5, 0.6, 0.08, 8),
}


def _rgb(c):
    return np.array(c[:3], np.float32) / 255


class Obj:
    """A thing being painted: parts over a clear canvas of w x h pixels (drawn SS times larger)."""

    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.W, self.H = w * SS, h * SS
        self.c = colour
        self.rgb = np.zeros((self.H, self.W, 3), np.float32)
        self.a = np.zeros((self.H, self.W), np.float32)

    # -- silhouettes, in units of 0..100 across and down ------------------------------------------------
    def _pt(self, x, y):
        return x * self.W / 100, y * self.H / 100

    def _mask(self, fn):
        img = Image.new("L", (self.W, self.H), 0)
        fn(ImageDraw.Draw(img))
        return np.asarray(img, np.float32) / 255

    def ellipse(self, x0, y0, x1, y1):
        return self._mask(lambda d: d.ellipse([*self._pt(x0, y0), *self._pt(x1, y1)], fill=255))

    def rect(self, x0, y0, x1, y1, r=0):
        r = r * self.W / 100
        return self._mask(lambda d: d.rounded_rectangle([*self._pt(x0, y0), *self._pt(x1, y1)], radius=r, fill=255))

    def poly(self, pts):
        return self._mask(lambda d: d.polygon([self._pt(x, y) for x, y in pts], fill=255))

    def line(self, pts, width):
        wpx = max(1, int(width * self.W / 100))
        return self._mask(lambda d: d.line([self._pt(x, y) for x, y in pts], fill=255, width=wpx, joint="curve"))

    def ring(self, x0, y0, x1, y1, width):
        wpx = max(1, int(width * self.W / 100))
        return self._mask(lambda d: d.ellipse([*self._pt(x0, y0), *self._pt(x1, y1)], outline=255, width=wpx))

    def arc(self, x0, y0, x1, y1, a0, a1, width):
        wpx = max(1, int(width * self.W / 100))
        return self._mask(lambda d: d.arc([*self._pt(x0, y0), *self._pt(x1, y1)], a0, a1, fill=255, width=wpx))

    def pie(self, x0, y0, x1, y1, a0, a1):
        return self._mask(lambda d: d.pieslice([*self._pt(x0, y0), *self._pt(x1, y1)], a0, a1, fill=255))

    def curve(self, pts, width, steps=24):
        """A smooth line through the points (Catmull-Rom)."""
        out = []
        p = [pts[0]] + list(pts) + [pts[-1]]
        for i in range(1, len(p) - 2):
            for k in range(steps):
                t = k / steps
                out.append(tuple(0.5 * ((2 * p[i][j]) + (-p[i - 1][j] + p[i + 1][j]) * t +
                                        (2 * p[i - 1][j] - 5 * p[i][j] + 4 * p[i + 1][j] - p[i + 2][j]) * t * t +
                                        (-p[i - 1][j] + 3 * p[i][j] - 3 * p[i + 1][j] + p[i + 2][j]) * t ** 3)
                                 for j in range(2)))
        out.append(pts[-1])
        return self.line(out, width)

    # -- paint ----------------------------------------------------------------------------------------------
    def fill(self, mask, colour=None, mat="round", alpha=1.0, relief=None):
        """The part shaded as a raised shape of the material and laid over what is there."""
        colour = self.c if colour is None else colour
        rel, amb, dif, spec, shine = MATERIALS[mat]
        if relief is not None:
            rel = relief
        area = float(mask.sum())
        if area <= 0:
            return mask
        r = max(1.0, math.sqrt(area) * 0.16 * rel + 1.0)
        img = Image.fromarray((mask * 255).astype(np.uint8), "L").filter(ImageFilter.GaussianBlur(r))
        height = np.asarray(img, np.float32) / 255 * mask
        gy, gx = np.gradient(height)
        k = 2.2 * r * (rel + 0.15)
        n = np.dstack([-gx * k, -gy * k, np.ones_like(gx)])
        n /= np.linalg.norm(n, axis=-1, keepdims=True)
        d = np.clip(n @ LIGHT, 0, 1)
        s = np.clip(n @ HALF, 0, 1) ** shine * spec
        col = _rgb(colour)[None, None, :] * (amb + dif * d)[..., None] + s[..., None]
        if mat == "metal":
            # A dull band of reflected surroundings across the middle.
            band = 0.85 + 0.25 * np.sin((np.arange(self.H, dtype=np.float32)[:, None] / self.H) * 6.0)
            col *= band[..., None]
        self._over(np.clip(col, 0, 1), mask * alpha)
        return mask

    def flat(self, mask, colour, alpha=1.0):
        """An unshaded detail (a mark, a seam, an eye)."""
        self._over(np.broadcast_to(_rgb(colour), (self.H, self.W, 3)), mask * alpha)
        return mask

    def shade(self, mask, f):
        """Darkens (f < 1) or lightens what lies under the mask."""
        m = mask[..., None]
        self.rgb = self.rgb * (1 - m) + np.clip(self.rgb * f, 0, 1) * m

    def _over(self, col, m):
        mm = m[..., None]
        out_a = m + self.a * (1 - m)
        safe = np.where(out_a > 1e-6, out_a, 1)[..., None]
        self.rgb = (col * mm + self.rgb * self.a[..., None] * (1 - mm)) / safe
        self.a = out_a

    def image(self):
        arr = np.dstack([np.clip(self.rgb, 0, 1), np.clip(self.a, 0, 1)[..., None]])
        big = Image.fromarray((arr * 255 + 0.5).astype(np.uint8), "RGBA")
        return big.resize((self.w, self.h), Image.LANCZOS)


def tone(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3])


BRASS = (196, 152, 66)
IRON = (118, 120, 126)
STEEL = (170, 176, 186)
WOOD = (132, 86, 50)
DARKWOOD = (88, 56, 34)
PAPER = (232, 220, 188)
GOLD = (222, 180, 70)
SILVER = (196, 198, 206)
