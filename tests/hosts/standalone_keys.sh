#!/usr/bin/env bash
# Keys in the Standalone app, which has no host to leave them to: the preset browser's list takes
# them as it opens (Page Down scrolls it), and the preset save dialog opens with its name field
# taking them (a name typed at once, then Return, saves the preset under that name).
#
# Usage: standalone_keys.sh STANDALONE_APP SCREENSHOTS
app="$1"
SCREENSHOTS="$2"
TEST_NAME=keys
source "$(dirname "$0")/real_window.sh"

# Points and regions of the 1000 x 772 design space; the window opens 1000 wide. The preset
# browser's card is (180, 76, 640, 620), its list (202, 138, 608, 500), its chips along the bottom.
TAB_PRESETS=(812 28)
BROWSER_TITLE=(190 86 120 40)
PRESET_LIST=(202 138 608 500)
SAVE_PRESET=(425 666)

start_session
preset="$HOME/.config/Vantrel/Melvaro/Presets/Night.mlvpreset"

step "the app opens and starts past the first-run overlay"
start_standalone "$app"

step "PRESETS tab: the browser opens; Page Down scrolls its list"
click_until_changed 02-preset-browser "${TAB_PRESETS[@]}" "${BROWSER_TITLE[@]}"
before="$(region_hash "${PRESET_LIST[@]}")"
xdotool key Next
scrolled() { [ "$(region_hash "${PRESET_LIST[@]}")" != "$before" ]; }
poll 10 scrolled || { keep_screenshot 03-not-scrolled; fail "Page Down did not scroll the preset list"; }
settled "${PRESET_LIST[@]}"
keep_screenshot 03-scrolled

step "SAVE PRESET: a name typed at once and Return save the preset"
xdotool mousemove $((content_x + SAVE_PRESET[0])) $((content_y + SAVE_PRESET[1])) click 1
dialog=""
dialog_open() {
    dialog="$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Save Melvaro Preset$' 2> /dev/null | head -n 1)"
    [ -n "$dialog" ]
}
poll 20 dialog_open || fail "the save dialog did not open"
dialog_focused() { [ "$(xdotool getwindowfocus -f 2> /dev/null)" = "$dialog" ]; }
poll 10 dialog_focused || fail "the save dialog never took the keyboard"
xdotool type --delay 50 Night
xdotool key Return
saved() { [ -s "$preset" ]; }
poll 10 saved || {
    screenshot "$SCREENSHOTS/04-not-saved.png" 0 0 1280 1024
    fail "typing a name and Return in the save dialog saved nothing ($(files_in "$(dirname "$preset")"))"
}
echo "ok: saved $preset"

step "the close button quits the app"
xdotool mousemove $((win_x + 990)) $((win_y + 17)) click 1
expect_clean_exit "$SCREENSHOTS/app.log" "the app"
echo "Standalone keys passed"
