#!/bin/bash
# run_all.sh BUILD_DIR: every Google Benchmark program in BUILD_DIR/bin, then the whole-run
# benchmark of tunelore, the cost of its run log and its run on a terminal. Used by "make bench".
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shopt -s nullglob
for bench in "$build"/bin/*_bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
echo "== whole run"
"$here/whole_run.sh" "$build"
echo "== the run log"
/usr/bin/python3 "$here/log_run.py" "$build" "$build/whole_run"
echo "== every tracker format"
/usr/bin/python3 "$here/formats_run.py" "$build" "$build/whole_run"
echo "== archives"
/usr/bin/python3 "$here/archive_run.py" "$build" "$build/archive_run"
echo "== files on their own (--describe)"
/usr/bin/python3 "$here/describe_run.py" "$build" "$build/describe_run"
echo "== on a terminal"
"$here/terminal_run.sh" "$build"
