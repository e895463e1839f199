#!/usr/bin/env bash
# The plug-in's own message thread with no window open: loads the LV2 bundle in jalv (the console
# host, no plug-in window) on a JACK server of its own with the dummy driver, and reads that thread's
# CPU time and wake-ups from the kernel's per-thread counters over SECONDS. Prints one line.
#
# Usage: scripts/measure-plugin-idle.sh LV2_BUNDLE_DIR [SECONDS]   (make bench runs it, 20 s)
set -euo pipefail

bundle="$(realpath "$1")"
seconds="${2:-20}"
uri="$(grep -B1 -m1 'a lv2:Plugin' "$bundle/manifest.ttl" | head -1 | tr -d '<> \t')"
thread_name="JUCE Plugin Mes"   # "JUCE Plugin Message Thread", as the kernel keeps it (15 bytes)

for tool in jackd jack_wait jalv; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed (make deps)"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/melvaro-plugin-idle-XXXXXX")"
pids=()
finish() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null || true
        wait "${pids[i]}" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT

export HOME="$work" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="melvaro-plugin-idle-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 30 > /dev/null 2>&1 \
    || { cat "$work/jackd.log"; echo "the JACK server did not start"; exit 1; }

# jalv reads commands from its input until it ends: keep it open.
mkfifo "$work/input"
LV2_PATH="$(dirname "$bundle")" jalv -n melvaro-idle "$uri" < "$work/input" > "$work/jalv.log" 2>&1 &
pids+=($!)
jalv_pid=$!
exec 3> "$work/input"

tid=""
for _ in $(seq 1 300); do
    for task in /proc/"$jalv_pid"/task/*; do
        if [ "$(cat "$task/comm" 2> /dev/null)" = "$thread_name" ]; then
            tid="${task##*/}"
        fi
    done
    [ -n "$tid" ] && break
    sleep 0.1
done
[ -n "$tid" ] || { cat "$work/jalv.log"; echo "no thread named '$thread_name' in jalv"; exit 1; }

# Time on the CPU in nanoseconds (schedstat: finer than stat's 10 ms ticks) and voluntary context
# switches (each a wake-up from a wait) of the thread.
cpu_ns() { awk '{ print $1 }' "/proc/$jalv_pid/task/$tid/schedstat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$jalv_pid/task/$tid/status"; }

sleep 2   # past the plug-in's start-up
cpu0="$(cpu_ns)" wakeups0="$(wakeups)" start="$(date +%s.%N)"
sleep "$seconds"
cpu1="$(cpu_ns)" wakeups1="$(wakeups)" end="$(date +%s.%N)"

awk -v ns="$((cpu1 - cpu0))" -v w="$((wakeups1 - wakeups0))" -v start="$start" -v end="$end" \
    'BEGIN { s = end - start; printf "plug-in message thread, no window (LV2 in jalv): %.2f %% of a core, %.0f wake-ups a second, over %.0f s\n", 100 * ns / 1e9 / s, w / s, s }'
