#!/usr/bin/env bash
# What the game in a window costs of one core: runs the real binary without a display (SDL's
# dummy video driver) on the main menu and in level 1's first phase, and prints the process's
# CPU time (user + system, from /proc) over 20 s of wall time in each.
#
#   bench/window_cpu.sh [BINARY [WxH]]     (default build/app/fondelix at 576x768)
set -euo pipefail
bin=${1:-build/app/fondelix}
size=${2:-576x768}
width=${size%x*}
height=${size#*x}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME EVENTS SECONDS FROM TO: the share between wall seconds FROM and TO of the run.
measure() {
    printf "%b" "$2" >"$work/$1.events"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --size "$size" --seconds "$3" --seed 1 \
        --clock 1800000000 --data "$work/data-$1" --events "$work/$1.events" >/dev/null 2>"$work/$1.err" &
    local pid=$!
    sleep "$4"
    local c0 t0 c1 t1
    c0=$(cpu $pid)
    t0=$(date +%s.%N)
    sleep $(($5 - $4))
    c1=$(cpu $pid)
    t1=$(date +%s.%N)
    wait $pid
    awk -v c="$((c1 - c0))" -v hz="$ticks" -v t0="$t0" -v t1="$t1" -v name="$1" -v size="$size" \
        'BEGIN { printf "%s at %s: %.1f %% of one core\n", name, size, 100 * c / hz / (t1 - t0) }'
}

# The taps into level 1 of app/scripts/level1.events (a 768x1024 window), scaled to this one.
tap() {
    awk -v t="$1" -v x="$2" -v y="$3" -v w="$width" -v h="$height" \
        'BEGIN { printf "%s tap %.2f %.2f\\n", t, x * w / 768, y * h / 1024 }'
}

measure "main menu" "" 30 8 28
measure "level 1" "$(tap 7.483 381 351.44)$(tap 16.683 379 560)" 45 23 43
