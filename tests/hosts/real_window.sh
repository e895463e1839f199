# Shared by the real-window tests (sourced): a fresh HOME, a JACK server with the dummy driver behind
# ALSA's default device, and a person's hands on a window of the display in DISPLAY: clicks through
# xdotool, screenshots through ImageMagick, and waits that poll for what a click should change.
#
# The caller sets TEST_NAME and SCREENSHOTS (a folder) before calling start_session.

set -uo pipefail

fail() {
    echo "FAILED: $*"
    exit 1
}

step() {
    echo "-- $*"
}

# The processes a session started, stopped in reverse order when the test ends.
session_pids=()
session_home=""

# alive PID: the process exists and has not exited (an unreaped child shows as a zombie, Z).
alive() {
    local stat
    stat="$(ps -p "$1" -o stat= 2> /dev/null)"
    [ -n "$stat" ] && [[ "$stat" != *Z* ]]
}

# stop PID: asks the process to end and waits up to 10 s for it (then kills it outright).
stop() {
    kill "$1" 2> /dev/null || return 0
    local i
    for i in $(seq 1 100); do
        alive "$1" || break
        sleep 0.1
    done
    if alive "$1"; then
        kill -9 "$1" 2> /dev/null
    fi
    wait "$1" 2> /dev/null
}

# Each process ends before the one started before it (the app before its JACK server).
stop_session() {
    local i
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        stop "${session_pids[i]}"
    done
    if [ -n "$session_home" ]; then
        rm -rf "$session_home"
    fi
}

# poll TIMEOUT_S COMMAND...: runs COMMAND every 0.1 s until it succeeds; false after TIMEOUT_S.
poll() {
    local timeout="$1"; shift
    local deadline=$((SECONDS + timeout))
    while ! "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.1
    done
}

# A fresh HOME whose ALSA default device plays into a JACK server of this test's own, started with
# the dummy driver: the app then runs a real audio thread on a machine without a sound card.
start_session() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "No display: this test runs under scripts/test.sh, which starts Xvfb (or set DISPLAY)."
        exit 77
    fi
    for tool in xdotool import convert jackd jack_wait; do
        command -v "$tool" > /dev/null || fail "$tool is not installed (make deps)"
    done

    trap stop_session EXIT
    session_home="$(mktemp -d "${TMPDIR:-/tmp}/melvaro-window-home-XXXXXX")"
    export HOME="$session_home"
    unset XDG_CONFIG_HOME XDG_MUSIC_DIR

    rm -rf "$SCREENSHOTS"
    mkdir -p "$SCREENSHOTS"

    export JACK_DEFAULT_SERVER="melvaro-$TEST_NAME-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$SCREENSHOTS/jackd.log" 2>&1 &
    session_pids+=($!)
    # On a busy machine the server may turn jack_wait's own client away while it starts up: it is
    # asked again until the server answers.
    server_answers() { jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 10 > /dev/null 2>&1; }
    poll 30 server_answers || { cat "$SCREENSHOTS/jackd.log"; fail "the JACK server did not start"; }

    cat > "$HOME/.asoundrc" << 'EOF'
pcm.!default {
    type plug
    slave.pcm "jackout"
}
pcm.jackout {
    type jack
    playback_ports {
        0 system:playback_1
        1 system:playback_2
    }
}
EOF
}

# start_app LOG COMMAND...: runs COMMAND in the session; its pid is in app_pid.
start_app() {
    local log="$1"; shift
    "$@" > "$log" 2>&1 &
    app_pid=$!
    session_pids+=("$app_pid")
}

app_running() {
    alive "$app_pid"
}

# expect_clean_exit LOG WHAT [SECONDS]: the app, asked to quit, ends within SECONDS (30) with
# status 0 and wrote no assertion or leak report to LOG.
expect_clean_exit() {
    local log="$1" what="$2" seconds="${3:-30}" status
    poll "$seconds" eval '! app_running' || fail "$what did not quit within $seconds s"
    wait "$app_pid"
    status=$?
    [ "$status" -eq 0 ] || { cat "$log"; fail "$what exited with status $status"; }
    if grep -E "JUCE Assertion failure|Leaked objects detected" "$log"; then
        fail "$what reported an assertion or a leak"
    fi
}

