#!/usr/bin/env bash
# The LV2 UI in a real LV2 host: jalv.gtk3 loads the bundle from the build tree (LV2_PATH) as a JACK
# client on a server with the dummy driver and shows the plug-in's own window embedded. A person
# picks the key F# in the first-run overlay, starts, and clicks the first pad; the pad's chord must
# come out of the plug-in's MIDI output (jack_midi_dump on it): the clicks reached the plug-in, and
# its audio thread played them in the key they set. Then pad 2 is dragged 40 px and let go over the
# plug-in's window: jalv's window takes no drop, so the pad's export file, taken by no program, is
# removed again. A drag taken out over the bare desktop and cancelled with Escape, while jalv has the
# keyboard focus, ends there and then (its export goes before the button comes up). Last the plug-in's resize corner is dragged out and
# back in: jalv's window must grow and shrink with it. Each step leaves a screenshot in SCREENSHOTS.
#
# Usage: lv2_ui_jalv.sh BUNDLE_DIR PLUGIN_URI SCREENSHOTS
bundle="$1"
uri="$2"
SCREENSHOTS="$3"
TEST_NAME=jalv
source "$(dirname "$0")/real_window.sh"

# Points and regions of the 1000 x 772 design space (see standalone_first_use.sh).
KEY_F_SHARP=(330 427)
KEY_F_SHARP_CHIP=(299 408 62 38)
START_BUTTON=(500 591)
START_BUTTON_AREA=(382 566 236 50)
OVERLAY_KEYS=(299 364 402 82)
PAD_1=(356 379)
PAD_1_AREA=(312 304 88 150)
PAD_2=(453 379)
PADS=(312 304 672 150)
F_SHARP=6

command -v jalv.gtk3 > /dev/null || fail "jalv.gtk3 is not installed (make deps)"
start_session

step "jalv.gtk3 opens the plug-in's UI"
export LV2_PATH
LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
start_app "$SCREENSHOTS/jalv.log" jalv.gtk3 --jack-name melvaro --exact-jack-name --no-menu "$uri"
jalv_pid="$app_pid"

# The plug-in's window is an X child of jalv's: the one of jalv's windows that is 1000 x 772.
editor_window() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$jalv_pid" '' 2> /dev/null); do
        read_geometry "$id"
        if [ "$win_w" -eq 1000 ] && [ "$win_h" -eq 772 ]; then
            plugin_window="$id"
            content_x="$win_x" content_y="$win_y" content_w=1000 content_h=772
            return 0
        fi
    done
    return 1
}
poll 60 editor_window || { cat "$SCREENSHOTS/jalv.log"; fail "no 1000 x 772 plug-in window in jalv within 60 s"; }
painted "${START_BUTTON_AREA[@]}" || fail "the first-run overlay was never drawn"
settled "${START_BUTTON_AREA[@]}"
keep_screenshot 01-jalv-first-run

step "the plug-in's MIDI output goes to a monitor"
midi_log="$SCREENSHOTS/midi.txt"
# A busy server may turn a client away now and then ("Cannot open ... client"): the monitor is
# started again if it went, and the connection asked for again until it stands.
start_monitor() {
    stdbuf -oL jack_midi_dump melvaro-monitor >> "$midi_log" 2>&1 &
    monitor_pid=$!
    session_pids+=($monitor_pid)
}
start_monitor
ports_ready() {
    kill -0 "$monitor_pid" 2> /dev/null || start_monitor
    jack_lsp 2> /dev/null | grep -qx 'melvaro-monitor:input' && jack_lsp 2> /dev/null | grep -qx 'melvaro:out'
}
poll 30 ports_ready || { jack_lsp; fail "the plug-in's MIDI output or the monitor's input is missing"; }
linked() { jack_lsp -c melvaro:out 2> /dev/null | grep -q 'melvaro-monitor:input'; }
link_monitor() { linked || { jack_connect melvaro:out melvaro-monitor:input > /dev/null 2>&1; linked; }; }
poll 30 link_monitor || fail "could not connect the plug-in's MIDI output to the monitor"

step "first-run overlay: key F#, start"
click_until_changed 02-key-f-sharp "${KEY_F_SHARP[@]}" "${KEY_F_SHARP_CHIP[@]}"
click_until_changed 03-started "${START_BUTTON[@]}" "${OVERLAY_KEYS[@]}"
grep -q "note on" "$midi_log" && fail "the plug-in played before any pad was clicked"

step "a click on the first pad plays its chord out of the plug-in"
click "${PAD_1[@]}"
played() { grep -q "note off" "$midi_log"; }
poll 30 played || { cat "$midi_log"; fail "no chord came out of the plug-in after the pad click"; }
settled "${PAD_1_AREA[@]}"
keep_screenshot 04-pad-played

