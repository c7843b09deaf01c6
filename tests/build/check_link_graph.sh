#!/usr/bin/env bash
# Configures SOURCE in a scratch folder with `cmake --graphviz` and checks
# its link graph with link_cycles.py: exit 0 when no target's links go round
# a cycle, 1 when some do (they are listed), 2 when it cannot be checked.
# After "--", CHECK.py (a script beside this one) checks the graph instead,
# given the graph file and the ARGS.
#
#   check_link_graph.sh PYTHON3 SOURCE [CMAKE ARGS...] [-- CHECK.py ARGS...]
set -uo pipefail
python=$1 source=$2
shift 2
cmake_args=() check=(link_cycles.py)
while (($#)); do
  if [[ $1 == -- ]]; then
    shift
    check=("$@")
    break
  fi
  cmake_args+=("$1")
  shift
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/build"
# One graph file, without a file per target beside it.
printf 'set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n' \
  >"$work/build/CMakeGraphVizOptions.cmake"
if ! cmake -S "$source" -B "$work/build" -G Ninja --graphviz="$work/links.dot" "${cmake_args[@]}" \
     >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "check_link_graph.sh: cmake could not configure $source (its output is above)" >&2
  exit 2
fi
# Not exec: the trap must still remove the work folder afterwards.
"$python" "$here/${check[0]}" "$work/links.dot" "${check[@]:1}"
