#!/usr/bin/env bash
# Builds what scripts/run.sh builds, as a newcomer's first command does (g++, optimised), with every
# warning an error: g++ warns where clang, which builds the tests, stays silent (several of its
# warnings come only from the optimiser's inlining). Debug information is left out: it changes no
# warning and only slows the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/main-targets.sh
cmake -S . -B build-warnings -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DPANDEV_WARNINGS_AS_ERRORS=ON -DPANDEV_BENCHMARKS=OFF
cmake --build build-warnings --target "${main_targets[@]}"
