#!/bin/bash
# chroot_test.sh DEB: installs the package in a fresh, minimal Debian 12 (debootstrap, as
# root) and runs tunelore there on the demo BBS, whose music area holds a ZIP, an ARJ and an
# LZH archive, with unzip and lhasa absent: the package must bring all that a run needs.
# About half a minute with a near mirror; `make chroot-test` runs it, `make test` does not.
#
#   MIRROR   the Debian mirror (default: http://deb.debian.org/debian)
#   KEEP=1   leaves the chroot in place and says where
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
if [ "$(id -u)" != 0 ]; then
  echo "$0: debootstrap and chroot need root" >&2
  exit 1
fi
command -v debootstrap >/dev/null || { echo "$0: debootstrap is missing: apt-get install debootstrap" >&2; exit 1; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(realpath "$1")
mirror=${MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /tmp/tl-chroot-XXXXXX)

cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  if [ "${KEEP:-0}" = 1 ]; then echo "The chroot is left in $root"; else rm -rf "$root"; fi
}
trap cleanup EXIT

echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { cat "$root.log" >&2; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$root/apt.log" 2>&1 ||
  { cat "$root/apt.log" >&2; exit 1; }
for absent in unzip lhasa; do
  if in_root sh -c "command -v $absent" >/dev/null; then
    echo "FAIL: $absent is installed in the chroot" >&2
    exit 1
  fi
done
echo "unzip and lhasa are not installed"

# The demo BBS, made here with the real archivers under the path it has in the chroot (its
# FBASES.DAT and TUNELORE.CFG name the folders as the chroot sees them), and moved there.
bbs=$(mktemp -d /tmp/tl-bbs-XXXXXX)
/usr/bin/python3 "$source_dir/tools/demo_bbs.py" "$bbs" /usr/lib/tunelore >/dev/null
mv "$bbs" "$root$bbs"
echo "TUNELORE.CFG, as the package's tunelore-setup reads it:"
in_root sh -c "cd $bbs/TL && tunelore-setup --show"

echo "== tunelore MODS.DIR 2 in the chroot"
status=0
in_root sh -c "cd $bbs/TL && tunelore MODS.DIR 2" </dev/null >"$root/run.txt" 2>&1 || status=$?
in_root dirview "$bbs/DATA/MODS.DIR" >"$root/after.txt"
cat "$root/after.txt"
failed=0
if [ "$status" != 0 ]; then
  echo "FAIL: tunelore ended with code $status:" >&2
  cat "$root/run.txt" >&2
  failed=1
fi
# The summary lines of the three archives' modules, as the demo makes them.
for expected in '"chip chop" - Length 3.  4 samples.' '"space trip" - Length 6.  12 samples.' \
                '"retro wave" - Length 3.  5 samples.'; do
  if ! grep -qF "$expected" "$root/after.txt"; then
    echo "FAIL: the listing lacks $expected" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "PASS: ZIP, ARJ and LZH entries described in a fresh Debian 12"
exit "$failed"
