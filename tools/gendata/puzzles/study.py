"""The mini-game demo scene "study": data\\scenes\\study.xml (from
data-src/minigames/study.xml) and its layered picture data\\scenes\\study\\,
with a close-up for each of the safe, the bureau, the door lock, the
sliding-tile lock and the music box. Also adds the puzzles' sounds to
res\\sounds.ini and the scene to the harbour's cluster in res\\game.ini when
those lack them.

The pictures' places follow the puzzles' rules: the safe's digits sit on a
circle round its dial, the lock's tiles on a 3 x 3 grid with the four locks
on the inner corners, the music box's pins on a 7 x 5 grid given by
"buttons/button", "buttons/button_right" and "buttons/button_bottom".
"""
import math

import numpy as np

from . import study_closeups, study_room
from ..kit.canvas import Canvas
from ..kit.shapes import polygon, shapes
from ..kit.text import label as _label
from ..materials import wood
from ..things import icons, lock, study as study_things
from ..things.closeup import BACK_H, BACK_W, BACK_X, BACK_Y, closeup_back
from .common import add_objects, add_sounds, add_texts, add_tiles, add_to_cluster, exit_sign, rect as _rect, write_scene

SCENE = "study"
OBJECT_BORDER = (40, 28, 20)

# Safe.
SAFE_DIAL = (512, 360)  # centre
SAFE_RADIUS = 120
SAFE_DIGIT = 44  # hot spot size
# Sliding-tile lock.
LOCK_X, LOCK_Y, LOCK_TILE = 332, 190, 120
# Music box.
PIN_X, PIN_Y, PIN_STEP, PIN_SIZE = 396, 262, 36, 24

SOUNDS = {
    "safe_turn": "tick", "safe_open": "chime", "wrong_turn": "thud",
    "press_02": "press", "press_03": "press", "press_04": "press", "press_05": "press", "wrong_press": "thud",
    "lockturn": "tick", "turn_right": "chime",
    "key_01": "pick", "key_02": "pick", "key_03": "pick", "key_04": "pick", "open_door": "chime",
    "note_01": "bell", "note_02": "bell", "note_03": "bell", "note_04": "bell", "note_05": "bell",
    "wrong_note": "thud",
}

# The story's texts of the study and of its doors in the harbour and on the pier.
TEXTS = {
    "MsgBubble": {
        "StudyLocked": "The harbour master's door is locked. The old key from the sea chest might fit it.",
        "StudyOpen": "The brass key turns. The harbour master's study is open.",
        "StudyDoorOpen": "The little door gives way. A key hangs on a hook behind it.",
        "MusicSlip": "As the tune ends, a slip of paper falls from the box: \"Red box, four buttons: 2, 4, 1, 3.\"",
        "BureauLetter": "A letter in the drawer: \"The safe opens to the night I came: 3 - 7 - 1 - 0.\" "
                        "Copied into my journal.",
        "BureauRead": "The keeper's letter: \"The safe opens to the night I came: 3 - 7 - 1 - 0.\" It is copied "
                      "into my journal too.",
        "ChartFound": "The keeper's sea chart was in the safe!",
        "BoatKeyFound": "Inside the tile box: a heavy key with a tag, \"Boathouse, pier\".",
        "BoathouseLocked": "The keeper's boathouse is locked. The harbour master must keep its key.",
        "BoathouseKeyInBag": "The keeper's boathouse is locked. The boathouse key from the harbour master's tile box "
                             "should fit: take it from the bag and use it on the door.",
        "BoathouseOpen": "The heavy key fits. The boathouse is open: the keeper's workshop, where he keeps the "
                         "mummy he saved from the wreck on the Gull Rock.",
        "NeedChart": "Sail out into the night without a chart? Not me. The harbour master must keep one.",
        "NeedCompass": "A chart, but no compass. The keeper kept his instruments in the boathouse.",
    },
    "Hint": {
        "harbour.main/study_door": "The harbour master's door. A key could open it.",
        "pier.main/boathouse": "The boathouse is locked. Its key is in the harbour master's study.",
    },
    "Scenes": {
        "scene_study": "Harbour master's study",
        # The pier's boathouse door stands near the screen's left edge: its
        # label, centred under it, is short.
        "scene_workshop": "Workshop",
    },
    "PoolItems": {
        "study:key_pool": "A small iron key",
        "study:chart_pool": "The keeper's sea chart",
        "study:boat_key_pool": "The boathouse key",
    },
    "book_new": {
        "head05": "The harbour master's study",
        "rec05": "The key from the sea chest opened the harbour master's house. His study is full of locks and "
                 "puzzle boxes. The keeper's sea chart must be in there: nobody sails out at night without one.",
        "head06": "The music box",
        "rec06": "When its tune had played through, the music box let a slip of paper fall: \"Red box, four buttons: 2, 4, 1, 3.\"",
        "head07": "The keeper's letter",
        "rec07": "In the red box's drawer lay a letter from the keeper: \"The safe opens to the night I came: 3 - 7 - 1 - 0. "
                 "Keep the chart safe until someone comes to answer my light.\"",
        "head08": "The sea chart",
        "rec08": "The keeper's sea chart was in the safe. A chart is half of what a night voyage needs, the "
                 "other half is a compass.",
        "head09": "The boathouse key",
        "rec09": "The tile box held a heavy key tagged \"Boathouse, pier\". The keeper's workshop is in the "
                 "boathouse: his compass may be there, and the Egyptian mummy he saved from the wreck on the Gull "
                 "Rock, still waiting for the museum to send for it.",
    },
}