# "  0: 90 36 64 note on  (channel  0): pitch  54, velocity 100": the lowest pitch is the root.
lowest="$(grep "note on" "$midi_log" | sed -E 's/.*pitch +([0-9]+).*/\1/' | sort -n | head -n 1)"
[ -n "$lowest" ] || fail "no note-on in the plug-in's output"
[ $((lowest % 12)) -eq "$F_SHARP" ] || { cat "$midi_log"; fail "the pad's chord starts on pitch $lowest, not on F# (the key picked)"; }
echo "ok: the pad played a chord on F# ($(grep -c "note on" "$midi_log") note-ons)"

step "pad 2 moved 40 px and let go over the plug-in's window: no program takes it, its file goes"
drag_between $((content_x + PAD_2[0])) $((content_y + PAD_2[1])) $((content_x + PAD_2[0] + 40)) $((content_y + PAD_2[1]))
chords="$HOME/Music/Melvaro/Chords"
exported_then_removed() { [ -d "$chords" ] && [ -z "$(files_in "$chords")" ]; }
poll 20 exported_then_removed || fail "the pad's export file stayed in $chords: $(files_in "$chords")"
settled "${PADS[@]}"
keep_screenshot 05-after-own-drag

step "Escape during a drag of pad 2 over the desktop ends it at once, though jalv has the keyboard: its file goes"
desktop=(1270 1010)
xdotool mousemove $((content_x + PAD_2[0])) $((content_y + PAD_2[1]))
sleep 0.2
xdotool mousedown 1
move_in_steps $((content_x + PAD_2[0])) $((content_y + PAD_2[1])) "${desktop[@]}"
hover "${desktop[@]}"
[ -n "$(files_in "$chords")" ] || fail "the drag wrote no export"
# jalv's window has the keyboard focus, as a window manager gives it.
host_window="$(window_of "$jalv_pid" 'Melvaro')"
xdotool windowfocus "$host_window" 2> /dev/null
[ "$(xdotool getwindowfocus 2> /dev/null)" = "$host_window" ] || fail "jalv's window did not get the keyboard focus"
xdotool key Escape
# The button is still held: only the cancel can have ended the drag.
poll 20 exported_then_removed || fail "Escape did not end the drag: its export stayed in $chords: $(files_in "$chords")"
xdotool mouseup 1
echo "ok: Escape ended the drag and its export went"

step "the resize corner grows the window, then shrinks it"
# The plug-in asks the host for each size its corner is dragged to (ui:resize); the host's window
# must follow, down as well as up. The corner is the editor's bottom-right 18 x 18 pixels.
jalv_window="$(window_of "$jalv_pid" 'Melvaro')"
[ -n "$jalv_window" ] || fail "no jalv window named Melvaro"
read_geometry "$jalv_window"
jalv_w="$win_w" jalv_h="$win_h"

# drag_corner DX DY: presses on the corner and drags it by (DX, DY) in small steps.
drag_corner() {
    read_geometry "$plugin_window"
    local x=$((win_x + win_w - 6)) y=$((win_y + win_h - 6)) i
    xdotool mousemove "$x" "$y"
    sleep 0.3
    xdotool mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove $((x + $1 * i / 10)) $((y + $2 * i / 10))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
}

# sized W H: the plug-in's window is W x H and jalv's window changed by as much as it did.
sized() {
    read_geometry "$plugin_window"
    [ "$win_w" -eq "$1" ] && [ "$win_h" -eq "$2" ] || return 1
    read_geometry "$jalv_window"
    [ "$win_w" -eq $((jalv_w + $1 - 1000)) ] && [ "$win_h" -eq $((jalv_h + $2 - 772)) ]
}

drag_corner 200 150
poll 20 sized 1200 922 || { keep_screenshot 06-corner-out-refused; fail "after dragging the corner out, the plug-in's window is not 1200 x 922 with jalv's window grown by as much"; }
read_geometry "$plugin_window"
content_x="$win_x" content_y="$win_y" content_w=1200 content_h=922
painted 1100 800 100 100 || fail "the grown window was never drawn"
keep_screenshot 06-corner-out

# Not below the size it opened at: suil's GTK 3 wrapper takes that size as the window's natural one.
drag_corner -100 -72
poll 20 sized 1100 850 || { keep_screenshot 07-corner-in-refused; fail "after dragging the corner in, the plug-in's window is not 1100 x 850 with jalv's window shrunk by as much"; }
read_geometry "$plugin_window"
content_x="$win_x" content_y="$win_y" content_w=1100 content_h=850
painted 1000 750 100 100 || fail "the shrunk window was never drawn"
keep_screenshot 07-corner-in

step "jalv.gtk3 closes the plug-in and its UI"
app_running || { cat "$SCREENSHOTS/jalv.log"; fail "jalv.gtk3 died"; }
kill -TERM "$jalv_pid"
expect_clean_exit "$SCREENSHOTS/jalv.log" "jalv.gtk3 with the plug-in"
echo "LV2 UI in jalv.gtk3 passed"
