#!/usr/bin/env bash
# Takes the screens of docs/gallery/: the walkthrough (data-src/walkthrough.txt)
# is played by the playthrough recorder on the generated data, with the
# steps below put in at their places (the menus' screens, a close-up of
# each puzzle kind opened before it is solved, the bag with a thing taken
# up, the in-game menu, ...); every "mark" writes the frame the game drew,
# and each is kept as a 640-pixel-wide PNG of 256 colours. The frames are
# the game's own drawing (the software display), without the mouse pointer.
#   scripts/gallery.sh [shots folder]   (default: docs/gallery)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/gallery}
build="$root/build/test"

if [ ! -x "$build/tests/playthrough/record_playthrough" ]; then
  "$root/scripts/setup.sh" test
else
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  cmake --build "$build" --target record_playthrough game_data
fi

work=$(mktemp -d /tmp/pelleranthe-gallery.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The walkthrough with the gallery's steps: each goes in after (or before)
# the first line equal to its anchor that comes after the last anchor found.
/usr/bin/python3 - "$root/data-src/walkthrough.txt" >"$work/gallery.txt" <<'EOF'
import sys
steps = [
    ("after", "wait_board TitleScreen", "wait 1\nmark 01-logo"),
    ("after", "wait 1", "wait 1\nmark 02-title"),
    ("after", "wait 1.5", "mark 03-first-start-name-box"),
    ("after", "wait 4", """mark 04-main-menu
click_button profiles
wait 1.5
mark 05-profiles
click_button back
wait 1.5
click_button options
wait 1.5
mark 06-options
click_button options_close
wait 1.5
click_button credits
wait_board AboutScreen
wait 3
mark 07-credits
click 512 384
wait_board MainMenu
wait 1.5
click_button exit
wait 1.5
mark 08-exit-screen
click_button exit_no
wait 1.5"""),
    ("after", "wait 3", "mark 09-movie-intro"),
    ("after", "wait 2", "mark 10-harbour"),
    ("after", "click_item harbour/match", """wait 2
take_item match
wait 0.5
mark 11-inventory-with-the-match-taken-up
move 700 420
wait 1
mark 12-the-match-carried-over-the-scene"""),
    ("after", "click_button journal", "wait 2\nmark 13-journal"),
    ("after", "wait 1.5", """click_button menu
wait 1.5
mark 14-in-game-menu
click_button resume
wait 1.5"""),
    ("after", "wait_board ISpy:market", "wait 12\nmark 15-hidden-object-market"),
    ("before", "solve_field harbour/lock", "wait 1.5\nmark 16-help-box-and-door-lock"),
    ("after", "wait_board study", "wait 2\nmark 17-study"),
    ("before", "solve_field study/music", "wait 1.5\nclose_help\nwait 1\nmark 18-closeup-music-box"),
    ("before", "solve_field study/buro", "wait 1.5\nclose_help\nwait 1\nmark 19-closeup-bureau"),
    ("before", "solve_field study/safe", "wait 1.5\nclose_help\nwait 1\nmark 20-closeup-safe"),
    ("before", "solve_field study/door", "wait 1.5\nclose_help\nwait 1\nmark 21-closeup-door-lock"),
    ("before", "solve_field study/lock", "wait 1.5\nclose_help\nwait 1\nmark 22-closeup-tile-lock"),
    ("after", "wait_board pier", "wait 2\nmark 23-pier"),
    ("after", "wait_board workshop", "wait 2\nmark 24-workshop"),
    ("after", "wait_board ISpy:workshop", "wait 12\nmark 25-hidden-object-workshop"),
    ("before", "solve_field workshop/puzzle", "wait 1.5\nclose_help\nwait 1\nmark 26-closeup-jigsaw"),
    ("before", "solve_field workshop/spy", "wait 1.5\nclose_help\nwait 1\nmark 27-closeup-spy-glass"),
    ("before", "solve_field workshop/burner", "wait 1.5\nclose_help\nwait 1\nmark 28-closeup-burner"),
    ("before", "solve_field workshop/chain", "wait 1.5\nclose_help\nwait 1\nmark 29-closeup-chain"),
    ("before", "solve_field workshop/mummy", "wait 1.5\nclose_help\nwait 1\nmark 30-closeup-mummy"),
    ("after", "wait_board Movie:storm", "wait 4\nmark 31-movie-storm"),
    ("after", "wait_board GameBoard:deck", "wait 2\nmark 32-deck"),
    ("after", "wait_board GameBoard:hold", "wait 2\nmark 33-hold"),
]
lines = open(sys.argv[1]).read().split("\n")
out = []
i = 0
for where, anchor, text in steps:
    while i < len(lines) and lines[i].strip() != anchor:
        out.append(lines[i])
        i += 1
    if i == len(lines):
        sys.exit("gallery: the walkthrough has no step '%s' where the gallery expects it" % anchor)
    if where == "before":
        out.append(text)
        out.append(lines[i])
    else:
        out.append(lines[i])
        out.append(text)
    i += 1
out.extend(lines[i:])
print("\n".join(out))
EOF

mkdir -p "$work/tmp"
env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  TMPDIR="$work/tmp" "$build/tests/playthrough/record_playthrough" --walkthrough "$work/gallery.txt" --home "$work/home" \
  --mark-shots "$work/shots" >"$work/record.log" 2>&1 || {
  echo "gallery: the walkthrough did not play through:" >&2
  grep -m 3 '^  error: ' "$work/record.log" >&2 || tail -n 40 "$work/record.log" >&2
  exit 1
}

mkdir -p "$out"
rm -f "$out"/*.png
/usr/bin/python3 - "$work/shots" "$out" <<'EOF'
import os, sys
from PIL import Image
shots, out = sys.argv[1], sys.argv[2]
total = 0
for name in sorted(os.listdir(shots)):
    picture = Image.open(os.path.join(shots, name)).convert("RGB")
    width = 640
    picture = picture.resize((width, round(picture.height * width / picture.width)), Image.LANCZOS)
    # 256 colours keep the files small; the painted scenes lose little.
    path = os.path.join(out, name)
    picture.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG).save(
        path, optimize=True)
    total += os.path.getsize(path)
    print("gallery: %s (%d bytes)" % (path, os.path.getsize(path)))
print("gallery: %d bytes in all" % total)
EOF
