#!/bin/sh
# Renders the main window to docs/main-window.png (run after a build in build/).
set -e
cd "$(dirname "$0")/.."
cmake --build build --target folioweld-screenshot folioweld
mkdir -p docs
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ./build/tools/folioweld-screenshot "$PWD/build" docs/main-window.png
echo "wrote docs/main-window.png"
