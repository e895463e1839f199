#!/usr/bin/env bash
# Builds the plug-in (Release) in every format, installs the VST3 and LV2 bundles into the user's
# plug-in folders and starts the Standalone application.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

configure build -DCMAKE_BUILD_TYPE=Release -DMELVARO_BUILD_TESTS=OFF
cmake --build build --parallel "$JOBS" --target Melvaro_All

artefacts="build/Melvaro_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Melvaro.vst3" "$HOME/.lv2/Melvaro.lv2"
cp -R "$artefacts/VST3/Melvaro.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Melvaro.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Melvaro.vst3 and $HOME/.lv2/Melvaro.lv2"

standalone="$artefacts/Standalone/Melvaro"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$standalone"
else
    echo "No display found: starting the Standalone application on a virtual display (Xvfb)."
    exec xvfb-run -a "$standalone"
fi
