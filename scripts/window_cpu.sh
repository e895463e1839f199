#!/usr/bin/env bash
# The message thread's share of a core while the Standalone app's window is left open, measured from
# the kernel's per-thread counters (utime + stime in /proc/PID/task/TID/stat) over a fixed time, in
# the states a musician leaves it in. The app runs under its own Xvfb with a real audio thread
# (ALSA's default device played into a JACK server with the dummy driver), as the real-window tests
# run it. As a reference, the same is measured for jalv.gtk3 showing an x42 plug-in's window.
# Then how long a person waits to see what they did: from a pad's click to its chord in the readout,
# and from the window being mapped again to its content, on the X server (melvaro_screen_latency, of
# the benchmarks' build, or MELVARO_SCREEN_LATENCY). Run by scripts/bench.sh; the machine's other
# load moves the figures.
#
# Usage: window_cpu.sh STANDALONE_APP [SECONDS]
set -uo pipefail
app="$(realpath "$1")"
seconds="${2:-15}"
here="$(cd "$(dirname "$0")" && pwd)"
# JUCE puts the app in <build>/Melvaro_artefacts/<config>/Standalone/.
latency_tool="${MELVARO_SCREEN_LATENCY:-$(dirname "$app")/../../../benchmarks/melvaro_screen_latency}"
SCREENSHOTS="$(dirname "$app")/window-cpu"
TEST_NAME=window-cpu

for tool in Xvfb jalv.gtk3; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed (make deps)"; exit 1; }
done

# A display of our own, large enough for the window at 2000 x 1544.
source "$here/common.sh"
start_display 2200x1700x24 /dev/null || exit 1

source "$here/../tests/hosts/real_window.sh"
start_session
session_pids=("$xvfb_pid" "${session_pids[@]}")

# ticks PID: the main thread's (the message thread's) user and system time, in clock ticks.
ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/task/$1/stat"
}

# measure PID: the main thread's share of one core over the measuring time, in percent.
measure() {
    local before after
    before="$(ticks "$1")"
    sleep "$seconds"
    after="$(ticks "$1")"
    awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

rows=()
row() {
    rows+=("$(printf '| %s | %s |' "$1" "$2")")
    echo "$1: $2 %"
}

# click X Y: a left click at a point of the 1000 x 772 design space, at the window's scale.
scale=1
click_design() {
    xdotool mousemove "$(awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", content_x + v * s }')" \
                      "$(awk -v v="$2" -v s="$scale" 'BEGIN { printf "%d", content_y + v * s }')"
    sleep 0.5
    xdotool click 1
    sleep 1
}

# Moves the pointer off the window, so no hover is drawn while measuring.
park_pointer() {
    xdotool mousemove 2190 1690
    sleep 1
}

step "the Standalone app, past its first-run overlay"
start_app "$SCREENSHOTS/app.log" "$app"
wait_for_window "$app_pid" '^Melvaro$'
xdotool windowmove "$window" 0 0
sleep 1
read_geometry "$window"
# Without a window manager the app draws JUCE's own title bar: the editor sits 4 px in and 30 down.
frame() { content_x=$((win_x + 4)) content_y=$((win_y + 30)) content_w=$((win_w - 8)) content_h=$((win_h - 34)); }
frame
painted 382 566 236 50 || fail "the first-run overlay was never drawn"
connected() { jack_lsp -c 2> /dev/null | grep -q '^   Melvaro'; }
poll 30 connected || fail "the app's ALSA output never reached the JACK server"
click_until_changed started 500 591 299 364 402 82   # START, until the overlay's key chips are gone
park_pointer

keep_screenshot normal-1000
row "normal view, nothing playing, 1000 x 772" "$(measure "$app_pid")"

# Chords playing: the first pad clicked twice a second, each click a new chord and ripple.
click_design 356 379
( while :; do xdotool click 1; sleep 0.5; done ) &
clicker=$!
row "normal view, chords playing (a pad clicked twice a second), 1000 x 772" "$(measure "$app_pid")"
kill "$clicker"
wait "$clicker" 2> /dev/null
park_pointer

