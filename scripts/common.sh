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
