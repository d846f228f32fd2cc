#!/usr/bin/env bash
# Cross-builds the Windows tree with MinGW-w64 and runs its tests under Wine.
# setup.sh (which builds third_party/mingw) must have run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WENDLOFT_WINDOWS_BUILD_DIR:-$here/build-windows}"
jobs="$(nproc)"
export no_proxy="127.0.0.1,localhost,::1" NO_PROXY="127.0.0.1,localhost,::1"
# The tests' local server is the Linux build's (scripts/test.sh builds it).
export WENDLOFT_LINUX_BUILD_DIR="${WENDLOFT_LINUX_BUILD_DIR:-${WENDLOFT_BUILD_DIR:-$here/build}}"

# The benchmarks too, also in a build folder configured before they built for Windows.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDLOFT_BENCH=ON \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
