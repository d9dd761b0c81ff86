#!/usr/bin/env python3
"""scripts/check-data-layers.py over small generator trees of its own: what keeps to the layer order
passes, and an import upward (at a module's top or inside a function, relative or absolute), an import
between rooms side by side, an import circle (within a layer too) and a module of no layer each fail,
naming the file and line.

    tests/data_layers/check-data-layers-test.py <check-data-layers.py>
"""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

TABLE = """\
# layer   modules          stands on
package   gendata/*        -
kit       gendata/kit/     -
things    gendata/things/  kit
show      gendata/show/    things
sound     gendata/sound/   -
door      gen_data.py      show,sound
"""

# A tree that keeps to the table: the door imports the rooms, the rooms the things, the things the kit.
CLEAN = {
    "gen_data.py": "from gendata.show import screen\nfrom gendata.sound import music\n",
    "gendata/__init__.py": "",
    "gendata/kit/__init__.py": "",
    "gendata/kit/canvas.py": "class Canvas:\n    pass\n",
    "gendata/kit/shapes.py": "from .canvas import Canvas\n",
    "gendata/things/__init__.py": "",
    "gendata/things/boat.py": "from ..kit import canvas\nfrom ..kit.shapes import Canvas\n\n\ndef paint():\n    return canvas\n",
    "gendata/things/quay.py": "def crate():\n    from .boat import paint\n    return paint\n",
    "gendata/show/__init__.py": "",
    "gendata/show/screen.py": "from . import parts\nfrom ..things import boat, quay\n",
    "gendata/show/parts.py": "def layer():\n    from ..things.boat import paint\n    return paint\n",
    "gendata/sound/__init__.py": "",
    "gendata/sound/music.py": "import math\n\nimport numpy as np\n",
}


def run(name, changes, table=TABLE):
    """Writes the clean tree with changes (path -> text, appended to that file) and runs the check."""
    with tempfile.TemporaryDirectory(prefix="data-layers-") as root:
        files = dict(CLEAN)
        for path, text in changes.items():
            files[path] = files.get(path, "") + text
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        with open(os.path.join(root, "gendata", "layers.txt"), "w") as f:
            f.write(table)
        done = subprocess.run([sys.executable, "-B", CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


failed = False


def expect(name, want, texts, changes, table=TABLE):
    global failed
    code, out = run(name, changes, table)
    wanted = {"pass": 0, "fail": 1, "error": 2}[want]
    missing = [t for t in texts if t not in out]
    if code != wanted or missing:
        failed = True
        print(f"FAILED {name}: expected to {want} with {missing or texts}; exit {code}, output:")
        print("".join("    " + line + "\n" for line in out.splitlines()), end="")
    else:
        print(f"ok {name}")


expect("imports down and beside", "pass", ["the 10 imports between the 13 modules keep to the layer order"], {})
expect("import upward at a module's top", "fail",
       ["gendata/kit/canvas.py:4: kit imports ..things.boat (gendata/things/boat.py), of things, "
        "which is not below it"],
       {"gendata/kit/canvas.py": "\nfrom ..things import boat\n"})
expect("import upward inside a function", "fail",
       ["gendata/things/quay.py:7: things imports ..show (gendata/show/__init__.py), of show, which is not below it"],
       {"gendata/things/quay.py": "\n\ndef sign():\n    from ..show import screen_name\n"})
expect("absolute import upward", "fail",
       ["gendata/kit/shapes.py:2: kit imports gendata.things (gendata/things/__init__.py), of things"],
       {"gendata/kit/shapes.py": "from gendata.things import quay_name\n"})
expect("import between rooms side by side", "fail",
       ["gendata/sound/music.py:4: sound imports ..show.screen (gendata/show/screen.py), of show, "
        "which is not below it"],
       {"gendata/sound/music.py": "from ..show import screen\n"})
expect("import circle of two modules in a layer", "fail",
       ["import circle among gendata/show/parts.py, gendata/show/screen.py: "
        "gendata/show/parts.py:4 -> gendata/show/screen.py:1 -> gendata/show/parts.py"],
       {"gendata/show/parts.py": "from . import screen\n"})
expect("import circle of three things, one import inside a function", "fail",
       ["import circle among gendata/things/boat.py, gendata/things/quay.py, gendata/things/rope.py: "
        "gendata/things/boat.py:9 -> gendata/things/rope.py:1 -> gendata/things/quay.py:2 -> gendata/things/boat.py"],
       {"gendata/things/boat.py": "\n\nfrom . import rope\n", "gendata/things/rope.py": "import gendata.things.quay\n"})
expect("a module of no layer", "fail", ["gendata/extra/stray.py: belongs to no layer"],
       {"gendata/extra/__init__.py": "", "gendata/extra/stray.py": ""})
expect("an import of no module", "fail", ["gendata/show/screen.py:3: imports ..nowhere, which is no module of the generator"],
       {"gendata/show/screen.py": "from ..nowhere import thing\n"})
# The table decides: where the things stand on the rooms, the clean tree's imports of the things go up.
expect("the order of another table", "fail",
       ["gendata/show/screen.py:2: show imports ..things.boat (gendata/things/boat.py), of things, which is not below it"],
       {}, TABLE.replace("things    gendata/things/  kit\nshow      gendata/show/    things",
                         "show      gendata/show/    kit\nthings    gendata/things/  show"))
expect("a table that stands on a later line", "error", ["kit stands on things, which is no layer of an earlier line"],
       {}, TABLE.replace("kit       gendata/kit/     -", "kit       gendata/kit/     things"))

sys.exit(1 if failed else 0)
