#!/bin/bash
# run_fuzzers.sh BIN_DIR SECONDS: runs every *_fuzz program in BIN_DIR for SECONDS each, with
# a corpus kept beside BIN_DIR and seeds made here. Fails when any fuzzer finds a fault.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR SECONDS" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
seconds=$2
corpora="$bin/../fuzz-corpus"

# A 31-sample module header and a 15-sample one, as starting points for the analysis.
seed_modules() {
  local dir=$1
  mkdir -p "$dir"
  { printf 'cosmic drift'; head -c 1068 /dev/zero; printf 'M.K.'; head -c 3 /dev/zero; } >"$dir/seed_mk"
  { printf 'old tune'; head -c 37 /dev/zero; printf '\100'; head -c 1033 /dev/zero; } >"$dir/seed_15"
  printf 'Extended Module: ' >"$dir/seed_xm"
}

# Small archives of each kind, made by zip, arj and jlha: a file, one in a folder, a link.
seed_archives() {
  local dir=$1 kind=$2 work
  mkdir -p "$dir"
  work=$(mktemp -d)
  mkdir "$work/sub"
  printf 'tune' >"$work/song.mod"
  printf 'deep' >"$work/sub/deep.mod"
  ln -s song.mod "$work/link.mod"
  case $kind in
    zip) (cd "$work" && zip -q -y -r "$dir/seed.zip" song.mod sub link.mod) ;;
    arj) (cd "$work" && arj a -r -y "$dir/seed.arj" song.mod sub >/dev/null) ;;
    lzh) (cd "$work" && jlha a "$dir/seed.lzh" song.mod sub/deep.mod link.mod >/dev/null) ;;
  esac
  rm -rf "$work"
}

shopt -s nullglob
status=0
ran=0
for fuzzer in "$bin"/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus="$corpora/$name"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$corpora/$name-")
  if [ "$name" = mod_header_fuzz ]; then
    seed_modules "$corpus"
    options+=(-dict="$here/mod_header.dict" -max_len=1200)
  elif [ "$name" = module_formats_fuzz ]; then
    # The real modules of the tests, and the MOD seeds, to start from; a load must stay
    # within five seconds and a gigabyte.
    seed_modules "$corpus"
    cp "$here/../fixtures/modules/"*.{it,s3m,xm} "$corpus/"
    options+=(-max_len=200000 -timeout=5 -rss_limit_mb=1024)
  elif [[ "$name" == *_listing_fuzz ]]; then
    # Real archives made by the real tools to start from.
    seed_archives "$corpus" "${name%%_*}"
    options+=(-max_len=4096)
  else
    options+=(-max_len=256)
  fi
  echo "== $name for $seconds s"
  if ! "$fuzzer" "${options[@]}" "$corpus"; then
    echo "$name found a fault; see $corpora/$name-*" >&2
    status=1
  fi
  ran=$((ran + 1))
done
# What the ZIP and LZH corpora list against what unzip and lhasa list on the same bytes.
if [ -x "$bin/list_archive" ] && ! python3 "$here/differential.py" "$bin" "$corpora"; then
  echo "the listings differ from unzip's or lhasa's; see above" >&2
  status=1
fi
if [ "$ran" -eq 0 ]; then
  echo "$0: no *_fuzz programs in $bin" >&2
  exit 1
fi
exit $status
