#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the host checks need; only those missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    patch                        # applies the carried JUCE patches (third_party/juce-patches/)
    juce-modules-source          # JUCE 7 modules and its CMake package
    libxcb1-dev libxcb-shm0-dev  # XCB's headers for carried patch 0008 (the libraries are opened at run time)
    libgtest-dev                 # unit tests
    libbenchmark-dev             # benchmarks
    libxtst-dev                  # the window's click-to-screen delay (benchmarks, XTest)
    clang-14 libclang-rt-14-dev  # libFuzzer and sanitizer runtimes
    lv2-dev sordi liblilv-dev    # LV2 validation and the lilv test host
    xvfb xdotool imagemagick     # a display for the real-window tests, clicks and screenshots
    libx11-dev libxtst-dev       # the VST3 window check reads windows and clicks into them
    jackd2 libasound2-plugins    # an audio thread for them: ALSA's default device routed to JACK
    jalv                         # the LV2 reference host that shows the plug-in's UI
    pcmanfm                      # a file manager to drag MIDI files to and from
    gdb                          # counts calls in a running app (the window's paints)
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
