#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Tessarin needs.
# Safe to run again: apt-get skips what is already there. Needs root (as on a fresh machine).
set -euo pipefail
packages=(
    cmake ninja-build g++ clang-14 lld-14 libclang-rt-14-dev clang-format-14 pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libcli11-dev libicu-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev libpng-dev zlib1g-dev
    libcurl4-openssl-dev ca-certificates
    libcpp-httplib-dev libssl-dev openssl
    libdbus-1-dev dbus-daemon
    python3 xvfb xauth dunst
    librsvg2-bin dpkg-dev file desktop-file-utils appstream lintian
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
