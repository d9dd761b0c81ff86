"""The main menu's layered picture (the harbour at dusk with its title, plaques, ropes and
parchment tags), the studio's logo and the title card."""
import math
import os

import numpy as np
from PIL import Image

from ..kit.blur_noise import blur, blur_f, dilate, noise2d
from ..kit.canvas import Canvas, cropped, from_image
from ..kit.save import LayeredPicture, save_jpg
from ..kit.shapes import glow, polygon, radial, radial_at, shapes, vgradient
from ..kit.text import fancy_text, font, text_mask
from ..materials import sea_sky
from ..things import harbour_town as harbour, ui


def lamp_glow(r, colour=(255, 200, 120)):
    c = Canvas(2 * r, 2 * r, alpha=0.0)
    c.over(colour, glow(2 * r, 2 * r, r, r, r, 2.0).full(2 * r, 2 * r))
    c.over((255, 244, 214), radial(2 * r, 2 * r, r, r, r * 0.12, power=0.8))
    return c


def main_menu(spec, out_root, rng):
    pic = LayeredPicture(out_root, spec["folder"])
    scene = harbour.paint(spec["scene"]["seed"])
    pic.add("_back", scene["back"], 0, 0, 0, opaque=True)
    front, fx, fy = cropped(scene["front"])
    pic.add("_back2", front, fx, fy, 20)
    # Lights that flicker now and then: the quay lamps and the lighthouse.
    for i, (x, y, _ground) in enumerate(scene["lamps"]):
        g = lamp_glow(44)
        pic.add(f"fx/lamp{i + 1}", g, x - 44, y - 44, 10)
    lh = lamp_glow(60, (255, 230, 160))
    pic.add("fx/lighthouse", lh, 742 - 60, sea_sky.HZ - 44 - 71 - 60, 10)
    for i, (x, y) in enumerate(scene["windows"][::9][:6]):
        pic.add(f"fx/window{i + 1}", lamp_glow(22, (255, 190, 100)), x - 22, y - 22, 10)
    t = spec["title"]
    title = ui.title_text(t["text"], t["size"])
    sub = fancy_text(t["subtitle"], font(ui.SERIF_BOLD, int(t["size"] * 0.36)), (255, 236, 200), (230, 190, 130),
                     outline=(40, 20, 10), outline_px=2, shadow=0.6, glow_col=(255, 160, 80), glow_radius=8)
    block = Canvas(max(title.w, sub.w + 60), title.h + sub.h - 40, alpha=0.0)
    block.paste(title, 0, 0)
    block.paste(sub, 60, title.h - 52)
    block, bx, by = cropped(block)
    pic.add("title", block, t["x"] + bx, t["y"] + by, 40)
    r = spec["ropes"]
    pic.add("ropes", ui.ropes(r["w"], r["h"], [r["left"], r["right"]]), r["x"], r["y"], 30)
    for b in spec["button"]:
        for state in ("in", "ac", "dn"):
            c, dx, dy = ui.plaque(b["w"], b["h"], b["label"], np.random.default_rng(len(b["name"])), state)
            pic.add(f"buttons/{b['name']}_{state}", c, b["x"] + dx, b["y"] + dy, 50)
    n = spec["name_tag"]
    # The paper tag is part of the picture, so the name drawn by the menu lies
    # on it; the button (buttons/here_*) is the hint line on the tag.
    # Aged dark paper: the name is written on it in pale yellow.
    tag = ui.parchment(n["w"], n["h"], np.random.default_rng(5), n["angle"], [])
    tag.multiply((0.36, 0.26, 0.2))
    pic.add("name_tag", tag, n["x"], n["y"], 45)
    for state in ("in", "ac", "dn"):
        # Bold and bright on the dark paper, so that it reads as the way to change players.
        tint = {"in": (244, 214, 156), "ac": (255, 238, 180), "dn": (200, 170, 120)}[state]
        line = Canvas(n["w"], n["h"], alpha=0.0)
        m, _ = text_mask(n["hint"], font(ui.SERIF_BOLD, 15), pad=2)
        line.over(tint, m, (n["w"] - m.shape[1]) // 2, n["h"] - 26)
        # A faint backing over the whole tag, so that all of it answers the
        # mouse, not only the letters.
        line.over(tint, np.clip(blur(dilate(line.a, 4), 3) * 4, 0, 1) * 0.03)
        whole = shapes(n["w"], n["h"], lambda d, s: d.rounded_rectangle(
            [2 * s, 2 * s, (n["w"] - 3) * s, (n["h"] - 3) * s], radius=6 * s, fill=255)).full(n["w"], n["h"])
        line.over(tint, whole * 0.03)
        if state == "ac":
            line.add((255, 200, 100), blur(dilate(line.a, 2), 4) * 0.5)
        turned = from_image(line.image().rotate(-n["angle"], resample=Image.BICUBIC, expand=True))
        # Turned bicubically, the faint backing rings to nothing beside the
        # letters' edges; turned smoothly, it fills those gaps again.
        backing = Canvas(n["w"], n["h"], alpha=0.0)
        backing.over(tint, whole * 0.03)
        held = from_image(backing.image().rotate(-n["angle"], resample=Image.BILINEAR, expand=True))
        turned.a = np.maximum(turned.a, held.a)
        hint, hx, hy = cropped(turned)
        dy = 2 if state == "dn" else 0
        pic.add(f"buttons/here_{state}", hint, n["x"] + hx, n["y"] + hy + dy, 50)
    # The name's centre: where the tag's upper half lies once turned.
    ang = math.radians(n["angle"])
    cx, cy = n["w"] / 2, n["h"] * 0.42
    w2, h2 = n["w"] / 2, n["h"] / 2
    ex = abs(n["w"] * math.cos(ang)) + abs(n["h"] * math.sin(ang))
    ey = abs(n["w"] * math.sin(ang)) + abs(n["h"] * math.cos(ang))
    rx = ex / 2 + (cx - w2) * math.cos(ang) - (cy - h2) * math.sin(ang)
    ry = ey / 2 + (cx - w2) * math.sin(ang) + (cy - h2) * math.cos(ang)
    pic.add("buttons/player_name", Canvas(2, 2, alpha=0.0), n["x"] + rx, n["y"] + ry, 60)
    pic.write()
    return scene


def _studio_hill(c, rng, cx, ground, gold):
    """The oak's hill: a rounded mound lit from above and behind, its grass bristling along the crest, its foot
    sinking into the dark."""
    w, h = c.w, c.h
    half = 270
    crest = [(cx - half + i * 4, ground + 40 - 46 * math.sin(i * 4 / (2 * half) * math.pi) ** 0.8)
             for i in range(2 * half // 4 + 1)]
    mound = polygon(w, h, crest + [(cx + half, ground + 110), (cx - half, ground + 110)]).full(w, h)
    yy = np.arange(h, dtype=np.float32)[:, None]
    xs = np.arange(w, dtype=np.float32)[None, :]
    # Its round: lit on top, darker down its flanks and to its sides, gone into the dark at its foot.
    side = np.clip(np.abs(xs - cx) / half, 0, 1)
    depth = np.clip((yy - (ground - 8)) / 70, 0, 1)
    tone = np.clip(1.05 - 0.55 * depth - 0.35 * side ** 2, 0.2, 1.1)
    foot = np.clip(1 - (yy - (ground + 44)) / 50, 0, 1) * np.clip(1 - (side - 0.8) / 0.2, 0, 1)
    grass = 0.9 + 0.14 * noise2d(w, h, rng, cell=5, octaves=2)
    c.over(np.clip(gold * (tone * grass)[..., None], 0, 1), mound * foot)
    # Tufts of grass along the crest, leaning a little in the wind.
    def tufts(d, s):
        for i in range(0, len(crest) - 1):
            x, y = crest[i]
            if abs(x - cx) > half - 20:
                continue
            for _ in range(2):
                bx = x + rng.uniform(-2, 2)
                ln = rng.uniform(4, 11) * (1 - abs(x - cx) / half * 0.6)
                lean = rng.uniform(-2, 4)
                d.polygon([((bx - 1.2) * s, (y + 3) * s), ((bx + 1.2) * s, (y + 3) * s),
                           ((bx + lean) * s, (y - ln) * s)], fill=255)
    blades = shapes(w, h, tufts, 3).full(w, h)
    c.over(gold * 0.95, blades)
    # The oak's roots gripping the crown of the hill.
    def roots(d, s):
        for dx, ex in ((-10, -48), (-6, -24), (8, 30), (12, 56)):
            d.line([((cx + dx) * s, (ground - 4) * s), ((cx + (dx + ex) / 2) * s, (ground + 2) * s),
                    ((cx + ex) * s, (ground + 10 + abs(ex) * 0.08) * s)], fill=255, width=int(4 * s),
                   joint="curve")
    root = shapes(w, h, roots, 3).full(w, h)
    c.over(gold * 0.82, root)
    # The glow behind the oak catching the crest.
    rim = np.clip(mound - np.roll(mound, -3, axis=0), 0, 1) * np.clip(1 - side, 0, 1) * (yy < ground + 40)
    c.add((255, 236, 180), blur(rim, 1.5) * 0.45)
    c.add((255, 190, 110), blur(mound * np.clip(1 - side * 1.4, 0, 1) * (yy < ground + 20), 18) * 0.08)


def studio_logo(spec, w=1024, h=768):
    rng = np.random.default_rng(11)
    c = Canvas(w, h)
    c.rgb[:] = vgradient(w, h, [(0, (10, 12, 20)), (h * 0.6, (24, 22, 34)), (h, (12, 10, 16))])
    c.add((255, 190, 110), radial(w, h, w / 2, h * 0.45, 420, 320, 2.0) * 0.18)
    # The hill and the oak.
    cx, ground = w / 2, h * 0.56
    gold = vgradient(w, h, [(h * 0.2, (255, 222, 140)), (h * 0.62, (196, 128, 44))])
    _studio_hill(c, rng, cx, ground, gold)
    trunk = polygon(w, h, [(cx - 14, ground + 2), (cx + 14, ground + 2), (cx + 9, ground - 90), (cx - 9, ground - 90)])
    c.over(gold, trunk)
    for side in (-1, 1):
        c.over(gold, polygon(w, h, [(cx, ground - 70), (cx + side * 70, ground - 132), (cx + side * 78, ground - 124),
                                    (cx + side * 6, ground - 54)]))
    def canopy(d, s):
        for k in range(26):
            a = k / 26 * math.pi * 2
            r = 100 + 16 * math.sin(k * 2.3)
            px, py = cx + math.cos(a) * r * 1.25, ground - 170 + math.sin(a) * r * 0.72
            rr = 40 + 10 * math.sin(k * 1.7)
            d.ellipse([(px - rr) * s, (py - rr) * s, (px + rr) * s, (py + rr) * s], fill=255)
        d.ellipse([(cx - 130) * s, (ground - 260) * s, (cx + 130) * s, (ground - 90) * s], fill=255)
    leaves = shapes(w, h, canopy, 2).full(w, h)
    c.over(gold, leaves)
    shade = leaves * np.clip((np.arange(h, dtype=np.float32)[:, None] - (ground - 260)) / 180, 0, 1)
    c.multiply(0.7, shade)
    for _ in range(40):
        px, py = cx + rng.normal(0, 80), ground - 170 + rng.normal(0, 45)
        c.over((120, 70, 20), radial_at(w, h, px, py, rng.uniform(3, 6), power=0.6))
    c.add((255, 210, 140), blur(leaves, 20) * 0.12)
    title = fancy_text(spec["title"], font(ui.SERIF_BOLD, 78), (255, 236, 170), (210, 140, 50), outline=(40, 20, 8),
                       outline_px=2, shadow=0.6, glow_col=(255, 170, 70), glow_radius=12)
    c.paste(title, (w - title.w) // 2, int(ground + 56))
    sub = fancy_text(spec["subtitle"], font(ui.SERIF, 28), (230, 220, 200), (180, 170, 150), outline_px=0,
                     shadow=0.5, pad=10)
    c.paste(sub, (w - sub.w) // 2, int(ground + 56 + title.h - 24))
    return c


def title_logo(spec, scene):
    """The title card: the harbour out of focus and dimmed, the title in its middle. The main menu that
    follows shows the same harbour sharp, with its plaques: the card is not taken for it."""
    c = harbour.composite(scene)
    w, h = c.w, c.h
    c.rgb = blur_f(c.rgb, 4.0)
    c.rgb *= (0.42 + 0.25 * radial(w, h, w / 2, h * 0.42, w * 0.7, h * 0.6, 1.5))[:, :, None]
    title = ui.title_text(spec["title"], 120, glow_col=(255, 160, 60))
    c.paste(title, (w - title.w) // 2, 200)
    sub = fancy_text(spec["subtitle"], font(ui.SERIF_BOLD, 42), (255, 240, 210), (236, 190, 120),
                     outline=(40, 20, 10), outline_px=2, shadow=0.6, glow_col=(255, 150, 70), glow_radius=10)
    c.paste(sub, (w - sub.w) // 2, 200 + title.h - 50)
    return c


def logos(spec, out_root, scene):
    names = []
    for logo in spec["logo"]:
        path = os.path.join(out_root, logo["file"])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        c = studio_logo(logo) if logo["painter"] == "studio" else title_logo(logo, scene)
        save_jpg(c.image_rgb(), path, quality=92)
        names.append(logo["file"].replace("/", "\\"))
    with open(os.path.join(out_root, "logo", "logo.ini"), "wb") as f:
        f.write(("[Game]\r\nLogoList=" + ",".join(names) + "\r\n").encode("ascii"))
