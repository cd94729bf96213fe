#!/bin/sh
# Renders the main window to docs/main-window.png, from the build in build/
# (or in $BUILD).
set -e
cd "$(dirname "$0")/.."
cmake --build "${BUILD:-build}" --target folioweld-screenshot folioweld
mkdir -p docs
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "${BUILD:-build}/tools/folioweld-screenshot" "$PWD/${BUILD:-build}" docs/main-window.png
echo "wrote docs/main-window.png"
