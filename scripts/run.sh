#!/usr/bin/env bash
# Sets up, builds and runs the main job (pandev-frame).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target pandev-frame pandev_data
exec build/bin/pandev-frame "$@"
