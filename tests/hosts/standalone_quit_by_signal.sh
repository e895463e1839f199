#!/usr/bin/env bash
# The Standalone app keeps what the musician did when it ends without its close button: a key is
# picked in the sidebar and, at once, SIGTERM (a logout, kill), SIGINT (Ctrl-C) or SIGHUP (the
# terminal closed) is sent; each must end the app within a few seconds, cleanly, with the new key
# in its settings file. Then a key picked and left alone must reach the file by itself, so that a
# SIGKILL (or a crash) a few seconds later still finds it there. The app starts again between the
# signals, on the settings the last one left.
#
# Usage: standalone_quit_by_signal.sh STANDALONE_APP STATE_READER SCREENSHOTS
app="$1"
reader="$2"
SCREENSHOTS="$3"
TEST_NAME=quit-by-signal
source "$(dirname "$0")/real_window.sh"

# The sidebar's key chips in the 1000 x 772 design space (the window opens 1000 wide): chip i of the
# first row at (16 + 44 i, 92), of the second row (i - 6) places along at y 129, each 39 x 32.
key_chip() {
    local i="$1"
    chip=($((16 + 44 * (i % 6))) $((92 + 37 * (i / 6))) 39 32)
}

# The key the settings file holds, as the processor reads it back (nothing while there is no file).
saved_key() {
    [ -f "$settings" ] && "$reader" "$settings" | sed -n 's/^param key //p'
}

# pick_key I NAME: clicks key chip I and returns once the chip shows the click; no more waiting, so
# that a signal sent next arrives before the save that follows a change by itself.
pick_key() {
    key_chip "$1"
    local x=$((chip[0] + 19)) y=$((chip[1] + 16))
    xdotool mousemove $((content_x + x)) $((content_y + y))
    settled "${chip[@]}"
    local before
    before="$(region_hash "${chip[@]}")"
    xdotool click 1
    changed() { [ "$(region_hash "${chip[@]}")" != "$before" ]; }
    poll 20 changed || { keep_screenshot "$2-unchanged"; fail "$2: the key chip did not change"; }
}

# restart_app: the app again, on the settings the last run left (past its first-run overlay).
restart_app() {
    start_app "$SCREENSHOTS/app.log" "$app"
    wait_for_window "$app_pid" '^Melvaro$'
    read_geometry "$window"
    content_x=$((win_x + 4)) content_y=$((win_y + 30))
    painted 16 92 259 69 || fail "the sidebar's key chips were never drawn"
}

start_session
settings="$HOME/.config/Melvaro.settings"

step "the app opens and starts past the first-run overlay"
start_standalone "$app"

key=2
for signal in TERM INT HUP; do
    step "key $key picked in the sidebar, then SIG$signal"
    pick_key "$key" "key-$key"
    keep_screenshot "key-$key-then-$signal"
    kill -s "$signal" "$app_pid"
    # It takes under half a second.
    expect_clean_exit "$SCREENSHOTS/app.log" "the app sent SIG$signal" 10
    [ "$(saved_key)" = "$key" ] || fail "after SIG$signal the saved key is '$(saved_key)', not $key"
    echo "ok: SIG$signal saved key $key"
    restart_app
    key=$((key + 2))
done

step "key $key picked and left alone; SIGKILL once the file has it"
pick_key "$key" "key-$key"
keep_screenshot "key-$key-then-KILL"
saved_by_itself() { [ "$(saved_key)" = "$key" ]; }
poll 10 saved_by_itself || fail "10 s after the change the saved key is still '$(saved_key)', not $key"
kill -s KILL "$app_pid"
wait "$app_pid" 2> /dev/null
[ "$(saved_key)" = "$key" ] || fail "after SIGKILL the saved key is '$(saved_key)', not $key"
cp "$settings" "$SCREENSHOTS/Melvaro.settings"
echo "Standalone quit by signal passed"
