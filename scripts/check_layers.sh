#!/usr/bin/env bash
# Fails when a source file includes a header of a layer its own layer may not use,
# when a plain C++ layer includes Qt, or when code outside src/platform/ includes
# a system interface directly. The allowed edges come from the build (CMakeLists.txt
# at the top, VOSTEL_USES_<layer>), one argument per layer:
#   check_layers.sh <src dir> platform= app=platform config="app platform" ...
# src/app/main.cpp is the composition root: it may include every layer.
set -uo pipefail
src=$1
shift
declare -A uses
for edge in "$@"; do uses[${edge%%=*}]=" ${edge#*=} "; done

# Sets `layer` to the layer a path under src/ belongs to (ui/core before ui).
layer_of() {
  case $1 in
    ui/core/*) layer=uicore ;;
    ui/*) layer=ui ;;
    *) layer=${1%%/*} ;;
  esac
}

plain=" app config net uicore "
system='^#include <(sys/|unistd\.h|arpa/|netinet/|netdb\.h|ifaddrs\.h|fcntl\.h|poll\.h|signal\.h|iconv\.h|pulse/|sndfile\.h|xcb/)'
broken=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  [[ $rel == app/main.cpp ]] && continue
  layer_of "$rel"
  own=$layer
  [[ -n ${uses[$own]+x} ]] || { echo "$rel: folder is no layer of the build"; broken=1; continue; }
  include='^#include "([a-z]+/[^"]+)"'
  while IFS= read -r line; do
    [[ $line =~ $include ]] || continue
    target=${BASH_REMATCH[1]}
    layer_of "$target"
    [[ $layer == "$own" || ${uses[$own]} == *" $layer "* ]] && continue
    echo "$rel: includes $target, but $own may use only:${uses[$own]}"
    broken=1
  done <"$file"
  if [[ $plain == *" $own "* ]] && grep -qE '^#include <Q' "$file"; then
    echo "$rel: $own is plain C++ and may not include Qt"
    broken=1
  fi
  if [[ $own != platform ]] && grep -qE "$system" "$file"; then
    echo "$rel: system interfaces are reached through src/platform/ only"
    broken=1
  fi
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
[[ $broken == 0 ]] && echo "layers: every include follows the allowed edges"
exit $broken
