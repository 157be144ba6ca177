#!/usr/bin/env bash
# Installs a Tessarin .deb on a fresh Debian 12 root, as a player would, and checks that it works and
# that removing it leaves nothing behind but the player's own files. The root is a minimal debootstrap
# (cached as a tarball, FRESH_BASE), entered with chroot; apt fetches the dependencies the package
# names. Needs root and the network. Takes a few minutes, so it is not part of every CI run.
# Usage: scripts/check-fresh-install.sh [DEB]   (default: the one scripts/package.sh made)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build/package/tessarin_*.deb 2>/dev/null | head -n 1)}
[ -f "$deb" ] || { echo "check-fresh-install: no package; make one with scripts/package.sh" >&2; exit 2; }
base=${FRESH_BASE:-${TMPDIR:-/tmp}/fresh-base.tar}
if [ ! -f "$base" ]; then
    command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
    mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    made=$(mktemp -d)
    debootstrap --variant=minbase bookworm "$made" ${mirror:+"$mirror"} >"$made.log" 2>&1 ||
        { echo "check-fresh-install: debootstrap failed (see $made.log)" >&2; exit 2; }
    tar -C "$made" -cf "$base" . && rm -rf "$made" "$made.log"
fi

fresh=$(mktemp -d)
cleanup() {
    for m in dev/pts dev sys proc; do umount -l "$fresh/$m" 2>/dev/null || true; done
    rm -rf "$fresh"
}
trap cleanup EXIT
tar -C "$fresh" -xf "$base"
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
cp /etc/apt/sources.list.d/debian.sources "$fresh/etc/apt/sources.list.d/" 2>/dev/null || true
cp "$deb" "$fresh/root/"
mount -t proc proc "$fresh/proc" && mount --rbind /sys "$fresh/sys" && mount --rbind /dev "$fresh/dev"

# A player's shell has /usr/games on its PATH, and no display here.
chroot "$fresh" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/games TERM=dumb \
    DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c '
every_path() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/cache \
        -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /root/tessarin_*.deb \) \
        -prune -o -print | sort
}
apt-get update -qq
every_path >/tmp/paths-before
dpkg-query -W -f "\${Package}\n" | sort >/tmp/packages-before
apt-get install -y -qq ./root/tessarin_*.deb >/dev/null
echo "installed: $(dpkg-query -W tessarin)"
dpkg-query -L tessarin | sort >/tmp/ours

cd "$(mktemp -d)"
tessarin --script - <<SCRIPT
prefs Tutorial bool true
start
until MainMenuGUIController.m_LoadingPanel.active == false 2
call MainMenuGUIController.Play
until scene == 1 3
plank 0 wood metal
strike left
frames 1
expect GameGUIController.m_CurrentScore == 1
SCRIPT
echo "a scenario ran from an empty folder"
SDL_VIDEODRIVER=dummy tessarin --seconds 2 2>/dev/null
echo "the game started under the dummy video driver"

apt-get purge -y -qq --autoremove tessarin >/dev/null
every_path >/tmp/paths-after
dpkg-query -W -f "\${Package}\n" | sort >/tmp/packages-after
# The package must be gone whole: none of its paths but the shared folders that were there before,
# and nothing named after the game outside the home folder, where the player'"'"'s files stay.
new_paths=$(comm -13 /tmp/paths-before /tmp/paths-after)
left=$( (comm -12 /tmp/ours <(echo "$new_paths"); echo "$new_paths" | grep -v "^/root/" | grep -i tessarin) | sort -u ||
    true)
if dpkg-query -W tessarin >/dev/null 2>&1 || [ -n "$left" ]; then
    echo "check-fresh-install: removing the package left these behind: $left" >&2
    exit 1
fi
echo "removed; the player'"'"'s own files stay: $(cd /root/.local/share/tessarin && ls | tr "\n" " ")"
kept=$(comm -13 /tmp/packages-before /tmp/packages-after | tr "\n" " ")
[ -z "$kept" ] || echo "kept by apt, which the base system recommends: $kept"
'
