#!/usr/bin/env bash
# scripts/check-layers.sh over small trees and libraries of its own: what
# keeps to the layer order passes, and each way around it fails, naming
# the file and line, or the symbol and both libraries.
#   tests/layers/check-layers-test.sh <check-layers.sh> <c++ compiler> <ar>
set -uo pipefail
check=$1 cxx=$2 ar=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A tree with a header in each of src/particles, src/ui and src/screens,
# plus the lines "$2" added to src/ui/Low.cpp (with "$3" as its extra file, if any).
make_tree() {
  local tree=$work/$1
  mkdir -p "$tree/src/particles" "$tree/src/ui" "$tree/src/screens"
  echo '#pragma once' >"$tree/src/particles/Spark.h"
  printf '#pragma once\n#include "src/ui/Low.h"\n' >"$tree/src/screens/High.h"
  printf '#pragma once\n#include "src/particles/Spark.h"\n#include <vector>\n' >"$tree/src/ui/Low.h"
  printf '#include "Low.h"\n#include "../particles/Spark.h"\n%s\n' "$2" >"$tree/src/ui/Low.cpp"
  if [ -n "${3:-}" ]; then mkdir -p "$(dirname "$tree/$3")" && echo "#pragma once" >"$tree/$3"; fi
  echo "$tree"
}

# expect <case> <pass|fail> <text the output must hold> <check-layers.sh arguments...>
expect() {
  local name=$1 want=$2 text=$3 out status
  shift 3
  out=$("$check" "$@" 2>&1)
  status=$?
  if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -ne 1 ]; } ||
     [[ "$out" != *"$text"* ]]; then
    echo "FAILED $name: expected to $want with \"$text\"; exit $status, output:"
    echo "$out" | sed 's/^/    /'
    failed=1
  else
    echo "ok $name"
  fi
}

expect "includes down and beside the file" pass "every include keeps" "$(make_tree clean '')"
expect "quoted include of a higher layer" fail \
  'src/ui/Low.cpp:3: src/ui includes src/screens/High.h (src/screens/High.h), of src/screens, which is not below it' \
  "$(make_tree quoted '#include "src/screens/High.h"')"
expect "angle-bracket include of a higher layer" fail \
  'src/ui/Low.cpp:3: src/ui includes src/screens/High.h (src/screens/High.h), of src/screens' \
  "$(make_tree angle '#include <src/screens/High.h>')"
expect "relative include of a higher layer" fail \
  'src/ui/Low.cpp:3: src/ui includes ../screens/High.h (src/screens/High.h), of src/screens' \
  "$(make_tree relative '#include "../screens/High.h"')"
expect "relative include through a folder" fail \
  'src/ui/Low.cpp:3: src/ui includes ./../ui/../screens/High.h (src/screens/High.h), of src/screens' \
  "$(make_tree dotted '#include "./../ui/../screens/High.h"')"
expect "SDL outside platform/sdl" fail 'includes SDL2/SDL.h, but only platform/sdl/ may see SDL' \
  "$(make_tree sdl '#include <SDL2/SDL.h>')"
expect "a source in no layer" fail 'src/game/Stray.h: belongs to no layer' \
  "$(make_tree stray '' src/game/Stray.h)"
# The table decides: where the ui stands on the screens, the clean tree's
# include of the ui by the screens goes up.
cat >"$work/turned.txt" <<'EOF'
src/particles  quib_particles  src/particles/  -
src/screens    quib_screens    src/screens/    src/particles
src/ui         quib_ui         src/ui/         src/screens
EOF
LAYERS_TABLE=$work/turned.txt expect "the order of another table" fail \
  'src/screens/High.h:2: src/screens includes src/ui/Low.h (src/ui/Low.h), of src/ui, which is not below it' \
  "$(make_tree turned '')"

# Libraries: the shell's object calls a function only the screens define,
# declared by hand, with no include to see.
mkdir -p "$work/objects"
cat >"$work/objects/low.cpp" <<'EOF'
namespace Quib {
int HighCount();
int LowCount() { return 1; }
int LowTotal() { return LowCount() + HighCount(); }
}
EOF
cat >"$work/objects/lowclean.cpp" <<'EOF'
namespace Quib {
int LowCount() { return 1; }
}
EOF
cat >"$work/objects/high.cpp" <<'EOF'
namespace Quib {
int LowCount();
int HighCount() { return LowCount() + 1; }
}
EOF
for name in low lowclean high; do
  "$cxx" -c -o "$work/objects/$name.o" "$work/objects/$name.cpp" || exit 2
done
"$ar" qc "$work/objects/libquib_shell.a" "$work/objects/low.o"
"$ar" qc "$work/objects/libquib_shellclean.a" "$work/objects/lowclean.o"
"$ar" qc "$work/objects/libquib_screens.a" "$work/objects/high.o"
tree=$(make_tree symbols '')
expect "symbols used downwards only" pass "every symbol of the 2 libraries" \
  "$tree" "src=$work/objects/libquib_shellclean.a" "src/screens=$work/objects/libquib_screens.a"
expect "symbol of a higher library" fail \
  'quib_shell (src) uses Quib::HighCount() [_ZN4Quib9HighCountEv], defined in quib_screens (src/screens), which is not below it' \
  "$tree" "src=$work/objects/libquib_shell.a" "src/screens=$work/objects/libquib_screens.a"

exit $failed
