#!/usr/bin/env bash
# Builds the Debian package: build/package/tessarin_VERSION_ARCH.deb (optimised, with gcc, laid out as
# Debian keeps games: /usr/games and /usr/share). Installs what the build needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DTESSARIN_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/tessarin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tessarin_*.deb
