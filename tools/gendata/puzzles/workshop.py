"""The second mini-game demo scene "workshop": data\\scenes\\workshop.xml
(from data-src/minigames/workshop.xml) and its layered picture
data\\scenes\\workshop\\, with a close-up for each of the jigsaw, the burner,
the spy glass, the chain and the mummy. Also adds their sounds to
res\\sounds.ini, the miss message to res\\lang.ini and the scene to the
harbour's cluster in res\\game.ini when those lack them.

The places follow the puzzles' rules: the jigsaw's pieces lie in their
solved places in the tray and "puzzle/redy" is the table beside it (the
game strews them there), the burner's stages share one place, the chain's
anchors in the scene XML sit where the chain leaves the winch's drum and on
the first post's cap.
"""
import numpy as np

from . import mummy_closeup, workshop_closeups
from ..kit.blur_noise import grip
from ..kit.canvas import Canvas
from ..kit.shapes import radial
from ..things import icons, workshop as workshop_things, workshop_room
from ..things.burner import burner_part, burner_stage
from ..things.closeup import BACK_H, BACK_W, BACK_X, BACK_Y, closeup_back
from ..things.props import oilcan_icon
from ..things.workshop import JIG_TILE, jigsaw_picture
from .common import add_objects, add_sounds, add_texts, add_to_cluster, exit_sign, object_picture, write_scene

SCENE = "workshop"

# Jigsaw: a 3 x 2 grid of pieces, the finished picture's place in the tray
# (its top left corner on the screen); its close-up is larger than the
# others, with room on the table below the tray for the pieces ("redy" is
# that room: the game strews them over it, inset by 20) and for the box's
# lid with the picture at the top right.
JIG_X, JIG_Y, JIG_PAD = 200, 156, 23

JIG_BACK = (172, 128, 680, 480)
JIG_LID = (596, 150, 232, 160)
JIG_SCATTER = (172, 296, 680, 312)
# Burner: the stage pictures' place and the loose parts' places.
STAGE_X, STAGE_Y, STAGE_W, STAGE_H = 412, 180, 200, 200
PART_PLACES = [(278, 458), (452, 458), (626, 458)]
PART_W, PART_H = 120, 90
# The torch's middle, on the bench left of the burner (workshop.xml's fly_from_pos).
TORCH_AT = (234, 482)

SOUNDS = {"take_pic": "pick", "right_pic": "chime", "take_item": "pick", "right_item": "chime",
          "wrong_item": "thud"}