def _closeup_back():
    return closeup_back((70, 52, 40), (30, 22, 18))


def _room():
    return study_room.study_room()


# The way out: the doorway's upper part, painted as the room paints it, with the "Harbour" sign over it, so
# that the open doorway leads out as its sign does. It ends above the wainscot: the exit's label answers
# within a circle about the picture, which keeps clear of the safe below.
EXIT_TOP, EXIT_W, EXIT_H, DOORWAY_W = 48, 144, 282, 88


def _study_exit():
    c = _room().crop(0, EXIT_TOP, EXIT_W, EXIT_H)
    c.a[:, DOORWAY_W:] = 0.0
    # The sign hangs high, clear of the label the game draws in the picture's middle.
    c.paste(exit_sign("Harbour", clear=0), 24, 20)
    return c


def _digit_centre(d):
    a = math.radians(36 * d)
    return SAFE_DIAL[0] + SAFE_RADIUS * math.sin(a), SAFE_DIAL[1] - SAFE_RADIUS * math.cos(a)


def _safe_layers(pic):
    study_closeups.safe_layers(pic, SAFE_DIAL, SAFE_RADIUS, SAFE_DIGIT, _digit_centre)


def _buro_layers(pic):
    study_closeups.buro_layers(pic, (312, 300, 400, 160), [(322 + (k - 1) * 95, 340) for k in range(1, 5)], 80,
                               (452, 180, 120, 120))


def door_lock_layers(pic, prefix, kind="door"):
    """A hairpin lock's close-up, named prefix/...: kind "door" (the little door's) or "chest"."""
    lock.door_lock_layers(pic, prefix, kind)


def _door_layers(pic):
    door_lock_layers(pic, "door")


