#!/usr/bin/env bash
# Takes a picture of each of the program's windows under Xvfb, into the folder
# given (default: build/screenshots), for a developer to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
scripts/deps.sh cmake ninja-build g++ nlohmann-json3-dev libcli11-dev qt6-base-dev libbenchmark-dev xvfb xauth
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target widget_gallery demo_lab
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
QUILLMARK_LAB=build/release/bin/lab XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s '-screen 0 1280x1024x24' build/release/bin/widget_gallery "$out"
