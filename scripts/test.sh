#!/usr/bin/env bash
# Builds and runs every test.   scripts/test.sh [test|asan|debug]
# The default build is optimised with debug information (build/test); asan
# runs the same tests under the address and undefined-behaviour sanitizers.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-test}
"$root/scripts/setup.sh" "$kind"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$root/build/$kind"
# The tests' temporary folders go in a folder of the tree's own, emptied on
# every run, so that a crashed or killed test never fills the machine's /tmp.
export TMPDIR="$root/build/$kind/tmp"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
# ctest lists skipped and failed tests after its summary; move the summary
# line ("100% tests passed, ...") to the end, where one looks for it.
set +e
# The optimised tree's replay tests play demo files at the recorded pace and
# mostly wait: they start first (their cost), and one job more than there
# are cores keeps the cores busy meanwhile.
jobs=$(nproc)
[ "$kind" != test ] || jobs=$((jobs + 1))
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$jobs}" 2>&1 | awk '
  !summary && /^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+/ { summary = $0; next }
  !summary { print; fflush(); next }
  /^$/ && !tail { next }
  { tail = tail $0 "\n" }
  END { if (summary) { printf "%s", tail; if (tail != "") print ""; print summary } }'
status=${PIPESTATUS[0]}
# What the tests left behind is a fault of the tests: name it.
left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 | wc -l)
if [ "$left" -gt 0 ]; then
  echo "temporary folders left behind: $left ($(du -sh "$TMPDIR" | cut -f1)) in $TMPDIR"
  find "$TMPDIR" -mindepth 1 -maxdepth 1 | head -5
fi
[ "$status" -ne 0 ] || rm -rf "$TMPDIR"
exit "$status"