# screen_latency MODE COUNT RX RY RW RH ARGS...: the tool's median, fastest and slowest, for a region
# of the 1000 x 772 design (at scale 1).
latency_rows=()
screen_latency() {
    local mode="$1" count="$2" rx="$3" ry="$4" rw="$5" rh="$6"
    shift 6
    "$latency_tool" "$mode" "$count" $((content_x + rx)) $((content_y + ry)) "$rw" "$rh" "$@"
}
latency_row() {
    latency_rows+=("$(printf '| %s | %s |' "$1" "$2")")
    echo "$1: $2"
}
if [ -x "$latency_tool" ]; then
    # Pad 2 and pad 1 in turn, each a new chord in the readout's left part (its name); 30 clicks.
    latency_row "a pad's click to its chord in the readout, 1000 x 772 (30 clicks)" \
        "$(screen_latency clicks 30 312 72 88 172 $((content_x + 453)) $((content_y + 379)) $((content_x + 356)) $((content_y + 379)))"
    park_pointer
    # The key chips, which stand still, back on the screen after the window is mapped again.
    latency_row "the window mapped again to its content, 1000 x 772 (10 maps)" \
        "$(screen_latency map 10 20 92 250 66 "$window")"
else
    echo "No delay rows: $latency_tool is not built (make bench builds it)"
fi

xdotool windowsize "$window" 2008 1578
sleep 2
read_geometry "$window"
frame
scale=2
park_pointer
keep_screenshot window-2000
row "normal view, nothing playing, 2000 x 1544 (window ${win_w} x ${win_h})" "$(measure "$app_pid")"

# The orbit view with the engine on and four planets.
click_design 876 28    # ORBIT tab
click_design 415 95    # the Orbit Engine card
for _ in 1 2 3 4; do
    click_design 932 95   # + PLANET
done
park_pointer
keep_screenshot orbit-2000
row "orbit view, engine on, planets moving, 2000 x 1544" "$(measure "$app_pid")"

xdotool windowsize "$window" 1008 806
sleep 2
read_geometry "$window"
frame
scale=1
park_pointer
keep_screenshot orbit-1000
row "orbit view, engine on, planets moving, 1000 x 772" "$(measure "$app_pid")"

xdotool windowunmap "$window"
sleep 1
row "the window unmapped (orbit view, planets moving)" "$(measure "$app_pid")"
xdotool windowmap "$window"
sleep 1
row "mapped again (orbit view, planets moving, 1000 x 772)" "$(measure "$app_pid")"

stop "$app_pid"

fil4="http://gareus.org/oss/lv2/fil4#stereo"
if [ -d /usr/lib/lv2/fil4.lv2 ]; then
    step "the references: jalv.gtk3 showing the x42 fil4 equaliser's own window, then its generic controls"
    start_app "$SCREENSHOTS/jalv.log" jalv.gtk3 --jack-name fil4-ref --exact-jack-name "$fil4"
    sleep 10
    park_pointer
    row "jalv.gtk3 with x42 fil4's own window, idle (its UI thread)" "$(measure "$app_pid")"
    stop "$app_pid"
    start_app "$SCREENSHOTS/jalv-generic.log" jalv.gtk3 --generic-ui --jack-name fil4-ref --exact-jack-name "$fil4"
    sleep 10
    park_pointer
    row "jalv.gtk3 with fil4's generic controls, idle (its UI thread)" "$(measure "$app_pid")"
else
    echo "No reference rows: the x42 fil4 equaliser is not installed (apt-get install x42-plugins)"
fi

echo
echo "Message thread, % of one core, over ${seconds} s each ($(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)):"
echo
echo "| state | % of one core |"
echo "| --- | --- |"
printf '%s\n' "${rows[@]}"
if [ ${#latency_rows[@]} -gt 0 ]; then
    echo
    echo "What a person waits for, on the X server: median (fastest to slowest):"
    echo
    echo "| from | to the screen |"
    echo "| --- | --- |"
    printf '%s\n' "${latency_rows[@]}"
fi
