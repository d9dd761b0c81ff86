#!/usr/bin/env python3
"""Writes the demo game's data tree from the readable sources in data-src/.

    gen_data.py --src data-src --out build/<kind>/data [--stamp FILE] [--jobs N]
                [--reuse-from BUILD]

The same sources give the same bytes. The tree is written beside the output
folder and then put in its place, so a failed run leaves the old tree. The
stamp names the sources' digest; with --reuse-from, the data of another build
tree (BUILD/data, stamped BUILD/data.stamp) made from the same sources is
copied instead of being made again.
Needs Python 3.11, Pillow and numpy (python3-pil, python3-numpy), oggenc
(vorbis-tools) and the DejaVu fonts (fonts-dejavu-core).
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import sys
import tomllib

import numpy as np
import PIL

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gendata.hog import levels as hog  # noqa: E402
from gendata.kit.save import save_jpg, save_png  # noqa: E402
from gendata.movies import pictures  # noqa: E402
from gendata.particles import own_particles  # noqa: E402
from gendata.puzzles import study, workshop  # noqa: E402
from gendata.puzzles.common import check_text  # noqa: E402
from gendata.scenes import quest_scenes  # noqa: E402
from gendata.screens import board_ui, closeup_trash, fonts, gui, images as screens, interface, inventory  # noqa: E402
from gendata.screens import main_menu, menus  # noqa: E402
from gendata.sound import audio, music as music_maker  # noqa: E402


def load_toml(src, name):
    with open(os.path.join(src, name), "rb") as f:
        return tomllib.load(f)


def crlf(text):
    return text.replace("\r\n", "\n").replace("\r", "\n").replace("\n", "\r\n")


def write_bytes(out, rel, data):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def settings(src, out):
    with open(os.path.join(src, "settings", "game.ini"), encoding="utf-8") as f:
        write_bytes(out, "res/game.ini", crlf(f.read()).encode("cp1252"))
    with open(os.path.join(src, "settings", "common.ini"), encoding="utf-8") as f:
        write_bytes(out, "data/common.ini", crlf(f.read()).encode("cp1252"))
    with open(os.path.join(src, "texts", "lang.ini"), encoding="utf-8") as f:
        texts = f.read()
    for number, line in enumerate(texts.splitlines(), 1):
        if not line.startswith(";"):
            check_text(f"texts/lang.ini line {number}", line.partition("=")[2])
    write_bytes(out, "res/lang.ini", b"\xff\xfe" + crlf(texts).encode("utf-16-le"))


def make_fonts(src, out):
    spec = load_toml(src, "fonts.toml")
    entries = []
    os.makedirs(os.path.join(out, "data", "fonts"), exist_ok=True)
    for f in spec["font"]:
        if "system" in f:
            attrs = f'path="!sys:{f["system"]}" size="{f["size"]}"' + (' bold="1"' if f.get("bold") else "")
        else:
            fonts.make(f["face"], f["size"], os.path.join(out, "data", "fonts", f["file"]),
                       f["face"].rsplit(".", 1)[0].replace("-", " "), "Bold" in f["face"])
            attrs = f'path="data\\fonts\\{f["file"]}.fnt"'
        entries.append((f.get("group", "Common"), f'    <Font id="{f["id"]}" {attrs}/>'))
    return entries


def _save_alpha(img, path):
    img.getchannel("A").save(path, "PNG", optimize=False, compress_level=9)


def make_image(out, entry):
    """One image of the manifest. With "alphaimage" the picture's colour and
    its alpha are two files (the colour a JPEG when its path says so); with
    "alphagrid" the alpha of its first cel, which every cel shares."""
    canvas = screens.image(entry["painter"])
    path = os.path.join(out, entry["path"])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img = canvas.image()
    alpha_file = entry.get("alphaimage") or entry.get("alphagrid")
    if alpha_file:
        if entry["path"].endswith(".jpg"):
            save_jpg(img, path, quality=92)
        else:
            save_png(img.convert("RGB"), path)
        if "alphagrid" in entry:
            img = img.crop((0, 0, img.width // entry.get("cols", 1), img.height // entry.get("rows", 1)))
        _save_alpha(img, os.path.join(out, alpha_file))
    else:
        save_png(img, path)
    keys = ("rows", "cols", "alphaimage", "alphagrid", "anim", "framedelay")
    extra = "".join(f' {k}="{str(entry[k]).replace("/", chr(92))}"' for k in keys if k in entry)
    return (entry.get("group", "Common"),
            f'    <Image id="{entry["id"]}" path="{entry["path"].replace("/", chr(92))}"{extra}/>')


def sound_resources(src):
    """The manifest's sounds (resources.toml), each a synthesised effect; the
    path has no extension (the sound manager tries .wav, .ogg, ...)."""
    entries = []
    for sound in load_toml(src, "resources.toml").get("sound", []):
        attrs = "".join(f' {k}="{sound[k]}"' for k in ("volume", "pan") if k in sound)
        entries.append((sound.get("group", "Game"),
                        f'    <Sound id="{sound["id"]}" path="data\\sound\\{sound["effect"]}"{attrs}/>'))
    return entries


def make_screens(src, out):
    menu = load_toml(src, "screens/main_menu.toml")
    scene = main_menu.main_menu(menu, out, np.random.default_rng(2))
    main_menu.logos(load_toml(src, "screens/logo.toml"), out, scene)


GUI_LAYOUTS = ("loading", "ramka", "ramka_tutorial", "notebook", "ingamemenu", "options")


def make_gui(src, out, name):
    getattr(gui, name)(load_toml(src, f"screens/{name}.toml"), out)


def make_hog(src, out, level):
    """One hidden-object level, or (level -1) the layouts of the board."""
    spec = load_toml(src, "hog/levels.toml")
    if level >= 0:
        hog.make_level(out, spec["level"][level], 300 + level)
    else:
        gui.hog_interface(spec["interface"], out)
        gui.tutorial_hog(spec["tutorial"], out)


def make_interface(src, out):
    interface.interface(load_toml(src, "screens/interface.toml"), out)


def make_effect(out, name, kind, seed, ogg, tmp):
    rng = np.random.default_rng(seed)
    samples = audio.effect(kind, rng)
    if not ogg:
        audio.write_wav(os.path.join(out, "data", "sound", name + ".wav"), samples)
        return
    wav = os.path.join(tmp, name + ".wav")
    audio.write_wav(wav, samples)
    audio.encode_ogg(wav, os.path.join(out, "data", "sound", name + ".ogg"), seed, quality=4)
    os.remove(wav)


def make_track(out, track, tmp):
    samples = music_maker.render_track(track)
    wav = os.path.join(tmp, track["file"] + ".wav")
    audio.write_wav(wav, samples)
    audio.encode_ogg(wav, os.path.join(out, "data", "music", track["file"]), track["serial"])
    os.remove(wav)


def sound_tables(src, out):
    sounds = load_toml(src, "sounds.toml")
    music = load_toml(src, "music.toml")
    lines = ["[sounds]"]
    for name, files in sounds["sounds"].items():
        lines.append(f"{name}={','.join(files)}")
    lines += ["", "[Music]", "MusicList=" + ",".join(t["file"] for t in music["track"])]
    for name, items in music["playlists"].items():
        lines.append(f"{name}={','.join(items)}")
    write_bytes(out, "res/sounds.ini", ("\r\n".join(lines) + "\r\n").encode("ascii"))
    for set_name, entries in sounds.get("ambient", {}).items():
        text = []
        for sound, keys in entries.items():
            text.append(f"[{sound}]")
            text += [f"{k}={v}" for k, v in keys.items()]
        write_bytes(out, f"data/ambient/{set_name}.ini", ("\r\n".join(text) + "\r\n").encode("ascii"))
    return sounds, music


def particles(src, out):
    folder = os.path.join(src, "particles")
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        source = os.path.join(folder, name)
        if not os.path.isfile(source) or name.startswith("."):
            continue
        if name == "own.toml":
            # The own-kind effects: one parameter block each, to data\particles\.
            own_particles.make(load_toml(folder, name), write_bytes, out)
            continue
        # Library emitter files go to res\, other files to data\particles\.
        target = os.path.join(out, "res" if name.lower().endswith(".ptc") else "data/particles", name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)


def manifest(out, entries):
    """entries: (group, element line) pairs; the groups "Common" and "Game" in that order."""
    text = ['<?xml version="1.0" encoding="utf-8"?>', "<ResourceManifest>"]
    for group in ("Common", "Game"):
        text.append(f'  <Resources id="{group}">')
        text += [line for g, line in entries if g == group]
        text.append("  </Resources>")
    text.append("</ResourceManifest>")
    write_bytes(out, "data/properties/resources.xml", ("\r\n".join(text) + "\r\n").encode("utf-8"))


def generate(src, out, jobs):
    os.makedirs(out)
    tmp = out + ".work"
    os.makedirs(tmp, exist_ok=True)
    os.makedirs(os.path.join(out, "data", "sound"))
    os.makedirs(os.path.join(out, "data", "music"))
    images = load_toml(src, "images.toml")["image"]
    sounds, music = sound_tables(src, out)
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        work = [pool.submit(make_track, out, t, tmp) for t in music["track"]]
        work.append(pool.submit(make_screens, src, out))
        work += [pool.submit(make_gui, src, out, name) for name in GUI_LAYOUTS]
        movie_spec = load_toml(src, "movies/board_ui.toml")["movies"]
        work += [pool.submit(pictures.make_movie_pictures, movie_spec, out, group)
                 for group in pictures.movie_picture_groups(movie_spec)]
        levels = len(load_toml(src, "hog/levels.toml")["level"])
        work += [pool.submit(make_hog, src, out, level) for level in range(-1, levels)]
        work.append(pool.submit(make_interface, src, out))
        work.append(pool.submit(menus.generate, out))
        work.append(pool.submit(closeup_trash.closeup_trash, load_toml(src, "screens/closeup_trash.toml"), out))
        work.append(pool.submit(quest_scenes.make_scenes, src, out))
        work.append(pool.submit(study.make_minigames, src, out))
        work.append(pool.submit(workshop.make_minigames2, src, out))
        fonts_job = pool.submit(make_fonts, src, out)
        image_jobs = [pool.submit(make_image, out, e) for e in images]
        for i, (name, kind) in enumerate(sounds["effect"].items()):
            work.append(pool.submit(make_effect, out, name, kind, 1000 + i, name in sounds["ogg"], tmp))
        settings(src, out)
        particles(src, out)
        for w in work:
            w.result()
        inventory.inventory(load_toml(src, "screens/inventory.toml"), out)
        study.finish(out)
        workshop.finish(out)
        board_ui.generate(load_toml(src, "movies/board_ui.toml"), src, out)
        manifest(out, fonts_job.result() + [j.result() for j in image_jobs] + sound_resources(src))
    shutil.rmtree(tmp)


def digest(src):
    """What the data is made from: the sources, the generator and the
    libraries it draws with."""
    h = hashlib.sha256(f"{sys.version} {PIL.__version__} {np.__version__}\n".encode())
    here = os.path.dirname(os.path.abspath(__file__))
    files = [("gen_data.py", os.path.join(here, "gen_data.py"))]
    for label, top, suffix in (("src", src, ""), ("gendata", os.path.join(here, "gendata"), ".py")):
        for folder, dirs, names in os.walk(top):
            dirs.sort()
            files += [(os.path.join(label, os.path.relpath(folder, top), n), os.path.join(folder, n))
                      for n in sorted(names) if n.endswith(suffix)]
    for name, path in files:
        with open(path, "rb") as f:
            h.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def stamp_line(sources):
    return f"generated {sources}\n"


def made_from(build, sources):
    """Whether the data of another build tree is made from these sources."""
    try:
        with open(os.path.join(build, "data.stamp")) as f:
            return f.read() == stamp_line(sources) and os.path.isdir(os.path.join(build, "data"))
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--reuse-from")
    args = parser.parse_args()
    src = os.path.abspath(args.src)
    out = os.path.abspath(args.out)
    sources = digest(src)
    staging = out + ".new"
    for stale in (staging, staging + ".work"):
        shutil.rmtree(stale, ignore_errors=True)
    if args.reuse_from and made_from(args.reuse_from, sources):
        shutil.copytree(os.path.join(args.reuse_from, "data"), staging)
        print(f"gen_data: the data of {args.reuse_from} is made from the same sources: copied")
    else:
        generate(src, staging, args.jobs)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(staging, out)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(stamp_line(sources))


if __name__ == "__main__":
    main()
