#!/usr/bin/env bash
# MIDI files between the Standalone app and a file manager (pcmanfm) on one file system, both ways:
# a MIDI file dragged from the file manager onto the window fills the pads, and a pad dragged into
# the file manager's folder lands there as the pad's MIDI file (within one file system the file
# manager would rather move a file; the window offers copying only).
#
# Usage: standalone_file_manager.sh STANDALONE_APP STATE_READER FIXTURE_MID SCREENSHOTS
app="$1"
reader="$2"
fixture="$3"
SCREENSHOTS="$4"
TEST_NAME=file-manager
source "$(dirname "$0")/real_window.sh"

# Pads (312 + 97 i, 304, 88, 150) of the 1000 x 772 design space; the window opens 1000 wide.
PAD_2=(453 379)
PADS=(312 304 672 150)
READOUT=(560 120)   # a point on the readout, where a file is dropped

command -v pcmanfm > /dev/null || fail "pcmanfm is not installed (make deps)"
start_session
chords="$HOME/Music/Melvaro/Chords"
folder="$HOME/Dropped"
mkdir -p "$folder" "$HOME/.config/pcmanfm/default"
cp "$fixture" "$folder/progression.mid"
# A list view: the folder's first file is the first row.
printf '[ui]\nview_mode=list\nside_pane_mode=hidden\nshow_statusbar=0\n' > "$HOME/.config/pcmanfm/default/pcmanfm.conf"

step "the app opens and starts past the first-run overlay"
start_standalone "$app"

step "the file manager shows the folder below the app's window"
# Without a window manager windows go where they are told: the app to the top, the file manager
# below it.
xdotool windowmove "$window" 0 0
at_top() { read_geometry "$window"; [ "$win_x" -eq 0 ] && [ "$win_y" -eq 0 ]; }
poll 20 at_top || fail "the app's window did not move to the top of the screen"
content_x=$((win_x + 4)) content_y=$((win_y + 30))
pcmanfm --new-win "$folder" > "$SCREENSHOTS/pcmanfm.log" 2>&1 &
session_pids+=($!)
fm_pid=$!
fm_window=""
fm_found() {
    fm_window="$(xdotool search --all --onlyvisible --pid "$fm_pid" --name '^Dropped$' 2> /dev/null | head -n 1)"
    [ -n "$fm_window" ]
}
poll 60 fm_found || fail "the file manager's window did not appear"
fm_x=0 fm_y=$((win_y + win_h + 4))
xdotool windowmove "$fm_window" "$fm_x" "$fm_y" windowsize "$fm_window" 1280 $((1024 - fm_y))
# The list: its first row (the fixture, alone in the folder) about 95 px down, free space below it.
FILE_ROW=($((fm_x + 250)) $((fm_y + 105)))
FREE_SPACE=($((fm_x + 600)) $((fm_y + 170)))
fm_ready() {
    local colours
    colours="$(import -window root -crop "600x60+$((fm_x + 160))+$((fm_y + 90))" +repage png:- 2> /dev/null | identify -format '%k' - 2> /dev/null)"
    [ "${colours:-0}" -gt 2 ]
}
poll 30 fm_ready || fail "the file manager never showed its folder"
import -window root -crop "1280x$((1024 - fm_y))+0+$fm_y" +repage "$SCREENSHOTS/02-file-manager.png" 2> /dev/null

step "a MIDI file dragged from the file manager onto the window fills the pads"
before="$(region_hash "${PADS[@]}")"
drag_between "${FILE_ROW[@]}" $((content_x + READOUT[0])) $((content_y + READOUT[1]))
pads_changed() { [ "$(region_hash "${PADS[@]}")" != "$before" ]; }
poll 20 pads_changed || { keep_screenshot 03-not-dropped; fail "the dropped file changed no pad"; }
settled "${PADS[@]}"
keep_screenshot 03-dropped

step "pad 2 dragged into the file manager's folder lands there as a MIDI file"
drag_between $((content_x + PAD_2[0])) $((content_y + PAD_2[1])) "${FREE_SPACE[@]}"
landed=""
pad_file_landed() {
    landed="$(files_in "$folder" | grep -v '^progression.mid$' | head -n 1)"
    [ -n "$landed" ]
}
poll 20 pad_file_landed || fail "no file landed in the folder (it holds: $(files_in "$folder"))"
exported="$chords/$(files_in "$chords" | head -n 1)"
# The file manager may still be copying: wait until the copy is whole.
whole() { cmp -s "$exported" "$folder/$landed"; }
poll 20 whole || fail "$landed is not the pad's export file $exported"
[ "$(head -c 4 "$folder/$landed")" = MThd ] || fail "$landed is not a MIDI file"
echo "ok: $landed landed, a copy of the pad's file"
import -window root -crop "1280x$((1024 - fm_y))+0+$fm_y" +repage "$SCREENSHOTS/04-pad-landed.png" 2> /dev/null

step "the close button quits the app; its settings hold the dropped file's chords"
quit_standalone "$reader"
expect_state "param mode 1" "the drop switched to Chord Presets"
expect_state "slotsCustom 1" "the slots are the file's"
expect_state "presetLabel progression" "the slots are named after the file"
[ "$failures" -eq 0 ] || exit 1
echo "Standalone and file manager passed"
