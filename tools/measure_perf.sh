#!/usr/bin/env bash
# Measures the game beside the performance floor (../shared/perf-floor: the least a 540 x 960 SDL2 sprite
# game costs on this machine) in the same run and the same renderer setup, and prints the figures and
# the ratios against the targets as a Markdown table.
#
#   tools/measure_perf.sh [RUNS] [SECONDS]     (default 3 runs of 10 s per config, after one warm-up)
#
# TESSARIN=path/to/tessarin (default: builds build/release/tessarin), PERF_FLOOR=folder of the floor's
# sources, PERF_OUT=folder for the raw figures (default: a fresh folder under /tmp). The floor is copied
# and built under /tmp, never in the tree. PERF_CPUS=6,7 runs every program and Xvfb on those cores
# only (taskset), PERF_DISPLAY=N tries display :N first (default 97), PERF_CONFIGS="x11-sw" measures
# only the configs named (default "dummy x11-sw"). Needs Xvfb, xdotool and GNU time.
#
# Programs: the floor's variant A (clear and present) and B (200 sprites and a text); the game on its
# main menu (idle), on the play screen striking by itself (--autoplay: ten strikes a second on wood, so
# the punch meter, the score, the slides and the particles keep changing the picture), and on the play
# screen with its window unmapped (X11 only: xdotool windowunmap). The menu and the play screen are each
# measured twice: a first start, on an empty raster cache (XDG_CACHE_HOME emptied before every run), and
# a second start, on the cache the run before it left.
#
# Configs: SDL's dummy video driver (no display; software renderer), and X11 under Xvfb with SDL's
# software renderer drawing straight into the window (SDL_FRAMEBUFFER_ACCELERATION=0). Every program
# is started through the floor's ./launch, which stamps the time and then execs it, so start-up counts
# from the exec for both; peak memory comes from /usr/bin/time -v; CPU is sampled from /proc over the
# same steady window for both (from 1.5 s after the start to 1 s before the end; for a hidden window,
# from 0.5 s after it was hidden).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
seconds=${2:-10}
floor_src=${PERF_FLOOR:-$root/../shared/perf-floor}
out=${PERF_OUT:-$(mktemp -d /tmp/tessarin-perf.XXXXXX)}
mkdir -p "$out"

game=${TESSARIN:-}
if [ -z "$game" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target tessarin >/dev/null
    game=$root/build/release/tessarin
fi
game=$(realpath "$game")

floor=$out/floor
rm -rf "$floor"
cp -r "$floor_src" "$floor"
chmod -R u+w "$floor"
(cd "$floor" && python3 gen_svgs.py >/dev/null && ./build.sh)
# The same floor with the game's outside libraries in use (tools/perf/floor_with_libraries.cpp): what
# they cost by themselves, so the game's own share of the figures can be told apart.
(cd "$floor" && g++ -std=c++20 -O2 -Dmain=FloorMain -c floor.cpp -o floor.o \
    $(pkg-config --cflags sdl2) &&
    g++ -std=c++20 -O2 "$root/tools/perf/floor_with_libraries.cpp" floor.o -o floor-libraries \
        $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf libcurl icu-uc icu-i18n))

# The game keeps its preferences and window size under HOME: a fresh one for the whole measurement, so the
# first run starts on none and every later one on what the runs before it saved, as a returning player's.
home=$out/home
rm -rf "$home"
mkdir -p "$home"

