#!/usr/bin/env bash
# Checks what a build folder installs and packages, quickly enough for every CI run: the desktop entry
# (desktop-file-validate), the AppStream metainfo (appstreamcli, offline), one version everywhere,
# the installed game finding its data from an empty folder, the package's dependencies (libcurl's
# and ICU's among them) and the Debian package under lintian.
# Lintian's errors fail the check; its warnings and notes are printed.
# Usage: scripts/check-package.sh [BUILD_DIR]   (default build/gcc; configured as scripts/test.sh does)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/gcc}" && pwd)

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cached CMAKE_INSTALL_PREFIX)" != /usr ] || [ "$(cached CMAKE_INSTALL_BINDIR)" != games ]; then
    echo "check-package: $build installs under $(cached CMAKE_INSTALL_PREFIX)/$(cached CMAKE_INSTALL_BINDIR);" \
        "a Debian package needs -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null

desktop-file-validate "$stage/usr/share/applications/tessarin.desktop"
appstreamcli validate --no-net --explain "$stage"/usr/share/metainfo/*.metainfo.xml

# The release notes are written by hand; a new version must not ship with the old ones on top.
game="$stage/usr/games/tessarin"
version=$("$game" --version | sed 's/^tessarin //')
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$stage"/usr/share/metainfo/*.metainfo.xml | head -n 1)
zcat "$stage/usr/share/doc/tessarin/changelog.gz" >"$work/changelog"
changelog=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
if [ "$release" != "$version" ] || [ "$changelog" != "$version" ]; then
    echo "check-package: the game is $version, the metainfo's newest release $release," \
        "the changelog's $changelog" >&2
    exit 1
fi

# Nothing of the game is under /usr here: the staged copy must find its own data.
mkdir "$work/empty"
(cd "$work/empty" && XDG_DATA_HOME="$work/player" XDG_CONFIG_HOME="$work/player" "$game" --script - <<'SCRIPT'
prefs Tutorial bool true
load 1
plank 0 wood metal
strike left
frames 1
expect GameGUIController.m_CurrentScore == 1
SCRIPT
)

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/tessarin_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
*libsdl2-2.0-0*) ;;
*) echo "check-package: the package's dependencies were not read from the binary: '$depends'" >&2; exit 1 ;;
esac
# The game loads libcurl at its first request and ICU at its first date, where dpkg-shlibdeps cannot
# see them.
case "$depends" in
*libcurl4*) ;;
*) echo "check-package: the package does not depend on libcurl4: '$depends'" >&2; exit 1 ;;
esac
case "$depends" in
*libicu[0-9]*) ;;
*) echo "check-package: the package does not depend on ICU's library: '$depends'" >&2; exit 1 ;;
esac
lintian --fail-on error --display-info "$deb"
echo "check-package: $(basename "$deb") has no lintian error; it depends on $depends"
