# Shared settings for the build scripts.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

# configure DIR [cmake args...]: configures DIR from the project root unless already configured
# with the same arguments.
configure() {
    local dir="$1"; shift
    local stamp="$dir/.melvaro-configure-args"
    local args="$*"
    if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$args" ]; then
        cmake -S "$ROOT" -B "$dir" "$@"
        echo "$args" > "$stamp"
    fi
}

# The fuzz tree, shared by `make test` and `make fuzz`: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, the libFuzzer targets and the test suites, no plug-in formats.
FUZZ_TREE_ARGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
                -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
                -DMELVARO_BUILD_TESTS=ON -DMELVARO_BUILD_FUZZERS=ON -DMELVARO_SANITIZER=address -DMELVARO_BUILD_HOST_CHECKS=OFF)

# start_display SCREEN LOG: starts an Xvfb of our own (SCREEN as WIDTHxHEIGHTxDEPTH, its messages in
# LOG) on a display number it picks itself (-displayfd), so that runs never race for one; exports
# DISPLAY and sets xvfb_pid for the caller to stop it. Fails when the server does not come up.
start_display() {
    local screen="$1" log="$2" display_file
    display_file="$(mktemp "${TMPDIR:-/tmp}/melvaro-display-XXXXXX")"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$display_file" > "$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$display_file" ]; then
        rm -f "$display_file"
        echo "Xvfb did not start:"; cat "$log"
        return 1
    fi
    export DISPLAY=":$(cat "$display_file")"
    rm -f "$display_file"
}
