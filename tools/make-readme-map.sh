#!/usr/bin/env bash
# Draws the README's map, the declination of 15/03/1996 over the model's rectangle, with the
# program of a build tree, and makes the PNG small with pngquant (a palette of 32 colours) when it
# is installed.
# Usage: tools/make-readme-map.sh [BUILD_DIR]   (build/ by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/docs/images/declinacao-1996-03-15.png
"$build/vort" --map 15/03/1996 --output "$out"
if command -v pngquant >/dev/null; then
  pngquant 32 --speed 1 --strip --force --output "$out" "$out"
else
  echo "pngquant is not installed: the PNG is left as vort wrote it" >&2
fi
ls -l "$out"
