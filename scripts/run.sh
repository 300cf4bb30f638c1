#!/usr/bin/env bash
# Sets up, builds and runs the main job (pandev-frame).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/main-targets.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The setup programs too: the README runs them, and `cmake --install build` installs them.
cmake --build build --target "${main_targets[@]}"
exec build/bin/pandev-frame "$@"
