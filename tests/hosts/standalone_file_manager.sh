#!/usr/bin/env bash
# MIDI files between the Standalone app and a file manager (pcmanfm) on one file system, both ways:
# a MIDI file dragged from the file manager onto the window fills the pads, and a pad dragged into
# the file manager's folder lands there as the pad's MIDI file (within one file system the file
# manager would rather move a file; the window offers copying only). The export a drop was taken
# from is kept, also when a wheel notch or a right click came during the drag, which must neither
# end the drag nor cost the window its next click, and when the drag left the folder over the bare
# desktop and came back. Escape cancels a drag, and quitting the app ends one: nothing lands, and
# the export no program took goes.
#
# Usage: standalone_file_manager.sh STANDALONE_APP STATE_READER FIXTURE_MID SCREENSHOTS
app="$1"
reader="$2"
fixture="$3"
SCREENSHOTS="$4"
TEST_NAME=file-manager
source "$(dirname "$0")/real_window.sh"

# Pads (312 + 97 i, 304, 88, 150) of the 1000 x 772 design space; the window opens 1000 wide.
PAD_1=(356 379)
PAD_2=(453 379)
PADS=(312 304 672 150)
READOUT=(560 120)              # a point on the readout, where a file is dropped
READOUT_LEFT=(312 72 88 172)   # the readout's chord name and notes start here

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

# drag_pad_into_folder NAME DRAG...: drags pad 2 into the folder with the command DRAG (given pad
# 2's place and the folder's free space); a copy of the pad's export lands there whole and the
# export stays. The copy is then moved out, so that the list's free space stays free for the next drop.
landed_files=()
checked="$HOME/Checked"
mkdir -p "$checked"
second_row_empty() {
    local colours
    colours="$(import -window root -crop "600x20+$((fm_x + 160))+$((fm_y + 124))" +repage png:- 2> /dev/null | identify -format '%k' - 2> /dev/null)"
    [ "${colours:-0}" -eq 1 ]
}
drag_pad_into_folder() {
    local name="$1" before landed=""
    shift
    before="$(files_in "$folder")"
    "$@" $((content_x + PAD_2[0])) $((content_y + PAD_2[1])) "${FREE_SPACE[@]}"
    pad_file_landed() {
        landed="$(files_in "$folder" | grep -vxF -- "$before" | head -n 1)"
        [ -n "$landed" ]
    }
    poll 20 pad_file_landed || fail "no file landed in the folder (it holds: $(files_in "$folder"))"
    # The copy keeps the export's name; the file manager may still be copying: wait until it is whole.
    whole() { cmp -s "$chords/$landed" "$folder/$landed"; }
    poll 20 whole || fail "$landed is not the pad's export file (the exports: $(files_in "$chords"))"
    [ "$(head -c 4 "$folder/$landed")" = MThd ] || fail "$landed is not a MIDI file"
    landed_files+=("$landed")
    echo "ok: $landed landed, a copy of the pad's file"
    import -window root -crop "1280x$((1024 - fm_y))+0+$fm_y" +repage "$SCREENSHOTS/$name.png" 2> /dev/null
    mv "$folder/$landed" "$checked/"
    poll 20 second_row_empty || fail "the file manager still lists $landed"
}

step "pad 2 dragged into the file manager's folder lands there as a MIDI file"
drag_pad_into_folder 04-pad-landed drag_between

# with_click BUTTON X1 Y1 X2 Y2: drag_between with BUTTON clicked on the way.
with_click() {
    drag_between "$2" "$3" "$4" "$5" "$1"
}
for extra in "4 wheel-notch" "3 right-click"; do
    read -r button what <<< "$extra"
    step "pad 2 dragged into the folder with a $what on the way lands whole; the next click plays pad 1"
    drag_pad_into_folder "05-pad-landed-after-$what" with_click "$button"
    click_until_changed "06-pad-1-after-$what" "${PAD_1[@]}" "${READOUT_LEFT[@]}"
