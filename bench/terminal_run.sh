#!/bin/bash
# terminal_run.sh BUILD_DIR [ENTRIES]: tunelore on a tmux terminal of 80x25 against the same run
# with its output going to a file (see terminal_run.py). Leaves the table in
# BUILD_DIR/whole_run/terminal.md.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [ENTRIES]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
if [ ! -x "$build/bin/tunelore" ]; then
  echo "$0: $build/bin/tunelore is missing; build first" >&2
  exit 1
fi
exec /usr/bin/python3 "$here/terminal_run.py" "$build" "$build/whole_run" "$@"
