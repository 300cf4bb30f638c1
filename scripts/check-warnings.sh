#!/usr/bin/env bash
# Builds what scripts/run.sh builds and every benchmark program, as a newcomer's first command does
# (g++, optimised), with every warning an error, and starts each benchmark program: g++ warns where
# clang, which builds the tests, stays silent (several of its warnings come only from the
# optimiser's inlining). Debug information is left out: it changes no
# warning and only slows the build.
# The test programs' own files are checked too, in a tree of their own, for their warnings only
# (-fsyntax-only: no code made, nothing linked): what g++ says of their source (a dangling else under
# an EXPECT_*) needs no optimiser, and an optimised build and link of every test program would cost
# CI more than the rest of its run. Of the warnings of a full compile, that check misses only those
# g++ finds while it makes code (-Wreturn-type, -Wuninitialized, -Wunused-function); clang, which
# builds the tests with every warning an error (scripts/test.sh), reports all three.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/main-targets.sh
cmake -S . -B build-warnings -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DPANDEV_WARNINGS_AS_ERRORS=ON -DPANDEV_BENCHMARKS=ON
# The benchmark programs the README names are built here too, optimised as they are meant to run
# (under the sanitizers they would measure nothing), and each is started once: it lists its
# benchmarks and runs none.
if [ ! -f build-warnings/benchmarks.txt ]; then
  echo "check-warnings: no benchmark programs (is Google Benchmark installed?)" >&2
  exit 1
fi
mapfile -t benchmarks < build-warnings/benchmarks.txt
cmake --build build-warnings --target "${main_targets[@]}" benchmarks
for benchmark in "${benchmarks[@]}"; do
  case "$benchmark" in
    # Options of its own: with nothing to do it only starts.
    soak_bench) start=(--transactions=0 --fault-transactions=0 --dense-transactions=0 --page-runs=0 --sequences=0) ;;
    *) start=(--benchmark_list_tests) ;;
  esac
  if ! build-warnings/bin/"$benchmark" "${start[@]}" >/dev/null; then
    echo "check-warnings: $benchmark does not start" >&2
    exit 1
  fi
done
cmake -S . -B build-warnings-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0" \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DPANDEV_WARNINGS_AS_ERRORS=ON -DPANDEV_BENCHMARKS=OFF \
  -DPANDEV_TESTS_SYNTAX_ONLY=ON
# The object files of the test programs and of their support libraries, by their targets' names.
mapfile -t test_objects < <(ninja -C build-warnings-tests -t targets all |
  sed -n -E 's#^([^ :]*CMakeFiles/[^/ :]*(_tests|_test_support|pandev_testing)\.dir/[^ :]*\.o):.*#\1#p')
if ((${#test_objects[@]} == 0)); then
  echo "check-warnings: no object files of test programs found" >&2
  exit 1
fi
ninja -C build-warnings-tests "${test_objects[@]}"
