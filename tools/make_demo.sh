#!/bin/bash
# make_demo.sh BUILD_DIR: builds a small Renegade BBS under BUILD_DIR/demo, shows its music
# listing, runs "tunelore MODS.DIR 2" on it on this terminal and shows the listing again, so
# that a newcomer sees what the program does; then the same on a BBS laid out as Renegade's
# Y2K releases and later lay it out (148-byte listing records, nine extended lines); then the
# first BBS again with "tunelore --all-formats MODS.DIR 2", which describes its S3M, XM and IT
# modules too (real ones, from tests/fixtures/modules).
#
#   BUILD_DIR/demo/DATA/       FBASES.DAT, MODS.DIR, GENERAL.DIR, EXTENDED.DAT
#   BUILD_DIR/demo/FILES/MODS/ the music area: modules, a ZIP, an ARJ and an LZH, ...
#   BUILD_DIR/demo/TL/         the start directory, with TUNELORE.CFG
#   BUILD_DIR/demo/y2k/        the later BBS, laid out the same way
#   BUILD_DIR/demo/formats/    the first BBS again, for the run with --all-formats
#
# tools/demo_bbs.py describes the BBS: modules from our generator, archives made by the real
# zip, arj and jlha. Drive C: is the host's "/", so the configuration names the data folder
# and the adapters in BUILD_DIR/bin as C:\... paths.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
demo=$build/demo
bin=$build/bin
for program in tunelore dirview PKUNZIP.EXE ARJ.EXE LHARC.EXE; do
  if [ ! -x "$bin/$program" ]; then
    echo "$0: $bin/$program is missing; build first (make build)" >&2
    exit 1
  fi
done
for tool in zip arj jlha; do
  if ! command -v $tool >/dev/null; then
    echo "$0: the archiver '$tool' is missing; run make deps" >&2
    exit 1
  fi
done

rm -rf "$demo"
mkdir -p "$demo"

bold=$(tput bold 2>/dev/null || true)
plain=$(tput sgr0 2>/dev/null || true)
heading() { printf '\n%s== %s ==%s\n\n' "$bold" "$1" "$plain"; }

# On a terminal, wait for the newcomer before tunelore takes the screen and after it ends:
# each word a line of its own, then the prompt alone, so that none passes 80 columns.
wait_for_enter() {
  if [ -t 0 ] && [ -t 1 ]; then
    printf '\n%s' "$bold"
    printf '%s\n' "$@"
    printf '(press Enter) %s' "$plain"
    read -r _
  fi
}

# demo_run DIR OPTIONS [--y2k]: makes the BBS under DIR, shows MODS.DIR, runs tunelore with
# OPTIONS (a word, or "") on it and shows what changed.
demo_run() {
  local dir=$1
  local options=$2
  shift 2
  heading "The demo BBS under $dir"
  /usr/bin/python3 "$source_dir/tools/demo_bbs.py" "$dir" "$bin" "$@"

  heading "MODS.DIR before the run"
  "$bin/dirview" "$dir/DATA/MODS.DIR" | tee "$dir/before.txt"

  wait_for_enter "Next: tunelore ${options:+$options }MODS.DIR 2, started in" "$dir/TL."
  # tunelore's windows end at column 79; start it on a clear screen so column 80 is blank too.
  [ -t 1 ] && tput clear 2>/dev/null || true
  local status=0
  # shellcheck disable=SC2086 # no options, or one word
  (cd "$dir/TL" && TUNELORE_DRIVES=${drives:-} "$bin/tunelore" $options MODS.DIR 2) || status=$?
  wait_for_enter "tunelore has ended. Next: the listing after the run."

  heading "MODS.DIR after the run (tunelore ended with code $status)"
  "$bin/dirview" "$dir/DATA/MODS.DIR" | tee "$dir/after.txt"

  heading "What changed"
  diff -u --label before --label after "$dir/before.txt" "$dir/after.txt" || true
  echo
  echo "The copies from before the run are in $dir/TL/backup; run the demo again to start afresh."
}

demo_run "$demo" ""
wait_for_enter "Next: the same on a BBS of Renegade's Y2K releases and later."
demo_run "$demo/y2k" "" --y2k
wait_for_enter "Next: the same on a BBS of Renegade's releases of today (1.2x to 1.40)."
# Its DLPath fields hold 40 characters: the demo's folder is drive R:, as a sysop would map it.
drives="C=/;R=$demo/today" demo_run "$demo/today" "" --today
wait_for_enter "Next: the first BBS again, with --all-formats:" "its S3M, XM and IT modules too."
demo_run "$demo/formats" --all-formats
