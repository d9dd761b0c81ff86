"""The canvas every painter paints on: float RGB with alpha (Canvas), masks placed in a larger
picture (M), pictures cut to what they show, the light one picture adds to another, and PIL drawings made
large and brought down (supersampled)."""
import numpy as np
from PIL import Image


class M:
    """A mask placed at (x, y) in a larger picture."""

    def __init__(self, arr, x=0, y=0):
        self.arr, self.x, self.y = arr, int(x), int(y)

    def __mul__(self, k):
        if isinstance(k, M):
            return M(self.arr * k.window(self.x, self.y, self.arr.shape[1], self.arr.shape[0]), self.x, self.y)
        return M(self.arr * k, self.x, self.y)

    __rmul__ = __mul__

    def window(self, x, y, w, h):
        """This mask's values over the rectangle (zero outside it)."""
        out = np.zeros((h, w), np.float32)
        mh, mw = self.arr.shape
        x0, y0 = max(x, self.x), max(y, self.y)
        x1, y1 = min(x + w, self.x + mw), min(y + h, self.y + mh)
        if x1 > x0 and y1 > y0:
            out[y0 - y:y1 - y, x0 - x:x1 - x] = self.arr[y0 - self.y:y1 - self.y, x0 - self.x:x1 - self.x]
        return out

    def full(self, w, h):
        return self.window(0, 0, w, h)


class Canvas:
    """An RGBA picture as float arrays: rgb in 0..1 (straight), alpha 0..1."""

    def __init__(self, w, h, rgb=(0, 0, 0), alpha=1.0):
        self.w, self.h = w, h
        self.rgb = np.empty((h, w, 3), np.float32)
        self.rgb[:] = np.array(rgb, np.float32) / 255.0
        self.a = np.full((h, w), alpha, np.float32)

    def _cut(self, mask, x, y):
        """The part of a mask placed at (x, y) that lies on the canvas: its corners and its coverage, or None."""
        mh, mw = mask.shape
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + mw, self.w), min(y + mh, self.h)
        if x1 <= x0 or y1 <= y0:
            return None
        return x0, y0, x1, y1, mask[y0 - y:y1 - y, x0 - x:x1 - x][..., None]

    def over(self, rgb, mask, x=0, y=0):
        """Paints colour rgb (0..255 tuple or HxWx3 array in 0..1) with coverage mask at (x, y)."""
        if isinstance(mask, M):
            mask, x, y = mask.arr, mask.x, mask.y
            if not isinstance(rgb, tuple) and rgb.shape[:2] == (self.h, self.w):
                rgb = rgb[y:y + mask.shape[0], x:x + mask.shape[1]]
        cut = self._cut(mask, x, y)
        if cut is None:
            return
        x0, y0, x1, y1, m = cut
        if isinstance(rgb, tuple):
            col = np.array(rgb, np.float32) / 255.0
        else:
            col = rgb[y0 - y:y1 - y, x0 - x:x1 - x]
        dst = self.rgb[y0:y1, x0:x1]
        da = self.a[y0:y1, x0:x1][..., None]
        out_a = m + da * (1 - m)
        safe = np.where(out_a > 1e-6, out_a, 1)
        self.rgb[y0:y1, x0:x1] = (col * m + dst * da * (1 - m)) / safe
        self.a[y0:y1, x0:x1] = out_a[..., 0]

    def add(self, rgb, mask, x=0, y=0):
        """Adds light: colour times mask, on opaque or transparent canvases alike."""
        if isinstance(mask, M):
            if not isinstance(rgb, tuple):
                return self.add(rgb, mask.full(self.w, self.h))
            mask, x, y = mask.arr, mask.x, mask.y
        cut = self._cut(mask, x, y)
        if cut is None:
            return
        x0, y0, x1, y1, m = cut
        col = np.array(rgb, np.float32) / 255.0 if isinstance(rgb, tuple) else rgb[y0 - y:y1 - y, x0 - x:x1 - x]
        da = self.a[y0:y1, x0:x1][..., None]
        premul = self.rgb[y0:y1, x0:x1] * da + col * m
        out_a = np.clip(da + m * np.max(col, axis=-1, keepdims=True), 0, 1)
        safe = np.where(out_a > 1e-6, out_a, 1)
        self.rgb[y0:y1, x0:x1] = np.clip(premul / safe, 0, 1)
        self.a[y0:y1, x0:x1] = out_a[..., 0]

    def multiply(self, factor, mask=None):
        if isinstance(mask, M):
            mask = mask.full(self.w, self.h)
        f = np.array(factor, np.float32) if not np.isscalar(factor) else np.float32(factor)
        if mask is None:
            self.rgb *= f
        else:
            self.rgb *= 1 - mask[..., None] * (1 - f)

    def paste(self, other, x, y):
        self.over(other.rgb, other.a, x, y)

    def image(self):
        rgba = np.dstack([np.clip(self.rgb, 0, 1), np.clip(self.a, 0, 1)[..., None]])
        return Image.fromarray((rgba * 255 + 0.5).astype(np.uint8), "RGBA")

    def image_rgb(self):
        return Image.fromarray((np.clip(self.rgb, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB")

    def crop(self, x, y, w, h):
        c = Canvas(w, h)
        c.rgb = self.rgb[y:y + h, x:x + w].copy()
        c.a = self.a[y:y + h, x:x + w].copy()
        return c


def from_image(img):
    img = img.convert("RGBA")
    arr = np.asarray(img, np.float32) / 255.0
    c = Canvas(img.width, img.height)
    c.rgb = arr[..., :3].copy()
    c.a = arr[..., 3].copy()
    return c


# --- masks -------------------------------------------------------------

def mask_from(img):
    return np.asarray(img, np.float32) / 255.0


def new_mask(w, h):
    return Image.new("L", (w, h), 0)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def cropped(c):
    """The canvas cut to what it shows: (canvas, x, y)."""
    ys, xs = np.nonzero(c.a > 1 / 255)
    if len(xs) == 0:
        return c.crop(0, 0, 1, 1), 0, 0
    x0, y0, x1, y1 = xs.min(), ys.min(), xs.max() + 1, ys.max() + 1
    return c.crop(x0, y0, x1 - x0, y1 - y0), int(x0), int(y0)


def light_layer(lit, dark):
    """What lit adds to dark, as one picture drawn over dark: (canvas, x, y).
    Each pixel mixes toward a colour no brighter than white by the least
    alpha that gives the lit picture back."""
    diff = np.clip(lit.rgb - dark.rgb, 0, 1)
    room = np.maximum(1 - dark.rgb, 1e-3)
    a = np.clip((diff / room).max(axis=2), 0, 1)
    a[a < 2 / 255] = 0
    safe = np.where(a > 0, a, 1)[..., None]
    col = np.clip(dark.rgb + diff / safe, 0, 1)
    c = Canvas(lit.w, lit.h, alpha=0.0)
    c.rgb = col.astype(np.float32)
    c.a = a.astype(np.float32)
    return cropped(c)


SS = 4  # supersampling of the drawn shapes


def supersampled(w, h):
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def downsampled(img):
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)
