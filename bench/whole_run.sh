#!/bin/bash
# whole_run.sh BUILD_DIR [SIZES...]: the whole-run benchmark of tunelore (see whole_run.py).
# Builds the floor program, makes the trees under BUILD_DIR/whole_run and prints the table,
# which it also leaves in BUILD_DIR/whole_run/results.md.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SIZES...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
for program in tunelore PKUNZIP.EXE; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "$0: $build/bin/$program is missing; build first" >&2
    exit 1
  fi
done
work=$build/whole_run
mkdir -p "$work"
cc -O2 -Wall -Wextra -o "$work/floor" "$here/floor.c"
exec /usr/bin/python3 "$here/whole_run.py" "$build" "$work" "$work/floor" "$@"