pin=()
if [ -n "${PERF_CPUS:-}" ]; then pin=(taskset -c "$PERF_CPUS"); fi
configs=${PERF_CONFIGS:-dummy x11-sw}
display=:${PERF_DISPLAY:-97}
while [ -e "/tmp/.X${display#:}-lock" ]; do display=:$((${display#:} + 1)); done
# -noreset: by default Xvfb resets (and compiles its keymap again) whenever its last client leaves, and
# a program started straight after waits for that; every program here starts straight after another.
"${pin[@]}" Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
now() { date +%s.%N; }

raw=$out/raw.tsv
: >"$raw"

# The game's raster cache: "first" empties it before every run, "second" keeps what the run before made.
cache=$out/cache

# run CONFIG SUBJECT HIDE CACHE ENV... -- PROGRAM ARGS...
run() {
    local config=$1 subject=$2 hide=$3 start=$4
    shift 4
    local envs=()
    while [ "$1" != "--" ]; do
        envs+=("$1")
        shift
    done
    shift
    local i
    for i in $(seq 0 "$runs"); do
        local timefile=$out/time.txt
        # A second start's warm-up run fills the cache for the runs after it.
        if [ "$start" = first ] || { [ "$start" = second ] && [ "$i" = 0 ]; }; then
            rm -rf "$cache"
        fi
        (cd "$floor" && exec env HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_CACHE_HOME="$cache" "${envs[@]}" \
            "${pin[@]}" /usr/bin/time -v -o "$timefile" ./launch "$@" >"$out/stdout.txt" 2>"$out/stderr.txt") &
        local wrapper=$! pid=""
        local started
        started=$(now)
        while [ -z "$pid" ]; do
            pid=$(pgrep -P "$wrapper" | head -1 || true)
            [ -n "$pid" ] || sleep 0.01
        done
        sleep 1.5
        if [ "$hide" = hide ]; then
            local window
            window=$(DISPLAY=$display xdotool search --sync --onlyvisible --pid "$pid" | head -1)
            DISPLAY=$display xdotool windowunmap "$window"
            sleep 0.5
        fi
        local c1 x1 t1 c2 x2 t2
        c1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$xvfb") t1=$(now)
        sleep "$(awk -v s="$seconds" -v a="$started" -v b="$t1" 'BEGIN { print s - 1 - (b - a) }')"
        c2=$(cpu_ticks "$pid") x2=$(cpu_ticks "$xvfb") t2=$(now)
        wait "$wrapper"
        local cpu xcpu rss
        cpu=$(awk -v a="$c1" -v b="$c2" -v t="$ticks_per_second" -v d="$(awk -v a="$t1" -v b="$t2" 'BEGIN{print b-a}')" \
            'BEGIN { printf "%.1f", 100 * (b - a) / t / d }')
        xcpu=$(awk -v a="$x1" -v b="$x2" -v t="$ticks_per_second" -v d="$(awk -v a="$t1" -v b="$t2" 'BEGIN{print b-a}')" \
            'BEGIN { printf "%.1f", 100 * (b - a) / t / d }')
        rss=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$timefile")
        printf '%s\t%s\t%d\tcpu_pct=%s xvfb_cpu_pct=%s maxrss_kb=%s %s\n' "$config" "$subject" "$i" "$cpu" "$xcpu" \
            "$rss" "$(grep -h -E '^(timing|mode=)' "$out/stdout.txt" | sed 's/ (.*//')" >>"$raw"
    done
}

dummy=(SDL_VIDEODRIVER=dummy)
x11=(DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
for config in $configs; do
    if [ "$config" = dummy ]; then envs=("${dummy[@]}"); else envs=("${x11[@]}"); fi
    run "$config" floor-A show - "${envs[@]}" -- ./floor --variant A --seconds "$seconds"
    run "$config" floor-B show - "${envs[@]}" -- ./floor --variant B --seconds "$seconds"
    run "$config" floor-B-libraries show - "${envs[@]}" -- ./floor-libraries --variant B --seconds "$seconds"
    for start in first second; do
        run "$config" "menu-$start" show "$start" "${envs[@]}" -- "$game" --data "$root/data" --screen 0 \
            --seconds "$seconds" --timing
        run "$config" "play-$start" show "$start" "${envs[@]}" -- "$game" --data "$root/data" --screen 1 \
            --seconds "$seconds" --timing --autoplay
    done
    if [ "$config" = x11-sw ]; then
        run "$config" hidden hide second "${envs[@]}" -- "$game" --data "$root/data" --screen 1 \
            --seconds "$seconds" --timing
    fi
done

python3 - "$raw" "$seconds" <<'EOF'
import collections, re, statistics, sys

raw, seconds = sys.argv[1], float(sys.argv[2])
rows = collections.defaultdict(list)
for line in open(raw):
    config, subject, run, rest = line.rstrip("\n").split("\t", 3)
    if run != "0":  # run 0 warms the caches and is left out
        rows[(config, subject)].append(dict(re.findall(r"(\w+)=(\S+)", rest)))

def med(config, subject, key):
    values = [float(r[key]) for r in rows[(config, subject)] if key in r]
    return statistics.median(values) if values else float("nan")

def span(config, subject, key, digits=1):
    values = sorted(float(r[key]) for r in rows[(config, subject)] if key in r)
    if not values:
        return "-"
    if len(values) == 1:
        return f"{values[0]:.{digits}f}"
    return f"{statistics.median(values):.{digits}f} ({values[0]:.{digits}f}–{values[-1]:.{digits}f})"

def verdict(ok):
    return "ok" if ok else "**missed**"

configs = [c for c in ("dummy", "x11-sw") if (c, "floor-B") in rows]
n = len(rows[(configs[0], "floor-B")])
print(f"Median of {n} runs of {seconds:g} s each (min–max in brackets), after one warm-up run. A first start "
      "runs on an empty raster cache, a second start on the one the run before it left.\n")
print("| config | program | CPU % (steady) | Xvfb CPU % | start to first frame, ms | peak RSS, MiB | frames | longest frame, ms |")
print("|---|---|---|---|---|---|---|---|")
programs = ("floor-A", "floor-B", "floor-B-libraries", "menu-first", "menu-second", "play-first", "play-second", "hidden")
for config in configs:
    for subject in programs:
        if (config, subject) not in rows:
            continue
        xvfb = span(config, subject, "xvfb_cpu_pct") if config != "dummy" else "-"
        rss = [float(r["maxrss_kb"]) / 1024 for r in rows[(config, subject)]]
        frames = span(config, subject, "frames", 0)
        longest = span(config, subject, "longest_frame_ms")
        name = subject if subject.startswith("floor") else f"game {subject.replace('-', ', ')} start"
        if subject == "floor-B-libraries":
            name = "floor-B with the game's libraries"
        if subject == "hidden":
            name = "game hidden"
        print(f"| {config} | {name} | {span(config, subject, 'cpu_pct')} | {xvfb} | "
              f"{span(config, subject, 'startup_ms')} | {statistics.median(rss):.1f} | {frames} | {longest} |")

# The five targets; CPU and pacing from the second starts (what a player has on every start after the
# first), start-up and memory from both.
print("\n| config | target | game | limit | ratio | verdict |")
print("|---|---|---|---|---|---|")
missed = 0
def row(config, target, game, limit, ratio, ok):
    global missed
    missed += 0 if ok else 1
    print(f"| {config} | {target} | {game} | {limit} | {ratio} | {verdict(ok)} |")
for config in configs:
    fa, fb = med(config, "floor-A", "cpu_pct"), med(config, "floor-B", "cpu_pct")
    menu, play = med(config, "menu-second", "cpu_pct"), med(config, "play-second", "cpu_pct")
    row(config, "menu, idle CPU ≤ 0.5 × floor A", f"{menu:.1f} %", f"{0.5 * fa:.1f} %", f"{menu / fa:.2f} × A",
        menu <= 0.5 * fa)
    row(config, "playing CPU ≤ 0.6 × floor B", f"{play:.1f} %", f"{0.6 * fb:.1f} %", f"{play / fb:.2f} × B",
        play <= 0.6 * fb)
    fbs = med(config, "floor-B", "startup_ms")
    for subject in ("menu", "play"):
        for start, allowance in (("first", 30), ("second", 15)):
            s = med(config, f"{subject}-{start}", "startup_ms")
            row(config, f"{subject}, {start} start: first frame ≤ floor B + {allowance} ms", f"{s:.1f} ms",
                f"{fbs + allowance:.1f} ms", f"floor B + {s - fbs:.1f} ms", s <= fbs + allowance)
    fbm = med(config, "floor-B", "maxrss_kb") / 1024
    for subject in ("menu", "play"):
        for start in ("first", "second"):
            m = med(config, f"{subject}-{start}", "maxrss_kb") / 1024
            row(config, f"{subject}, {start} start: peak memory ≤ floor B + 10 MiB", f"{m:.1f} MiB",
                f"{fbm + 10:.1f} MiB", f"floor B + {m - fbm:.1f} MiB", m <= fbm + 10)
    # Pacing where every frame changes: an idle menu need not present a frame that would look the same.
    fps = [float(r["frames"]) / seconds for r in rows[(config, "play-second")]]
    longest = [float(r["longest_frame_ms"]) for r in rows[(config, "play-second")]]
    row(config, "play: frame pacing 60 ± 0.5 fps, longest < 33 ms",
        f"{min(fps):.2f}–{max(fps):.2f} fps, longest {max(longest):.1f} ms", "59.5–60.5 fps, 33 ms", "-",
        all(abs(f - 60) <= 0.5 for f in fps) and max(longest) < 33)
print(f"\n{'All targets are met.' if missed == 0 else f'{missed} missed.'}")
print("\nWhat the game's outside libraries cost by themselves (floor B with libcurl started and making one HTTPS request "
      "beside it, and ICU formatting a date, against floor B):\n")
print("| config | start to first frame | peak memory |")
print("|---|---|---|")
for config in configs:
    ds = med(config, "floor-B-libraries", "startup_ms") - med(config, "floor-B", "startup_ms")
    dm = (med(config, "floor-B-libraries", "maxrss_kb") - med(config, "floor-B", "maxrss_kb")) / 1024
    print(f"| {config} | floor B + {ds:.1f} ms | floor B + {dm:.1f} MiB |")
EOF
echo "raw figures: $raw" >&2
