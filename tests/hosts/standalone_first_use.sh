#!/usr/bin/env bash
# A person's first use of the Standalone app, end to end on a real window: with a fresh HOME and an
# audio thread (ALSA's default device played into a JACK server with the dummy driver), the app
# opens on the first-run overlay, its process named Melvaro as ps and pgrep show it; a key and a
# mood are picked and the overlay is started away; a pad is played; the PRESETS tab opens the
# preset browser, where a factory preset is loaded; the ORBIT tab shows the orbit view, where a
# planet is added; then the window's close button quits the app.
# The settings file it leaves must hold what the clicks did, read back through the processor's own
# state reader. Each step leaves a screenshot in SCREENSHOTS.
#
# Usage: standalone_first_use.sh STANDALONE_APP STATE_READER SCREENSHOTS
app="$1"
reader="$2"
SCREENSHOTS="$3"
TEST_NAME=standalone
source "$(dirname "$0")/real_window.sh"

# Points and regions (x, y, width, height) of the 1000 x 772 design space; the window opens 1000
# wide, so one unit is one pixel. Each click waits for a region that it changes and that nothing
# else animates (the readout's middle and the orbit's centre move by themselves).
# The first-run overlay's card is (210, 156, 580, 460).
KEY_F_SHARP=(330 427)           # key chip 6 of the overlay
KEY_F_SHARP_CHIP=(299 408 62 38)
MOOD_CINEMATIC=(598 545)        # mood chip 6: Harmonic Minor
MOOD_CINEMATIC_CHIP=(552 526 92 38)
START_BUTTON=(500 591)
OVERLAY_KEYS=(299 364 402 82)   # the overlay's key chips, over the pads
PAD_1=(356 379)                 # pads (312 + 97 i, 304, 88, 150)
READOUT_LEFT=(312 72 88 172)    # the readout's chord name and notes start here
TAB_PRESETS=(812 28)            # mode tabs (718, 12, 190, 32), three segments
TAB_ORBIT=(876 28)
BROWSER_TITLE=(190 86 120 40)   # the preset browser's title, over the sidebar's first key chips
# Preset browser: card (180, 76, 640, 620), list at (202, 138); factory card p of bank 0 sits at
# (p odd ? 302 : 0, 20 + (p / 2) * 67), 293 x 58 in the list.
PRESET_0_3=(650 254)
MINI_PADS=(312 622 672 40)      # the orbit view's mini pads, over the melody keyboard
ADD_PLANET=(932 95)             # "+ PLANET" chip (880, 79, 104, 32)
PLANET_ROW=(312 672 672 34)     # the selected planet's label and chips
# Right of the mini pads, where the normal view's melody panel has its pink outline and the orbit
# view has only the window's background.
MELODY_OUTLINE_EDGE=(985 630 6 30)
START_BUTTON_AREA=(382 566 236 50)

start_session

step "the app opens on a fresh HOME"
start_app "$SCREENSHOTS/app.log" "$app"
wait_for_window "$app_pid" '^Melvaro$'
read_geometry "$window"
# Without a window manager the app draws JUCE's own title bar: the editor sits 4 px in and 30 down.
content_x=$((win_x + 4)) content_y=$((win_y + 30)) content_w=1000 content_h=772
[ "$win_w" -eq 1008 ] && [ "$win_h" -eq 806 ] || fail "window is ${win_w}x${win_h}, expected 1008x806 (a 1000 x 772 editor)"
painted "${START_BUTTON_AREA[@]}" || fail "the first-run overlay was never drawn"
settled "${START_BUTTON_AREA[@]}"
keep_screenshot 01-first-run

step "the app keeps its own name: ps, top and pgrep know it as Melvaro"
process_name="$(cat "/proc/$app_pid/comm")"
[ "$process_name" = Melvaro ] || fail "the app's process is named '$process_name', not Melvaro"
pgrep -x Melvaro | grep -qx "$app_pid" || fail "pgrep -x Melvaro does not find the app"

step "the app plays into JACK: its audio thread runs"
connected() { jack_lsp -c 2> /dev/null | grep -q '^   Melvaro'; }
poll 30 connected || fail "the app's ALSA output never reached the JACK server"

step "first-run overlay: key F#, mood Cinematic, start"
click_until_changed 02-key-f-sharp "${KEY_F_SHARP[@]}" "${KEY_F_SHARP_CHIP[@]}"
click_until_changed 03-mood-cinematic "${MOOD_CINEMATIC[@]}" "${MOOD_CINEMATIC_CHIP[@]}"
click_until_changed 04-started "${START_BUTTON[@]}" "${OVERLAY_KEYS[@]}"

step "a pad plays: the readout shows the chord the audio thread played"
click_until_changed 05-pad-played "${PAD_1[@]}" "${READOUT_LEFT[@]}"

step "PRESETS tab: the preset browser opens; a factory preset loads"
click_until_changed 06-preset-browser "${TAB_PRESETS[@]}" "${BROWSER_TITLE[@]}"
click_until_changed 07-preset-loaded "${PRESET_0_3[@]}" "${BROWSER_TITLE[@]}"

step "ORBIT tab: the orbit view; a planet is added"
click_until_changed 08-orbit-view "${TAB_ORBIT[@]}" "${MINI_PADS[@]}"
red="$(region_max_red "${MELODY_OUTLINE_EDGE[@]}")"
awk -v red="$red" 'BEGIN { exit !(red < 0.35) }' \
    || fail "the orbit view still shows the normal view's melody panel outline (red $red at its edge)"
click_until_changed 09-planet-added "${ADD_PLANET[@]}" "${PLANET_ROW[@]}"

step "the close button quits the app and writes its settings"
quit_standalone "$reader"

step "the settings file holds what the clicks did"
expect_state "param key 6" "the overlay's key chip F# set the key"
expect_state "param scale 2" "the overlay's mood chip Cinematic set the scale (Harmonic Minor)"
expect_state "param mode 1" "the preset loaded from the browser switched to Chord Presets"
expect_state "bankIndex 0" "the loaded preset's bank"
expect_state "presetIndex 3" "the loaded preset"
expect_state "slotsCustom 0" "the slots are the factory preset's"
expect_state "activePlanets 4" "the orbit view's + PLANET added a fourth planet"
expect_state "editorWidth 1000" "the window's width"
[ "$failures" -eq 0 ] || exit 1
echo "Standalone first use passed"
