#!/usr/bin/env bash
# Takes a picture of each of the program's windows under Xvfb, into the folder
# given (default: build/screenshots), once as they are and once on a screen
# scaled by 2 (into scale2/), for a developer to look at. The main window after
# a run also goes to docs/images/main-window.png, the picture of the README.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
scripts/deps.sh cmake ninja-build g++ nlohmann-json3-dev libcli11-dev qt6-base-dev libbenchmark-dev xvfb xauth
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target widget_gallery demo_lab
shoot() { # folder, scale factor
    local config
    config=$(mktemp -d)
    QUILLMARK_LAB=build/release/bin/lab XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb \
        QT_SCALE_FACTOR="$2" xvfb-run -a -s '-screen 0 1920x1440x24' \
        build/release/bin/widget_gallery "$1"
    rm -rf "$config"
}
shoot "$out" 1
shoot "$out/scale2" 2
mkdir -p docs/images
cp "$out/main-window-after-run.png" docs/images/main-window.png