TEXTS = {
    "MsgBubble": {
        "MummyMiss": "Missed! The mummy is quicker than it looks.",
        "MummyWakes": "The mummy stirs in its rags, waking. Take the burning torch from your bag and strike: your aim sways, so click when the sight lies over the mummy.",
        "MummyNoFire": "The mummy stirs in its rags. I will not reach in with bare hands: fire would "
                       "keep it back.",
        "MummyTorchThere": "The mummy stirs in its rags. The torch burning on the bench would keep it back: "
                           "I should take it first.",
        "TorchLit": "The burner roars, the lamps glow, and the old torch lying beside it on the bench catches its "
                    "flame.",
        "WinchChain": "Click the hook to take the winch's chain, then lead it round one post, then the other.",
        "TombSealed": "A sarcophagus, its crate marked \"Alexandria, to the museum\": the keeper saved it from the wreck "
                      "on the Gull Rock. The lid is too heavy to lift, but the winch's chain might do it.",
        "TombLifted": "The chain takes the weight, and the lid of the sarcophagus swings up on it. Inside, the mummy "
                      "stirs in its rags.",
        "ChainSlips": "The chain slips back to the winch. Lead it round the near post first, then the far one.",
        "JigsawDone": "The picture is whole again: the keeper's boat, a lantern burning on its mast. I copied it into "
                      "my journal.",
        "TelescopeLook": "The keeper's telescope points out to sea. Move the lens along the horizon and look for a "
                         "while: it closes by itself once you have seen what it shows.",
        "TelescopeDone": "Far out on the horizon lies the old light-ship, and a small lamp burns on it: the keeper is "
                         "out there. I noted it in my journal.",
        "TelescopeAgain": "The telescope still points at the old light-ship and its small lamp, far out at sea.",
        "CompassFound": "The mummy crumbles to dust and rags. In its hands: the keeper's compass, hidden where no thief "
                        "would dare to look!",
    },
    "Hint": {
        "workshop.main/sarcophagus": "The lid is too heavy. The winch could lift it.",
        "workshop.main/sarcophagus_lifted": "The lid hangs on the winch's chain, and the mummy stirs in its rags"
                                            " inside. A burning torch would keep it back.",
        "workshop.chain/post1": "A post to lead the chain round. Take the chain from its hook first.",
        "workshop.chain/post2": "The second post. The chain goes round the first post before this one.",
        "workshop.chain/post1_tied": "The chain is round the first post. Now the second.",
        "workshop.chain/post2_tied": "The chain is fast round both posts.",
        "workshop.mummy/bandage": "A loose end of the mummy's bandages.",
        "workshop.mummy/mummy_down": "Dust and rags: the mummy will not rise again.",
        "workshop.mummy/mummy_sleep": "Take the burning torch up from your bag before the mummy wakes.",
    },
    "PoolItems": {
        "workshop:torch_pool": "A burning torch",
        "workshop:compass_pool": "The keeper's compass",
    },
    "Tutor": {
        "spy_glass": "Move the lens over the picture and look closely until you have seen everything.",
        "chain": "Click the hook, then each post in turn to lead the chain round them.",
        "mummy": "Take the torch up from your bag while the mummy sleeps, then strike the mummy three times.",
    },
    "book_new": {
        "head10": "The keeper's picture",
        "rec10": "The jigsaw in the workshop shows the keeper's boat moored before the boathouse, a lantern burning "
                 "on its mast: the light a boat shows at night, and the answer to a signal.",
        "head11": "The light at sea",
        "rec11": "Through the keeper's telescope: far out on the horizon, the old light-ship, a small lamp burning "
                 "on it. The keeper is out there, and he needs someone to sail to him.",
        "head12": "The compass",
        "rec12": "The sarcophagus came ashore from the Egyptian steamer wrecked on the Gull Rock years ago, the wreck "
                 "the old light-ship was anchored there to warn of. The keeper kept it for a museum that never sent "
                 "for it.",
        "rec12_1": "In the mummy's hands lay the keeper's compass, hidden where no thief would dare to look. With a "
                   "chart and a compass a boat could find the way out to his light, and the keeper's own boat is "
                   "somewhere by the pier.",
    },
}


def _room():
    return workshop_room.paint()


# The two posts of the floor the winch's chain is led round (its close-up shows them larger): the foot of each
# in the room, and its height there.
POSTS = ((762, 508, 62), (786, 470, 52))


