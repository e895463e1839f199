#!/usr/bin/env bash
# The Standalone app's window resized to shapes other than the design's 1000 x 772, as a window
# manager or a host may do: the whole design must show, scaled by the smaller of width / 1000 and
# height / 772 and centred, the rest of the window in the background colour, and clicks must land
# where the design is drawn (the first-run overlay's START, then the first pad, which the readout
# must answer). Each shape leaves a screenshot in SCREENSHOTS. Then its paints must not clear
# what they are about to cover, and, unmapped, the window must leave the message thread at rest.
# Where gdb may not attach to the app (Yama's ptrace scope 1 or more for a user who is not root, a
# container without ptrace), the clears go uncounted: every other check still runs, and the test
# then ends as skipped, saying why.
#
# Usage: standalone_window_shape.sh STANDALONE_APP SCREENSHOTS
app="$1"
SCREENSHOTS="$2"
TEST_NAME=shape
source "$(dirname "$0")/real_window.sh"

# Points and regions of the 1000 x 772 design space (see standalone_first_use.sh).
START_BUTTON=(500 591)
OVERLAY_KEYS=(299 364 402 82)
PAD_1=(356 379)
READOUT_LEFT=(312 72 88 172)
BACKGROUND="#0F070E"

start_session

step "the app opens at 1000 x 772"
start_app "$SCREENSHOTS/app.log" "$app"
wait_for_window "$app_pid" '^Melvaro$'
read_geometry "$window"
[ "$win_w" -eq 1008 ] && [ "$win_h" -eq 806 ] || fail "window is ${win_w}x${win_h}, expected 1008x806 (a 1000 x 772 editor)"
# Without a window manager the app draws JUCE's own title bar: the editor sits 4 px in and 30 down.
editor_x=$((win_x + 4)) editor_y=$((win_y + 30))

# use_shape W H: resizes the window so that the editor is W x H, and sets the design's place on the
# screen: scale (the smaller of W / 1000 and H / 772), left and top (the centring, whole pixels).
use_shape() {
    local w="$1" h="$2"
    xdotool windowsize "$window" $((w + 8)) $((h + 34))
    resized() { read_geometry "$window"; [ "$win_w" -eq $((w + 8)) ] && [ "$win_h" -eq $((h + 34)) ]; }
    poll 20 resized || fail "the window did not take the size $((w + 8))x$((h + 34)) (it is ${win_w}x${win_h})"
    read -r scale left top < <(awk -v w="$w" -v h="$h" 'BEGIN {
        s = (w * 0.772 < h + 1) ? w / 1000 : h / 772
        printf "%.6f %d %d\n", s, int ((w - 1000 * s) / 2 + 0.5), int ((h - 772 * s) / 2 + 0.5) }')
    content_x="$editor_x" content_y="$editor_y" content_w="$w" content_h="$h"
}

# at X Y: the screen point, relative to the editor, of a design point.
at() {
    awk -v x="$1" -v y="$2" -v s="$scale" -v l="$left" -v t="$top" 'BEGIN { printf "%d %d\n", l + x * s + 0.5, t + y * s + 0.5 }'
}

# area X Y W H: a design region as a region relative to the editor, shrunk by one pixel all round.
area() {
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v s="$scale" -v l="$left" -v t="$top" \
        'BEGIN { printf "%d %d %d %d\n", l + x * s + 1, t + y * s + 1, w * s - 2, h * s - 2 }'
}

# The colour of one pixel relative to the editor, as #RRGGBB.
pixel() {
    import -window root -crop "1x1+$((editor_x + $1))+$((editor_y + $2))" +repage -depth 8 txt:- 2> /dev/null \
        | sed -n 2p | grep -o '#[0-9A-F]\{6\}'
}

# expect_whole_design NAME: the design's top-left and bottom-right corners are drawn inside the window
# (its frame is not the background), the bands beside it show only the background, and a screenshot
# is kept.
expect_whole_design() {
    local name="$1"
    painted $(area 312 716 672 40) || fail "$name: the output bars (the design's bottom) were never drawn"
    settled $(area 312 716 672 40)
    local x y
    for corner in "4 4" "995 767"; do
        read -r x y < <(at $corner)
        [ "$(pixel "$x" "$y")" != "$BACKGROUND" ] || [ "$(pixel $((x + 1)) "$y")" != "$BACKGROUND" ] \
            || { keep_screenshot "$name-cut"; fail "$name: the design's corner ($corner) is not drawn at ($x, $y)"; }
    done
    if [ "$left" -gt 2 ]; then
        [ "$(pixel $((left / 2)) $((content_h / 2)))" = "$BACKGROUND" ] || fail "$name: the band left of the design is not the background"
        [ "$(pixel $((content_w - left / 2)) $((content_h / 4)))" = "$BACKGROUND" ] || fail "$name: the band right of the design is not the background"
    fi
    if [ "$top" -gt 2 ]; then
        [ "$(pixel $((content_w / 2)) $((top / 2)))" = "$BACKGROUND" ] || fail "$name: the band above the design is not the background"
        [ "$(pixel $((content_w / 2)) $((content_h - top / 2)))" = "$BACKGROUND" ] || fail "$name: the band below the design is not the background"
    fi
    keep_screenshot "$name"
}

