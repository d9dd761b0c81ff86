#!/usr/bin/env bash
# Times the readers of the files a player or a damaged data folder can
# hand the game, each through its fuzz target, on inputs of 10 k, 100 k
# and 1 M units (sections, keys, characters of one name, ...), and prints
# the seconds and the peak memory of each run. Linear readers take about
# ten times as long, and as much memory, for ten times the units.
#   scripts/measure-readers.sh [test|asan]   (the build; default test)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-test}
build="$root/build/$kind"
[ -d "$build" ] || "$root/scripts/setup.sh" "$kind"
cmake --build "$build" --target fuzz_seed_replay >/dev/null
replay="$build/tests/fuzz/fuzz_seed_replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# make_input KIND N: the input of N units on stdout.
make_input() {
  python3 - "$1" "$2" <<'PY'
import sys
kind, n = sys.argv[1], int(sys.argv[2])
out = sys.stdout
if kind == "sections":        # settings_file, IniData, hog_layers: empty sections
    out.write("".join("[s%d]\n" % i for i in range(n)))
elif kind == "values":        # settings_file: values of one section
    out.write("[s]\n" + "".join('"v%d" = dword:%d\n' % (i, i) for i in range(n)))
elif kind == "keys":          # IniData, hog_layers: keys of one section
    out.write("[s]\n" + "".join("k%d=%d\n" % (i, i) for i in range(n)))
elif kind == "long-key":      # IniData, hog_layers: one key of n characters
    out.write("[s]\n" + "k" * n + "=1\n")
elif kind == "commas":        # IniData, hog_layers: one value list of n empty values
    out.write("[s]\nk=" + "," * n + "\n")
elif kind == "layers":        # psd_layers: layers of one picture
    out.write("[layers]\n" + "".join("l%d = 0 0 1 1 255 0 %d\n" % (i, i % 7) for i in range(n)))
PY
}

printf '%-14s %-9s %8s %10s %10s\n' target units count seconds "peak MB"
for spec in settings_file:sections settings_file:values IniData:sections IniData:keys IniData:long-key \
            IniData:commas hog_layers:keys hog_layers:long-key hog_layers:sections hog_layers:commas \
            psd_layers:layers; do
  target=${spec%%:*} units=${spec#*:}
  for n in 10000 100000 1000000; do
    rm -rf "$work/in" && mkdir "$work/in"
    make_input "$units" "$n" >"$work/in/input"
    /usr/bin/time -f '%e %M' -o "$work/time" "$replay" "$target" "$work/in" >/dev/null 2>"$work/err" || {
      echo "$target $units $n: failed"; tail -n 5 "$work/err"; continue; }
    read -r seconds kb <"$work/time"
    printf '%-14s %-9s %8s %10s %10.1f\n' "$target" "$units" "$n" "$seconds" "$(echo "$kb / 1024" | bc -l)"
  done
done
