#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# To stay fast on a small machine it leaves the benchmarks out (they measure nothing under the
# sanitizers) and runs each test program as one process (-DPANDEV_TESTS_PER_PROGRAM=ON); clang
# compiles it about twice as fast as g++, lld links it, and line tables are all the debug
# information a sanitizer report needs. The programs' debug sections are compressed when they are
# linked (--compress-debug-sections), so that the build fits a machine with little disk left; the
# objects' are not (-gz cost a tenth of each compile and saved a twentieth of an object). The
# programs are linked at a fixed address (-no-pie): a sanitized position-independent pandev-frame
# has two million relocations that the loader applies, page by page, at every start, about half
# of what a start costs, and the program tests start it many hundreds of times. The
# standard headers and GoogleTest are precompiled once for all targets, and each test program
# compiles its files in batches of sixteen (cmake/PandevTargets.cmake). Every warning is an error, as
# in the g++ build before it (scripts/check-warnings.sh), which leaves three warnings of the test
# programs' files to this build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPANDEV_SANITIZE=ON -DPANDEV_BENCHMARKS=OFF \
  -DPANDEV_WARNINGS_AS_ERRORS=ON \
  -DPANDEV_TESTS_PER_PROGRAM=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only" \
  -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -no-pie -Wl,--compress-debug-sections=zlib"
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Two slots a core: a test that computes takes two, one that mostly waits on a silent device one
# (pandev_test_slots in cmake/PandevTargets.cmake), so no core idles while such a test waits.
ctest --test-dir build-asan --output-on-failure -j"$((2 * $(nproc)))"