step "a wide window, 1200 x 700: the design scaled to the height, centred across"
use_shape 1200 700
expect_whole_design 01-wide
click_until_changed 02-wide-started $(at "${START_BUTTON[@]}") $(area "${OVERLAY_KEYS[@]}")
click_until_changed 03-wide-pad-played $(at "${PAD_1[@]}") $(area "${READOUT_LEFT[@]}")

step "a tall window, 900 x 900: the design scaled to the width, centred up and down"
use_shape 900 900
expect_whole_design 04-tall
click_until_changed 05-tall-preset-tab $(at 812 28) $(area 190 86 120 40)

step "the window animating: an opaque window is not cleared before each paint"
# The app's window is opaque, so JUCE repaints an area without clearing it first (carried patch
# 0004); the readout's frames, 30 a second, would otherwise each clear their area. gdb counts the
# framework's image clears over the readout's next ten paints, then lets the app go on.
gdb_script="$SCREENSHOTS/count-clears.gdb"
cat > "$gdb_script" <<'GDB'
set pagination off
set $clears = 0
set $paints = 0
break juce::Image::clear
commands 1
silent
set $clears = $clears + 1
continue
end
break BraskReadout::paint
commands 2
silent
set $paints = $paints + 1
if $paints < 10
continue
end
end
continue
printf "paints %d\n", $paints
printf "clears %d\n", $clears
detach
GDB
timeout 120 gdb -p "$app_pid" -batch -nx -x "$gdb_script" > "$SCREENSHOTS/count-clears.log" 2>&1
skipped=""
if grep -q "^ptrace: Operation not permitted" "$SCREENSHOTS/count-clears.log"; then
    yama="no Yama ptrace scope"
    [ -r /proc/sys/kernel/yama/ptrace_scope ] && yama="Yama ptrace_scope $(cat /proc/sys/kernel/yama/ptrace_scope)"
    skipped="the clears were not counted: gdb may not attach to the app here (ptrace: Operation not permitted;"
    skipped+=" $yama, user $(id -un))"
    echo "   $skipped"
else
    paints="$(sed -n 's/^paints //p' "$SCREENSHOTS/count-clears.log")"
    clears="$(sed -n 's/^clears //p' "$SCREENSHOTS/count-clears.log")"
    echo "   over ${paints:-?} frames of the readout the window's paints cleared ${clears:-?} areas"
    [ "$paints" = 10 ] || { cat "$SCREENSHOTS/count-clears.log"; fail "gdb did not see the readout's frames"; }
    [ "$clears" = 0 ] || fail "the window's paints cleared ${clears:-?} areas first (expected none)"
fi
app_running || fail "the app did not survive gdb"

step "the window unmapped: the message thread rests between the app's timers"
# Out of sight the window paints nothing and its sync returns at once; what still wakes the message
# thread is the timers (the sync's 33 ms, the preset step's 50 ms, the app's 500 ms), about 55 times
# a second. JUCE 7.0.5's repaint timer alone would add 100 (see the carried patch 0003).
voluntary_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$app_pid/task/$app_pid/status"; }
xdotool windowunmap "$window"
sleep 2
before="$(voluntary_switches)"
sleep 5
rate=$(( ($(voluntary_switches) - before) / 5 ))
echo "   the message thread woke $rate times a second"
[ "$rate" -lt 100 ] || fail "with the window unmapped the message thread woke $rate times a second (expected under 100)"
xdotool windowmap "$window"

step "the app quits"
app_running || { cat "$SCREENSHOTS/app.log"; fail "the app died"; }
kill -TERM "$app_pid"
poll 30 eval '! app_running' || fail "the app did not quit"
if grep -E "JUCE Assertion failure|Leaked objects detected" "$SCREENSHOTS/app.log"; then
    fail "the app reported an assertion or a leak"
fi
if [ -n "$skipped" ]; then
    echo "Standalone window shapes passed, but skipped: $skipped"
    exit 77
fi
echo "Standalone window shapes passed"