def _tile_picture():
    """The tile box's inlaid picture at the close-up's size, each tile's number on a small ivory plate at its
    top edge (clear of the keyholes at the inner corners)."""
    from ..kit.shade import Pen
    n = 3 * LOCK_TILE
    c = study_things.tile_picture(n).crop(0, 0, n, n)
    pen = Pen(c, 0, 0, 1)
    for i in range(9):
        cx, top = (i % 3) * LOCK_TILE + LOCK_TILE / 2, (i // 3) * LOCK_TILE + 8
        pen.fill((236, 226, 200), pen.rounded(cx - 13, top, cx + 13, top + 24, 5), 2, 0.5, gloss=0.2)
        _label(c, str(i + 1), 17, (70, 40, 24), cx, top + 12)
    return c


def _lock_plate(size=56):
    """A lock's brass plate with its keyhole, turned by the key."""
    from ..materials.metal import BRASS
    from ..kit.shade import Pen
    c = Canvas(size, size, alpha=0.0)
    pen = Pen(c, 0, 0, size / 56)
    pen.fill((90, 66, 30), pen.ellipse(1, 1, 55, 55))
    pen.fill(BRASS, pen.ellipse(3, 3, 53, 53), 3, 0.6, gloss=0.35)
    pen.fill((150, 110, 50), pen.ellipse(10, 10, 46, 46, width=1.5))
    pen.fill((24, 16, 10), pen.ellipse(23, 13, 33, 23))
    pen.fill((24, 16, 10), pen.poly([(25, 20), (31, 20), (33, 40), (23, 40)]))
    return c


def _lock_key(w=44, h=12):
    """The small iron key as it lies turned in a lock: its bow and shaft across the plate."""
    from ..materials.metal import IRON
    from ..kit.shade import Pen
    c = Canvas(w, h, alpha=0.0)
    pen = Pen(c, 0, 0, 1)
    pen.turned_y((110, 106, 116), pen.rounded(12, 4, 44, 8, 2), 4, 8, gloss=0.5)
    pen.fill(IRON, pen.ellipse(0, 0, 13, 12, width=3.5), 1.5, 0.6, gloss=0.4)
    return c


def _lock_layers(pic):
    from ..materials.metal import BRASS
    from ..kit.shade import Pen, cast_shadow, relief
    n = 3 * LOCK_TILE
    # The lock's own layers are drawn over its tiles: the box's lid round them, rosewood with brass corners.
    back = _closeup_back()
    pen = Pen(back, -BACK_X, -BACK_Y, 1)
    lid = pen.poly([(LOCK_X - 24, LOCK_Y - 24), (LOCK_X + n + 24, LOCK_Y - 24), (LOCK_X + n + 24, LOCK_Y + n + 24),
                    (LOCK_X - 24, LOCK_Y + n + 24)])
    cast_shadow(back, lid, 6, 9, 8, 0.5)
    back.over(np.clip(wood.wood_tex(BACK_W, BACK_H, wood.ROSEWOOD, 151, 0.22) * 1.1, 0, 1), lid)
    relief(back, lid, 6, 0.6)
    pen.fill(BRASS, pen.rounded(LOCK_X - 6, LOCK_Y - 6, LOCK_X + n + 6, LOCK_Y + n + 6, 3, width=3), 1.5, gloss=0.3)
    for cx, cy in ((LOCK_X - 24, LOCK_Y - 24), (LOCK_X + n + 24, LOCK_Y - 24), (LOCK_X - 24, LOCK_Y + n + 24),
                   (LOCK_X + n + 24, LOCK_Y + n + 24)):
        sx, sy = (1 if cx < LOCK_X else -1), (1 if cy < LOCK_Y else -1)
        pen.fill(BRASS, pen.poly([(cx, cy), (cx + sx * 30, cy), (cx + sx * 14, cy + sy * 14), (cx, cy + sy * 30)]),
                 2, 0.6, gloss=0.35)
    back.a[LOCK_Y - BACK_Y:LOCK_Y - BACK_Y + n, LOCK_X - BACK_X:LOCK_X - BACK_X + n] = 0.0
    pic.add("lock/back", back, BACK_X, BACK_Y, 50)
    pic.add("lock/back_clear", _rect(n, n, (30, 24, 20)), LOCK_X, LOCK_Y, 51)
    whole = _tile_picture()
    add_tiles(pic, whole, "lock", 3, 9, LOCK_TILE, (30, 24, 20), LOCK_X, LOCK_Y, 52)
    # The veil over the tiles while locked shows the four keyholes the keys go into.
    veil = _rect(n, n, (20, 16, 14), alpha=0.72)
    for k in range(1, 5):
        hx = LOCK_TILE * (1 + (k - 1) % 2)
        hy = LOCK_TILE * (1 + (k - 1) // 2)
        veil.paste(_lock_plate(), hx - 28, hy - 28)
    pic.add("lock/back_redy", veil, LOCK_X, LOCK_Y, 53)
    for k in range(1, 5):
        cx = LOCK_X + LOCK_TILE * (1 + (k - 1) % 2)
        cy = LOCK_Y + LOCK_TILE * (1 + (k - 1) // 2)
        pic.add(f"lock/zamok_{k:02d}/round_{k:02d}", _lock_plate(), cx - 28, cy - 28, 54)
        pic.add(f"lock/zamok_{k:02d}/key_{k:02d}", _lock_key(), cx - 22, cy - 6, 55)


def _music_layers(pic):
    # The pins' places are numbered: 1 to 7 across on the comb under the drum, the tune's notes 1 to 5 up its
    # left side (the first note is the bottom row). The tune card's notes carry the number of the place across.
    study_closeups.music_layers(pic, PIN_X, PIN_Y, PIN_STEP, PIN_SIZE)


def _main_layers(pic):
    pic.add("main/back", _room(), 0, 0, 0, opaque=True)
    objects = [("safe", (96, 100, 110), "Safe", 90, 380), ("bureau", (128, 80, 50), "Bureau", 260, 400),
               ("door", (110, 80, 60), "Door", 450, 260), ("tiles", (80, 90, 120), "Tiles", 640, 400),
               ("musicbox", (140, 100, 60), "Music", 820, 420)]
    add_objects(pic, objects, OBJECT_BORDER)
    pic.add("main/exit", _study_exit(), 0, EXIT_TOP, 10)
    # The key hangs on its hook behind the little door (the door's opening: 488..532 x 284..354).
    hanging = Canvas(22, 50, alpha=0.0)
    hanging.over((40, 30, 24), polygon(22, 50, [(9, 0), (13, 0), (13, 8), (9, 8)]))  # the hook
    dark, iron = (40, 38, 44), (150, 146, 156)
    for col, grow in ((dark, 1), (iron, 0)):
        hanging.over(col, shapes(22, 50, lambda d, s, g=grow: d.ellipse([(3 - g) * s, (5 - g) * s, (19 + g) * s,
                                                                        (21 + g) * s], outline=255,
                                                                       width=(4 + 2 * g) * s)))
        hanging.over(col, polygon(22, 50, [(9 - grow, 20), (13 + grow, 20), (13 + grow, 49), (9 - grow, 49)]))
        hanging.over(col, polygon(22, 50, [(13, 38 - grow), (19 + grow, 38 - grow), (19 + grow, 42 + grow),
                                           (13, 42 + grow)]))
        hanging.over(col, polygon(22, 50, [(13, 45 - grow), (17 + grow, 45 - grow), (17 + grow, 49),
                                           (13, 49)]))
    from ..kit.shade import relief
    relief(hanging, hanging.a, 1.2, 0.6, gloss=0.4)  # round iron in the lamp's light
    pic.add("main/key", hanging, 499, 288, 20)
    # The key, the safe's sea chart and the tile box's boathouse key, as the bag shows them.
    pic.add("pool/key", icons.small_key(), 0, 0, 90)
    pic.add("pool/chart", icons.chart(), 0, 0, 90)
    pic.add("pool/boat_key", icons.boat_key(), 0, 0, 90)


def make_minigames(src, out):
    write_scene(src, out, SCENE, [_main_layers, _safe_layers, _buro_layers, _door_layers, _lock_layers,
                                  _music_layers])


def finish(out):
    """After the settings and the sound table are written."""
    add_sounds(out, SOUNDS)
    add_texts(out, TEXTS)
    add_to_cluster(out, SCENE)
