#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on Debian 12.
# Idempotent: packages already present are skipped, the runtime library is fetched once.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # build
  g++ cmake ninja-build pkg-config git
  # libraries
  libfmt-dev nlohmann-json3-dev libicu-dev libcurl4-openssl-dev libsodium-dev
  libtesseract-dev tesseract-ocr-eng
  libx11-dev libxext-dev libxrandr-dev libxdamage-dev libxfixes-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libpng-dev fonts-dejavu-core
  # gio-2.0: the network monitor that tells a metered connection
  libglib2.0-dev
  # the local server's store, and the shell to look into it
  libsqlite3-dev sqlite3
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libcpp-httplib-dev libbenchmark-dev
  python3 python3-onnx python3-numpy xvfb xauth x11-utils x11-xserver-utils imagemagick
  chromium curl openssl
  # English word list: the built-in keyword lists are checked against it
  wamerican
  # the settings window opens links and folders with xdg-open
  xdg-utils
  # dbus-daemon: the tray's desktop services are tested on private buses
  dbus
  # fuzzing: clang with libFuzzer, ASan and UBSan (tests/fuzz)
  clang-16 libclang-rt-16-dev
  # the Windows build: MinGW-w64 (posix threads) and Wine to run its tests
  g++-mingw-w64-x86-64-posix wine wine64
  # cross-building libsodium and ICU from Debian's source packages (scripts/setup-windows.sh)
  dpkg-dev autoconf automake libtool
  # tclsh: SQLite's build makes its one-file amalgamation with it (scripts/setup-windows.sh)
  tcl
)
# Node.js and npm: the machine's own when present (a packaged npm would conflict with it).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: all packages present"
fi

# ONNX Runtime: the shared library shipped inside the runtime's npm package.
ort_version=1.24.3
ort_dir="$here/third_party/onnxruntime"
if [ ! -f "$ort_dir/libonnxruntime.so.1" ] || [ ! -f "$ort_dir/onnxruntime.dll" ] ||
   [ "$(cat "$ort_dir/VERSION" 2>/dev/null)" != "$ort_version" ]; then
  echo "setup: fetching onnxruntime $ort_version"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null)
  tar -xzf "$work"/onnxruntime-node-*.tgz -C "$work"
  lib="$(find "$work/package/bin" -path '*linux/x64*' -name 'libonnxruntime.so*' -type f | sort | head -n 1)"
  [ -n "$lib" ] || { echo "setup: libonnxruntime not found in the package" >&2; exit 1; }
  dll="$work/package/bin/napi-v6/win32/x64/onnxruntime.dll"
  [ -f "$dll" ] || { echo "setup: onnxruntime.dll not found in the package" >&2; exit 1; }
  mkdir -p "$ort_dir"
  cp "$lib" "$ort_dir/libonnxruntime.so.1"
  cp "$dll" "$ort_dir/onnxruntime.dll"
  echo "$ort_version" > "$ort_dir/VERSION"
fi

# Browser driver for the web app tests.
if [ ! -d "$here/tests/e2e/node_modules/playwright-core" ] && [ -f "$here/tests/e2e/package.json" ]; then
  (cd "$here/tests/e2e" && npm install --silent --no-audit --no-fund)
fi
# The Windows build's libraries, cross-built once.
bash "$here/scripts/setup-windows.sh"
echo "setup: done"