def _posts_in_room(room):
    """The room with the two floor posts standing right of the winch, each with its shadow on the boards."""
    from PIL import Image
    from ..kit.canvas import from_image
    c = Canvas(room.w, room.h)
    c.rgb = room.rgb.copy()
    for x, foot, hgt in sorted(POSTS, key=lambda p: p[1]):
        wide = hgt * 50 // 120
        post = from_image(workshop_things.post("idle").image().resize((wide, hgt), Image.LANCZOS))
        c.multiply(0.55, radial(c.w, c.h, x + 6, foot - 2, wide * 0.9, 5, 1.2))
        c.paste(post, x - wide // 2, foot - hgt)
    return c


def _main_layers(pic):
    # The dusk over the room until the burner is lit: the visible group "dark". The sky in the window keeps it
    # once the room is lit: the dusk is painted into the glass of the back picture and left out of the layer there.
    dusk = Canvas(1024, 768, (8, 10, 24), 0.55)
    for lx, ly in workshop_room.LAMPS:
        dusk.a *= 1.0 - 0.5 * radial(1024, 768, lx, ly, 160, power=1.6)
    room = _posts_in_room(_room())
    x0, y0, x1, y1 = workshop_room.WINDOW
    glass = np.zeros((768, 1024), np.float32)
    glass[y0:y1, x0:x1] = 1
    glass[y0:y1, (x0 + x1) // 2 - 4:(x0 + x1) // 2 + 4] = 0
    glass[(y0 + y1) // 2 - 4:(y0 + y1) // 2 + 4, x0:x1] = 0
    room.over(dusk.rgb, dusk.a * glass)
    dusk.a *= 1 - glass
    pic.add("main/back", room, 0, 0, 0, opaque=True)
    objects = [("jigsaw", (90, 110, 70), "Jigsaw", 80, 380), ("burner", (140, 90, 50), "Burner", 250, 400),
               ("telescope", (70, 90, 130), "Telescope", 440, 260), ("winch", (110, 100, 80), "Winch", 630, 400),
               ("sarcophagus", (150, 130, 70), "Tomb", 770, 340)]
    add_objects(pic, [o for o in objects if o[0] != "winch"], (30, 26, 20))
    pic.add("main/winch", object_picture("winch", "Winch", False, (30, 26, 20)), 630, 400, 10)
    # Once open, its chain runs up over a block on the beam and down to the lid it holds.
    winch_open = object_picture("winch", "Winch", True, (30, 26, 20))
    pic.add("main/winch_open", workshop_things.lifted_winch(winch_open, (630, 400), (712, 433),
                                                           [(p[0], p[1] - p[2] + 14) for p in POSTS], (912, 262),
                                                           (926, 342), 310, 240, 630, 250), 630, 250, 10)
    # The sarcophagus once the winch has slid its lid aside.
    pic.add("main/sarcophagus_lifted", object_picture("sarcophagus", "Tomb", "lifted", (30, 26, 20)), 770, 340, 10)
    # The old torch lying on the bench by the burner, alight once the burner burns (its middle, TORCH_AT, is
    # where it flies from).
    pic.add("main/torch", workshop_things.torch(84, 60), TORCH_AT[0] - 42, TORCH_AT[1] - 30, 20)
    # Unlit, in the dusk: it goes with the dusk when the burner lights the room (and the torch).
    cold = workshop_things.torch(84, 60, lit=False)
    cold.rgb *= 0.62
    pic.add("main/dark_torch", cold, TORCH_AT[0] - 42, TORCH_AT[1] - 30, 6)
    pic.add("pool/torch", workshop_things.torch(72, 72), 0, 0, 90)
    pic.add("main/exit", exit_sign("Pier"), 24, 200, 10)
    pic.add("main/dark_room", dusk, 0, 0, 5)
    pic.add("pool/compass", icons.compass(), 0, 0, 90)


def _puzzle_layers(pic):
    w, h = 3 * JIG_TILE, 2 * JIG_TILE
    bx, by, bw, bh = JIG_BACK
    lx, ly, lw, lh = JIG_LID
    tray = (JIG_X - 12 - bx, JIG_Y - 12 - by, JIG_X + w + 12 - bx, JIG_Y + h + 12 - by)
    whole = jigsaw_picture()
    pic.add("puzzle/back", workshop_closeups.jigsaw_back(bw, bh, tray, (lx - bx, ly - by, lx + lw - bx, ly + lh - by)),
            bx, by, 50)
    pic.add("puzzle/board", workshop_closeups.jigsaw_tray(w + 24, h + 24), JIG_X - 12, JIG_Y - 12, 51)
    # The picture to work from: the box's lid (only drawn, nothing to click).
    pic.add("puzzle/lid", workshop_closeups.jigsaw_lid(whole, lw, lh), lx, ly, 51)
    sx, sy, sw, sh = JIG_SCATTER
    pic.add("puzzle/redy", Canvas(sw, sh, alpha=0.0), sx, sy, 52)
    pieces = workshop_closeups.jigsaw_pieces(whole, JIG_TILE, 3, 2, JIG_PAD)
    for i, piece in enumerate(pieces):
        x = JIG_X + (i % 3) * JIG_TILE - JIG_PAD
        y = JIG_Y + (i // 3) * JIG_TILE - JIG_PAD
        pic.add(f"puzzle/parts/{i + 1:02d}", piece, x, y, 53)


def _workbench_back(wall_top, wall_bottom, table_y, cloth=None):
    """A close-up's backdrop in the workshop: the plank wall above the work table's top, lamplight from above;
    cloth (x0, y0, x1, y1 in the close-up) a piece of old sailcloth spread on the table."""
    from ..kit.canvas import M
    from ..kit.blur_noise import noise2d
    from ..kit.shade import Pen, cast_shadow, relief
    from ..materials.cloth import folded_cloth
    from ..materials.wood import wood_tex
    c = closeup_back(wall_top, wall_bottom)
    ty = table_y - BACK_Y
    top = wood_tex(BACK_W, BACK_H, (118, 84, 54), 91, 0.2, along_y=False)
    depth = np.clip((np.arange(BACK_H, dtype=np.float32)[:, None] - ty) / (BACK_H - ty), 0, 1)
    top = top * (0.7 + 0.45 * depth)[..., None]
    c.rgb[ty:] = top[ty:]
    c.rgb[ty:ty + 3] = np.clip(c.rgb[ty:ty + 3] * 1.5 + 0.05, 0, 1)  # the table's lit back edge
    c.rgb[ty - 8:ty] *= np.linspace(1, 0.45, 8, dtype=np.float32)[:, None, None]  # its shadow on the wall
    if cloth:
        # Old sailcloth spread on the table: its weave, creases, a stitched hem along the front, its shadow.
        pen = Pen(c, -BACK_X, -BACK_Y, 1)
        x0, y0, x1, y1 = cloth
        m = pen.poly([(x0 + 10, y0), (x0 + 150, y0 + 3), (x1 - 70, y0 - 1), (x1 - 6, y0 + 4), (x1 + 2, y1 - 40),
                      (x1, y1), (x0 + 230, y1 + 2), (x0, y1 - 2), (x0 - 3, y0 + 50)])
        cast_shadow(c, m, 3, 5, 4, 0.55)
        rng = np.random.default_rng(93)
        c.over(folded_cloth(BACK_W, BACK_H, (176, 160, 126), rng,
                            ((0.09, 0.012, 1.4), (0.035, -0.006, 2.4), (0.16, 0.03, 0.4)), 0.14, 0.1, 1.0), m)
        c.multiply(0.9, M(np.clip(noise2d(BACK_W, BACK_H, rng, cell=24, octaves=2) * 2.5 - 1.6, 0, 1)
                          * m.full(BACK_W, BACK_H), 0, 0))  # old stains
        relief(c, m, 5, 0.5)
        hem = pen.poly([(x0 + 1, y1 - 12), (x1 - 1, y1 - 12), (x1, y1), (x0, y1 - 2)])
        c.multiply(0.82, hem)
        for x in range(x0 + 8, x1 - 6, 9):
            pen.fill((110, 96, 74), pen.line([(x, y1 - 7), (x + 4, y1 - 7)], 1.2), alpha=0.8)
    c.add((255, 190, 120), radial(BACK_W, BACK_H, BACK_W / 2, ty - 40, BACK_W * 0.6, BACK_H * 0.5, 1.6) * 0.18)
    c.rgb[-5:] *= 0.45
    c.rgb[:, -5:] *= 0.55
    return c


def _burner_sketch():
    """The keeper's drawing of his burner pinned to the wall: its lines in ink, the parts numbered in the
    order they go on."""
    from PIL import Image
    from ..kit.text import label
    from ..kit.shade import Pen
    w, h = 130, 150
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    pen.fill((222, 208, 170), pen.poly([(6, 4), (124, 8), (122, 146), (4, 142)]), 3, 0.35)
    burner = burner_stage(4)
    lum = burner.rgb.mean(axis=2) * burner.a
    gy, gx = np.gradient(lum)
    ay, ax = np.gradient(burner.a)
    edges = np.clip((np.abs(gx) + np.abs(gy) + np.abs(ax) + np.abs(ay)) * 255 * 3, 0, 255).astype(np.uint8)
    ink = np.asarray(Image.fromarray(edges, "L").resize((100, 100), Image.LANCZOS), np.float32) / 255
    c.over((50, 40, 60), np.clip(ink * 1.6, 0, 0.9), 18, 30)
    for n, (tx, ty, px, py) in enumerate(((14, 120, 44, 104), (112, 74, 70, 76), (112, 30, 80, 44)), start=1):
        label(c, str(n), 15, (120, 30, 24), tx, ty)
        pen.fill((120, 30, 24), pen.line([(tx + (6 if tx < 60 else -6), ty - 2), (px, py)], 1.4))
    label(c, "BURNER", 10, (60, 50, 60), w / 2, 20)
    pen.fill((200, 40, 30), pen.ellipse(60, 4, 68, 12), 1.5, gloss=0.4)  # the pin
    return c


def _burner_layers(pic):
    from ..kit.blur_noise import blur
    from ..kit.shade import cast_shadow
    from ..kit.canvas import M
    back = _workbench_back((64, 52, 44), (28, 22, 18), STAGE_Y + 150,
                           (PART_PLACES[0][0] - 16, PART_PLACES[0][1] - 8,
                            PART_PLACES[2][0] + PART_W + 16, PART_PLACES[0][1] + PART_H + 6))
    sketch = _burner_sketch()
    sx, sy = 292 - BACK_X, 172 - BACK_Y
    cast_shadow(back, M(sketch.a, sx, sy), 4, 6, 3, 0.5)
    back.paste(sketch, sx, sy)
    pic.add("burner/back", back, BACK_X, BACK_Y, 50)
    # The burner places its stages and parts against the close-up's own
    # top-left corner (the game adds the frame's margins), not the scene's.
    for n in range(1, 5):
        shadow = Canvas(STAGE_W, STAGE_H, alpha=0.0)
        shadow.over((0, 0, 0), np.clip(radial(STAGE_W, STAGE_H, 106, 188, 84, 12, 0.8) * 1.2, 0, 0.7))
        pic.add(f"burner/gorelka/_st_{n:02d}_sh", shadow, STAGE_X - BACK_X, STAGE_Y - BACK_Y, 51)
        pic.add(f"burner/gorelka/st_{n:02d}", burner_stage(n), STAGE_X - BACK_X, STAGE_Y - BACK_Y, 52)
    for k, (x, y) in enumerate(PART_PLACES, start=1):
        part = burner_part(k, PART_W, PART_H)
        shadow = Canvas(PART_W, PART_H, alpha=0.0)
        shadow.over((0, 0, 0), np.clip(blur(np.roll(np.roll(part.a, 4, 0), 3, 1), 3) * 0.55, 0, 1))
        pic.add(f"burner/parts/_part_{k:02d}_sh", shadow, x - BACK_X, y - BACK_Y, 53)
        pic.add(f"burner/parts/part_{k:02d}", part, x - BACK_X, y - BACK_Y, 54)
        # Where a press takes the part: the whole of it, the gaps between its pieces too.
        grip = Canvas(PART_W, PART_H, alpha=0.0)
        grip.over((255, 255, 255), (blur(np.clip(part.a * 4, 0, 1), 6) > 0.08).astype(np.float32))
        pic.add(f"burner/parts/part_{k:02d}_alfa", grip, x - BACK_X, y - BACK_Y, 54)


def _spy_layers(pic):
    workshop_closeups.spy_layers(pic, 110)


def _taut_chain(c, link, a, b):
    """The chain pulled straight from a to b (c's pixels): the links the game hangs the loose chain from, laid
    end to end from a, each ring on the one before, the last cut short at b."""
    from PIL import Image
    from ..kit.canvas import from_image
    (ax, ay), (bx, by) = a, b
    length = float(np.hypot(bx - ax, by - ay))
    ux, uy = (bx - ax) / length, (by - ay) / length
    turn = float(np.degrees(np.arctan2(ux, uy)))
    whole = link.image()
    top = link.h / 2  # from the link's middle up to its ring's top, which lies on the chain's line
    along = 0.0
    while along < length - 1:
        part = Image.new("RGBA", whole.size, (0, 0, 0, 0))
        part.paste(whole.crop((0, 0, whole.width, int(min(whole.height, length - along)))), (0, 0))
        turned = part.rotate(turn, resample=Image.BICUBIC, expand=True)
        qx, qy = ax + ux * along, ay + uy * along
        c.paste(from_image(turned), int(round(qx - turned.width / 2 + ux * top)),
                int(round(qy - turned.height / 2 + uy * top)))
        along += link.h


def _chain_layers(pic):
    # The winch close up; the chain's anchors in the scene XML sit where the
    # chain leaves the drum (workshop_closeups.CHAIN_FOOT) and on the cap of
    # the first post. Led round a post, the chain stays there: the post's
    # "tied" picture holds the chain from the drum or the post before, pulled
    # straight to its cap, where the game hangs the loose chain from next.
    from ..kit.shade import Pen
    pic.add("chain/back", workshop_closeups.winch_back(), BACK_X, BACK_Y, 50)
    fx, fy = workshop_closeups.CHAIN_FOOT
    pic.add("chain/hook", grip(workshop_things.hook(66, 70)), fx - 33, fy + 26, 52)
    link = Canvas(14, 55, alpha=0.0)
    lp = Pen(link, 0, 0, 1)
    lp.fill((150, 148, 158), lp.ellipse(1, 1, 13, 33, width=3.2), 1.5, 0.6, gloss=0.35)
    lp.turned((130, 128, 138), lp.rounded(5, 26, 9, 55, 2), 5, 9, gloss=0.4)
    came_from = (fx, fy)
    for name, x, y, w, h in (("post1", 560, 405, 64, 160), ("post2", 680, 300, 50, 120)):
        cap = (x + w // 2, y + 9)
        for state in ("idle", "ready", "tied"):
            post = workshop_things.post(state, w, h)
            shadow = Canvas(post.w + 30, post.h + 12, alpha=0.0)
            shadow.over((0, 0, 0), np.clip(radial(shadow.w, shadow.h, post.w / 2 + 10, post.h - 2, w * 0.7, 8, 1.0)
                                           * 1.3, 0, 0.6))
            shadow.paste(post, 0, 0)
            suffix = "" if state == "idle" else "_" + state
            if state != "tied":
                pic.add(f"chain/{name}{suffix}", shadow, x, y, 52)
                continue
            x0, y0 = min(x, came_from[0] - 30), min(y, came_from[1] - 30)
            x1, y1 = max(x + shadow.w, came_from[0] + 30), max(y + shadow.h, came_from[1] + 30)
            tied = Canvas(x1 - x0, y1 - y0, alpha=0.0)
            tied.paste(shadow, x - x0, y - y0)
            _taut_chain(tied, link, (came_from[0] - x0, came_from[1] - y0), (cap[0] - x0, cap[1] - y0))
            pic.add(f"chain/{name}{suffix}", tied, x0, y0, 52)
        came_from = cap
    pic.add("inventory_items/cep_zveno", link, 0, 0, 1)


def _mummy_layers(pic):
    mummy_closeup.mummy_layers(pic)


def make_minigames2(src, out):
    write_scene(src, out, SCENE, [_main_layers, _puzzle_layers, _burner_layers, _spy_layers, _chain_layers,
                                  _mummy_layers, workshop_bench_layers])


def finish(out):
    """After the settings, the texts and the sound table are written."""
    add_sounds(out, SOUNDS)
    add_texts(out, TEXTS)
    add_to_cluster(out, SCENE)


def workshop_bench_layers(pic):
    """The workshop's bench (the keeper's shelves, painted in things/workshop.py), before and after the oil can
    was found there, and the oil can's inventory picture."""
    from ..kit.shade import cast_shadow
    from ..things.workshop import bench as shelves
    for name, oilcan in (("main/bench", True), ("main/bench_searched", False)):
        c = shelves(oilcan=oilcan)
        shadow = Canvas(c.w, c.h, alpha=0.0)
        cast_shadow(shadow, c.a, 5, 8, 4, 0.55)
        shadow.paste(c, 0, 0)
        pic.add(name, grip(shadow), 690, 96, 10)
    pic.add("pool/oilcan", oilcan_icon(), 0, 0, 90)
