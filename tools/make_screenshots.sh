#!/usr/bin/env bash
# Redraws the README's pictures of the play screen, docs/screenshots/*.png, from the scripts of
# tests/screenshots (540 x 960, SDL's software renderer, no display needed).
#   tools/make_screenshots.sh [TESSARIN_BINARY]   (default: builds build/release/tessarin)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-}
if [ -z "$binary" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target tessarin >/dev/null
    binary=$root/build/release/tessarin
fi
out=$root/docs/screenshots
mkdir -p "$out"
limit=$((300 * 1024))
for name in fresh_run bonus_mode metal_strike; do
    script=$root/tests/screenshots/$name.scn
    if ! grep -qx 'screen 540 960' "$script"; then
        echo "$script: the README's pictures are 540 x 960; the script asks for another size" >&2
        exit 1
    fi
    "$binary" --data "$root/data" --screenshot "$out/$name.png" --script "$script"
    size=$(stat -c %s "$out/$name.png")
    echo "$out/$name.png: $((size / 1024)) KiB"
    if [ "$size" -ge "$limit" ]; then
        echo "$out/$name.png is too big for the README (300 KiB at most)" >&2
        exit 1
    fi
done