# The id of the visible window of process PID whose name matches NAME (an extended regex).
window_of() {
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2> /dev/null | head -n 1
}

# wait_for_window PID NAME: sets `window` to that process's window once it is mapped.
wait_for_window() {
    local pid="$1" name="$2"
    window=""
    found() {
        window="$(window_of "$pid" "$name")"
        [ -n "$window" ]
    }
    poll 60 found || fail "no window named '$name' appeared within 60 s"
}

# The window's place on the screen: sets win_x, win_y, win_w, win_h.
read_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    win_x="$X" win_y="$Y" win_w="$WIDTH" win_h="$HEIGHT"
}

# screenshot FILE X Y W H: that part of the screen (screen coordinates) as a PNG.
screenshot() {
    local file="$1"
    import -window root -crop "${4}x${5}+${2}+${3}" +repage "$file" 2> /dev/null
}

# A fingerprint of the pixels in a rectangle given relative to the content origin (content_x, content_y
# on the screen, set by the caller): it changes when anything painted there changes.
region_hash() {
    local x=$((content_x + $1)) y=$((content_y + $2))
    import -window root -crop "${3}x${4}+${x}+${y}" +repage png:- 2> /dev/null | identify -format '%#' - 2> /dev/null
}

# The strongest red (0 to 1) in a region relative to the content origin.
region_max_red() {
    local x=$((content_x + $1)) y=$((content_y + $2))
    import -window root -crop "${3}x${4}+${x}+${y}" +repage png:- 2> /dev/null | convert - -format '%[fx:maxima.r]' info: 2> /dev/null
}

# click X Y: one left click at a point relative to the content origin.
click() {
    xdotool mousemove $((content_x + $1)) $((content_y + $2)) click 1
}

# painted RX RY RW RH: waits until the region shows more than one colour (the window has drawn it).
painted() {
    has_colours() {
        local x=$((content_x + $1)) y=$((content_y + $2)) colours
        colours="$(import -window root -crop "${3}x${4}+${x}+${y}" +repage png:- 2> /dev/null | identify -format '%k' - 2> /dev/null)"
        [ "${colours:-0}" -gt 1 ]
    }
    poll 60 has_colours "$@"
}

# settled RX RY RW RH: waits (up to 5 s, without failing) until the region shows the same pixels twice
# in a row 0.2 s apart: hover highlights and a repaint that follows a click have landed.
settled() {
    local previous="" current
    local deadline=$((SECONDS + 5))
    while [ "$SECONDS" -lt "$deadline" ]; do
        current="$(region_hash "$@")"
        [ -n "$current" ] && [ "$current" = "$previous" ] && return 0
        previous="$current"
        sleep 0.2
    done
}

# click_until_changed NAME X Y RX RY RW RH: clicks at (X, Y) and waits until the region (RX, RY, RW,
# RH) shows something else than before the click; then keeps a screenshot of the content as NAME.
# The pointer arrives first, so that a hover highlight does not count as the click's change.
click_until_changed() {
    local name="$1" x="$2" y="$3"
    shift 3
    xdotool mousemove $((content_x + x)) $((content_y + y))
    settled "$@"
    local before
    before="$(region_hash "$@")"
    [ -n "$before" ] || fail "$name: no screenshot of the display"
    xdotool click 1
    changed() { [ "$(region_hash "$@")" != "$before" ]; }
    poll 20 changed "$@" || { keep_screenshot "$name-unchanged"; fail "$name: the click at ($x, $y) changed nothing on screen"; }
    settled "$@"
    keep_screenshot "$name"
}

