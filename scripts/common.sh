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
