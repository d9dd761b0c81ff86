#!/usr/bin/env bash
# Runs every test case of every test program alone, one process per case,
# with the arguments and environment ctest gives the program, and lists the
# cases that fail. A case that passes in the ordinary run but fails here
# leans on something an earlier case left behind.
#   scripts/test-alone.sh [test|asan|debug] [REGEX]
# REGEX picks ctest tests by name (e.g. 'tests_ispy$'). CTEST_PARALLEL_LEVEL
# sets the jobs. It takes a while (a process per case); for developers, not CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-test}
pick=${2:-}
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
"$root/scripts/setup.sh" "$kind"
build="$root/build/$kind"
logs="$build/test-alone"
rm -rf "$logs"
mkdir -p "$logs"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One line per case: ctest name, working folder, environment, command (the
# last two split by \x1f), case name; tab between fields.
cd "$build"
ctest --show-only=json-v1 ${pick:+-R "$pick"} | python3 -c '
import json, os, subprocess, sys
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not any(arg.startswith("--gtest_") for arg in command):
        continue
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    folder = props.get("WORKING_DIRECTORY", ".")
    env = props.get("ENVIRONMENT", [])
    listing = subprocess.run([command[0], "--gtest_list_tests"], cwd=folder, check=True, text=True,
                             capture_output=True, env=dict(os.environ, **dict(e.split("=", 1) for e in env)))
    suite = None
    for line in listing.stdout.splitlines():
        name = line.split("#")[0].strip()
        if not name or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = name
        elif suite:
            print("\t".join([test["name"], folder, "\x1f".join(env), "\x1f".join(command), suite + name]))
' > "$logs/cases.tsv"

run_case() {
    local name folder env command case log
    IFS=$'\t' read -r name folder env command case <<< "$1"
    local -a vars args
    IFS=$'\x1f' read -r -a vars <<< "$env"
    IFS=$'\x1f' read -r -a args <<< "$command"
    log="$2/$name/${case//\//_}.log"
    mkdir -p "$2/$name"
    if (cd "$folder" && env "${vars[@]}" timeout 900 "${args[@]}" "--gtest_filter=$case") > "$log" 2>&1; then
        rm -f "$log"
    else
        printf 'FAILED %s %s\n' "$name" "$case"
    fi
}
export -f run_case

set +e
tr '\n' '\0' < "$logs/cases.tsv" | xargs -0 -n1 -P "$jobs" bash -c 'run_case "$2" "$1"' _ "$logs" \
    | sort > "$logs/failed.txt"
set -e
total=$(wc -l < "$logs/cases.tsv")
failed=$(wc -l < "$logs/failed.txt")
cat "$logs/failed.txt"
[ "$failed" -eq 0 ] || echo "logs of the failed cases: $logs/<test>/<case>.log"
echo "$total cases run alone, $failed failed"
[ "$failed" -eq 0 ]