# The content area (content_x, content_y, content_w, content_h) as SCREENSHOTS/NAME.png.
keep_screenshot() {
    screenshot "$SCREENSHOTS/$1.png" "$content_x" "$content_y" "$content_w" "$content_h"
    echo "   screenshot $SCREENSHOTS/$1.png"
}

# drag_between X1 Y1 X2 Y2 [BUTTON]: a person's drag on the screen (screen coordinates): presses at
# (X1, Y1), moves to (X2, Y2) in small steps (toolkits start a drag only after seeing the pointer
# move), hovers there a moment, so that the target has answered where the pointer is, and lets go.
# BUTTON, when given, is clicked while hovering, the left button still held (4 or 5: a wheel notch,
# 3: a right click). The caller then waits for what the drop should change.
drag_between() {
    local x1="$1" y1="$2" x2="$3" y2="$4" extra="${5:-}"
    xdotool mousemove "$x1" "$y1"
    sleep 0.2
    xdotool mousedown 1
    move_in_steps "$x1" "$y1" "$x2" "$y2"
    hover "$x2" "$y2" "$extra"
    xdotool mouseup 1
}

# move_in_steps X1 Y1 X2 Y2 [STEPS]: the pointer goes from (X1, Y1) to (X2, Y2) in STEPS steps (20).
move_in_steps() {
    local x1="$1" y1="$2" x2="$3" y2="$4" steps="${5:-20}" i
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
        sleep 0.05
    done
}

# hover X Y [BUTTON]: the pointer rests at (X, Y) for 0.8 s, moving a pixel to and fro; BUTTON, when
# given, is clicked halfway.
hover() {
    local x="$1" y="$2" extra="${3:-}" i
    for i in 1 2 3 4; do
        xdotool mousemove $((x + i % 2)) "$y"
        sleep 0.2
        if [ "$i" -eq 2 ] && [ -n "$extra" ]; then
            xdotool click "$extra"
        fi
    done
}

# The file names in a folder, one a line (nothing when it does not exist).
files_in() {
    ls -1A "$1" 2> /dev/null
}

# start_standalone APP: starts the Standalone app in the session, waits for its window, sets the
# content origin and size, and starts it past the first-run overlay.
start_standalone() {
    start_app "$SCREENSHOTS/app.log" "$1"
    wait_for_window "$app_pid" '^Melvaro$'
    read_geometry "$window"
    # Without a window manager the app draws JUCE's own title bar: the editor sits 4 px in and 30 down.
    content_x=$((win_x + 4)) content_y=$((win_y + 30)) content_w=1000 content_h=772
    local start_area=(382 566 236 50) overlay_keys=(299 364 402 82)
    painted "${start_area[@]}" || fail "the first-run overlay was never drawn"
    settled "${start_area[@]}"
    click_until_changed 01-started 500 591 "${overlay_keys[@]}"
}

# quit_standalone READER [KEYS]: the window's close button (or its shortcut KEYS, typed) quits the
# app, which writes its settings; `state` then holds them as the processor's state reader prints
# them (READER, the reader's program).
quit_standalone() {
    local reader="$1" keys="${2:-}"
    if [ -n "$keys" ]; then
        xdotool key "$keys"
    else
        # JUCE's title bar: the close button is its right-most button, 26 px high.
        xdotool mousemove $((win_x + 990)) $((win_y + 17)) click 1
    fi
    expect_clean_exit "$SCREENSHOTS/app.log" "the app"
    local settings="$HOME/.config/Melvaro.settings"
    [ -f "$settings" ] || fail "no settings file at $settings"
    cp "$settings" "$SCREENSHOTS/Melvaro.settings"
    state="$("$reader" "$settings")" || fail "the state reader could not read $settings"
    echo "$state" > "$SCREENSHOTS/state.txt"
}

# expect_state LINE WHAT: the state read by quit_standalone holds LINE; counts failures.
failures=0
expect_state() {
    if grep -qx -- "$1" <<< "$state"; then
        echo "ok: $2"
    else
        echo "FAILED: $2: expected the line '$1' in"; echo "$state"
        failures=$((failures + 1))
    fi
}
