#!/usr/bin/env bash
# A pad dragged a little and let go over the Standalone's own window: on X11 the window is offered
# its own drag first, and must neither show it as a drop nor import it. The pad's export file, taken
# by no program, is removed again; the settings the app leaves hold the factory preset's slots and
# Live Scale mode as before.
#
# Usage: standalone_own_drag.sh STANDALONE_APP STATE_READER SCREENSHOTS
app="$1"
reader="$2"
SCREENSHOTS="$3"
TEST_NAME=own-drag
source "$(dirname "$0")/real_window.sh"

# Pads (312 + 97 i, 304, 88, 150) of the 1000 x 772 design space; the window opens 1000 wide.
PAD_2=(453 379)

start_session
chords="$HOME/Music/Melvaro/Chords"

step "the app opens and starts past the first-run overlay"
start_standalone "$app"

step "pad 2 is pressed, moved 40 px within the window and let go"
drag_between $((content_x + PAD_2[0])) $((content_y + PAD_2[1])) $((content_x + PAD_2[0] + 40)) $((content_y + PAD_2[1]))
# The drag wrote the pad's file; no program took it, so its end removes it.
exported_then_removed() { [ -d "$chords" ] && [ -z "$(files_in "$chords")" ]; }
poll 20 exported_then_removed || fail "the pad's export file stayed in $chords: $(files_in "$chords")"
settled 312 304 672 150
keep_screenshot 02-after-own-drag

step "the close button quits the app; its settings are as before the drag"
quit_standalone "$reader"
expect_state "param mode 0" "still Live Scale mode"
expect_state "slotsCustom 0" "the slots are still the factory preset's"
expect_state "bankIndex 0" "the preset's bank"
expect_state "presetIndex 0" "the preset"
[ "$failures" -eq 0 ] || exit 1
echo "Standalone own drag passed"
