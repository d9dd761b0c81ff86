#!/usr/bin/env bash
# Fails when a library includes a header of a library above it, when code
# outside platform/sdl/ includes SDL, or, given the built libraries, when a
# library uses a symbol that only a library above it defines. The layers,
# their sources and what each stands on are the table cmake/layers.txt
# (LAYERS_TABLE names another), which the build reads too. platform/sdl/ is
# a backend of the platform layer: it sees only platform/ and SDL. A source
# under one of the table's top folders (platform/, framework/, src/) that
# belongs to no layer fails too.
# Includes are followed as the compiler finds them: a quoted name first
# beside the including file ("../screens/X.h" included), then from the
# source root, as an angle-bracket name is (<src/screens/X.h> included).
#   scripts/check-layers.sh [source root] [layer=library.a ...]
# e.g. scripts/check-layers.sh . src/ui=build/test/libquib_ui.a ...; NM
# names the nm to use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
table=${LAYERS_TABLE:-$here/../cmake/layers.txt}
root=${1:-$(dirname "$here")}
[ $# -gt 0 ] && shift
caller=$PWD
[ -f "$table" ] || { echo "check-layers: no layer table $table" >&2; exit 2; }
cd "$root"

# over[L]: the layers L stands on; specs and specLayers: each source
# pattern and its layer; tops: the folders the table's sources lie in.
declare -A over=() tops=()
specs=() specLayers=()
while read -r layer _ sources standsOn _; do
  [ -z "$layer" ] || [[ "$layer" == \#* ]] && continue
  [ -n "${standsOn:-}" ] || { echo "check-layers: $table: the line of $layer has too few columns" >&2; exit 2; }
  [ "$standsOn" = - ] && standsOn=""
  # Only on layers of earlier lines: the table can hold no cycle.
  for lower in ${standsOn//,/ }; do
    [ -n "${over[$lower]+set}" ] ||
      { echo "check-layers: $table: $layer stands on $lower, which is no layer of an earlier line" >&2; exit 2; }
  done
  over[$layer]=${standsOn//,/ }
  specs+=("$sources") specLayers+=("$layer")
  tops[${sources%%/*}]=1
done <"$table"

# below[L]: every layer under L, each between spaces.
declare -A below=()
collect_below() {
  local layer=$1 lower
  [ -n "${below[$layer]+set}" ] && return
  local all=" "
  for lower in ${over[$layer]}; do
    collect_below "$lower"
    all+="$lower ${below[$lower]# }"
  done
  below[$layer]=$all
}
for layer in "${!over[@]}"; do collect_below "$layer"; done

# Sets name to the layer of a path (a source file or an included header):
# "-" for what is none of ours, "?" for ours but of no layer.
declare -A layerCache=()
layer_of() {
  if [ -n "${layerCache[$1]+set}" ]; then
    name=${layerCache[$1]}
    return
  fi
  local i spec best=-1
  name=-
  [ -n "${tops[${1%%/*}]+set}" ] && [[ "$1" == */* ]] && name="?"
  for i in "${!specs[@]}"; do
    spec=${specs[$i]}
    case "$spec" in
      */\*) [ "${1%/*}" = "${spec%/\*}" ] || continue ;;
      */) [[ "$1" == "$spec"* ]] || continue ;;
      *) [ "$1" = "$spec" ] || continue ;;
    esac
    if [ ${#spec} -gt $best ]; then
      best=${#spec} name=${specLayers[$i]}
    fi
  done
  layerCache[$1]=$name
}

# May layer $1 use layer $2?
allowed() {
  [ "$1" = "$2" ] || [[ "${below[$1]}" == *" $2 "* ]]
}

# Sets path to $1 with "." and ".." folded away (a ".." above the root stays).
normalize() {
  local -a parts out=()
  local part
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case "$part" in
      '' | .) ;;
      ..) if [ ${#out[@]} -gt 0 ] && [ "${out[-1]}" != .. ]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  printf -v path '%s/' "${out[@]}"
  path=${path%/}
}

failures=()

check_includes() {
  local dirs=() d
  for d in $(printf '%s\n' "${!tops[@]}" | sort); do
    [ -d "$d" ] && dirs+=("$d")
  done
  [ ${#dirs[@]} -gt 0 ] || { echo "check-layers: no sources under $root" >&2; exit 2; }

  local file lineNo quote header from dir
  local pattern='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([\"<])([^\">]+)[\">]'
  while IFS= read -r file; do
    layer_of "$file"
    [ "$name" = "?" ] && failures+=("$file: belongs to no layer (README, Layout)")
  done < <(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) | sort)
  while IFS= read -r match; do
    [[ "$match" =~ $pattern ]] || continue
    file=${BASH_REMATCH[1]} lineNo=${BASH_REMATCH[2]} quote=${BASH_REMATCH[3]} header=${BASH_REMATCH[4]}
    layer_of "$file"
    from=$name
    [ "$from" = "-" ] || [ "$from" = "?" ] && continue
    if [[ "$header" =~ ^(SDL2/)?SDL[_.A-Za-z0-9]*\.h$ ]]; then
      [ "$from" = "platform/sdl" ] ||
        failures+=("$file:$lineNo: includes $header, but only platform/sdl/ may see SDL")
      continue
    fi
    dir=${file%/*}
    if [ "$quote" = '"' ] && { [ -f "$dir/$header" ] || [[ "$header" == ./* || "$header" == ../* ]]; }; then
      normalize "$dir/$header"
    else
      normalize "$header"
    fi
    layer_of "$path"
    case "$name" in
      -) ;;
      "?") failures+=("$file:$lineNo: $from includes $header ($path), which belongs to no layer") ;;
      *) allowed "$from" "$name" ||
           failures+=("$file:$lineNo: $from includes $header ($path), of $name, which is not below it") ;;
    esac
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include' "${dirs[@]}" | sort -t: -k1,1 -k2,2n)
}

# Every symbol a library leaves undefined that one of the given libraries
# defines must be defined by the library itself or one below it.
check_symbols() {
  local nm=${NM:-nm} spec layer archive lib other
  local table allowedPairs
  table=$(mktemp) allowedPairs=$(mktemp)
  for spec in "$@"; do
    layer=${spec%%=*} archive=${spec#*=}
    [[ "$archive" == /* ]] || archive=$caller/$archive
    [ -n "${over[$layer]+set}" ] || { echo "check-layers: no layer $layer" >&2; exit 2; }
    [ -f "$archive" ] || { echo "check-layers: no library $archive" >&2; exit 2; }
    lib=$(basename "$archive" .a) lib=${lib#lib}
    # Portable output: "name type [value size]"; archive members appear as
    # lines of one field.
    "$nm" -g -P --defined-only "$archive" 2>/dev/null |
      awk -v l="$layer" -v b="$lib" 'NF >= 2 && $2 != "U" && $2 != "w" { print l "\t" b "\tD\t" $1 }' >>"$table"
    "$nm" -u -P "$archive" 2>/dev/null |
      awk -v l="$layer" -v b="$lib" 'NF >= 2 && ($2 == "U" || $2 == "w") { print l "\t" b "\tU\t" $1 }' >>"$table"
    for other in "${!over[@]}"; do
      allowed "$layer" "$other" && printf '%s\t%s\n' "$layer" "$other" >>"$allowedPairs"
    done
  done
  local found
  found=$(awk -F'\t' '
    FNR == NR { ok[$1 SUBSEP $2] = 1; next }
    $3 == "D" { defs[$1 SUBSEP $4] = 1; if (!(($4 SUBSEP $1) in seen)) { seen[$4 SUBSEP $1] = 1; definers[$4] = definers[$4] $1 "\t" $2 "\n" }; next }
    { uses[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        split(uses[i], u, "\t")
        if ((u[1] SUBSEP u[4]) in defs || !(u[4] in definers)) continue
        m = split(definers[u[4]], d, "\n"); good = 0; other = ""
        for (j = 1; j < m; j++) {
          split(d[j], f, "\t")
          if ((u[1] SUBSEP f[1]) in ok) good = 1
          else if (other == "") other = f[2] " (" f[1] ")"
        }
        if (!good) print u[2] " (" u[1] ")\t" u[4] "\t" other
      }
    }' "$allowedPairs" "$table" | sort -u)
  rm -f "$table" "$allowedPairs"
  [ -n "$found" ] || return 0
  local user symbol definer
  while IFS=$'\t' read -r user symbol definer; do
    failures+=("$user uses $(echo "$symbol" | c++filt) [$symbol], defined in $definer, which is not below it")
  done <<<"$found"
}

check_includes
[ $# -gt 0 ] && check_symbols "$@"

if [ ${#failures[@]} -gt 0 ]; then
  echo "Includes or symbols that go against the layer order (${table#$here/../}):" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  echo "layers: every include and every symbol of the $# libraries keeps to the layer order"
else
  echo "layers: every include keeps to the layer order"
fi
