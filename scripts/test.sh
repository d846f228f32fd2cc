#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WENDLOFT_BUILD_DIR:-$here/build}"
jobs="$(nproc)"
# Tests talk to loopback servers only: never through a proxy from the environment.
export no_proxy="127.0.0.1,localhost,::1" NO_PROXY="127.0.0.1,localhost,::1"

bash "$here/scripts/setup.sh"
bash "$here/scripts/check-core-includes.sh"
bash "$here/scripts/check-web-markup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDLOFT_TESTS=ON > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