done

# The bare desktop, right of the app's window and above the file manager's.
DESKTOP=(1150 $((fm_y / 2)))
# out_and_back X1 Y1 X2 Y2: a drag from (X1, Y1) to (X2, Y2) that hovers there, leaves over the bare
# desktop, comes back and lets go there.
out_and_back() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    move_in_steps "$1" "$2" "$3" "$4" 8
    hover "$3" "$4"
    move_in_steps "$3" "$4" "${DESKTOP[@]}" 8
    hover "${DESKTOP[@]}"
    move_in_steps "${DESKTOP[@]}" "$3" "$4" 8
    hover "$3" "$4"
    xdotool mouseup 1
}
step "pad 2 dragged into the folder, out over the desktop and back in lands whole"
drag_pad_into_folder 07-pad-landed-after-leaving out_and_back

# start_drag_left_held: notes what the folder and the exports hold, then drags pad 2 over the
# folder's free space and keeps the button down there, for a drag that ends other than by a drop.
start_drag_left_held() {
    folder_before="$(files_in "$folder")" exports_before="$(files_in "$chords")"
    xdotool mousemove $((content_x + PAD_2[0])) $((content_y + PAD_2[1]))
    sleep 0.2
    xdotool mousedown 1
    move_in_steps $((content_x + PAD_2[0])) $((content_y + PAD_2[1])) "${FREE_SPACE[@]}" 8
    hover "${FREE_SPACE[@]}"
}
exported() { [ "$(files_in "$chords")" != "$exports_before" ]; }

step "pad 2 dragged into the folder and cancelled with Escape lands nothing; its export goes; the next click plays pad 1"
start_drag_left_held
# The keyboard focus goes to the file manager, as a window manager may give it: the drag's Escape
# must reach the drag all the same.
xdotool windowfocus "$fm_window" 2> /dev/null
[ "$(xdotool getwindowfocus 2> /dev/null)" = "$fm_window" ] || fail "the file manager did not get the keyboard focus"
exported || fail "the drag wrote no export"
xdotool key Escape
# The export goes when the drag ends with no drop sent (a drop sent would keep it), and the button is
# still held: only the cancel can have ended the drag.
poll 10 eval '! exported' || fail "the cancelled drag's export was not removed (the exports: $(files_in "$chords"))"
xdotool mouseup 1
[ "$(files_in "$folder")" = "$folder_before" ] || fail "a file landed from the cancelled drag: $(files_in "$folder")"
echo "ok: nothing landed and the export was removed"
click_until_changed 08-pad-1-after-escape "${PAD_1[@]}" "${READOUT_LEFT[@]}"

step "Alt+F4 (the close button's shortcut) quits the app during a drag into the folder: nothing lands, the drag's export goes; the settings hold the dropped file's chords"
start_drag_left_held
exported || fail "the drag wrote no export"
quit_standalone "$reader" alt+F4
xdotool mouseup 1
# A drop sent would have kept the export; the app is gone, so none can come now.
[ "$(files_in "$chords")" = "$exports_before" ] || fail "the export of the drag cut short stayed (the exports: $(files_in "$chords"))"
[ "$(files_in "$folder")" = "$folder_before" ] || fail "a file landed from the drag cut short: $(files_in "$folder")"
echo "ok: nothing landed and the drag's export was removed"
# The drops have settled: every export a program took is still there.
for landed in "${landed_files[@]}"; do
    [ -f "$chords/$landed" ] || fail "the export $landed was removed after the file manager took it"
done
echo "ok: the ${#landed_files[@]} exports the file manager took are kept"
expect_state "param mode 1" "the drop switched to Chord Presets"
expect_state "slotsCustom 1" "the slots are the file's"
expect_state "presetLabel progression" "the slots are named after the file"
[ "$failures" -eq 0 ] || exit 1
echo "Standalone and file manager passed"
