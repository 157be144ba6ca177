#!/usr/bin/env bash
# Checks the format and the layers' includes first (they take seconds), then builds and runs every
# test twice: gcc -O2, with a check of what that build installs and packages, then clang 14 with
# AddressSanitizer and UndefinedBehaviorSanitizer (linked with lld), which also runs the fuzz targets'
# short smoke runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

echo "== format and layers"
"$root/scripts/check-format.sh"
"$root/scripts/check-layers.py"

echo "== gcc 12, -O2"
# Laid out as the Debian package installs it, so that the package check below can use this build.
cmake -S "$root" -B "$root/build/gcc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$root/build/gcc" -j "$jobs"
ctest --test-dir "$root/build/gcc" -j "$jobs" --output-on-failure

echo "== what it installs and packages"
"$root/scripts/check-package.sh" "$root/build/gcc"

echo "== clang 14, ASan + UBSan"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTESSARIN_SANITIZE=ON >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure
