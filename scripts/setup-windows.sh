#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links that Debian ships no MinGW-w64
# build of: libsodium, ICU, SQLite and Google Benchmark from Debian's own source
# packages, GoogleTest from /usr/src/googletest, cpp-httplib's single header from its
# source package. Everything lands in third_party/mingw (include/, lib/), once;
# a stamp per library holds the version it was built from, so a new version rebuilds.
# Header-only libraries (fmt, nlohmann-json) are the host's, linked in by name.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$here/third_party/mingw"
stamps="$prefix/stamps"
host=x86_64-w64-mingw32
jobs="$(nproc)"
mkdir -p "$prefix/include" "$prefix/lib" "$stamps"

installed_version() { dpkg-query -W -f='${Version}' "$1"; }
is_built() { [ "$(cat "$stamps/$1" 2>/dev/null)" = "$2" ]; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Each step's output goes to a log, shown when the step fails.
quietly() {
  "$@" > "$work/step.log" 2>&1 || { cat "$work/step.log" >&2; echo "setup-windows: failed: $*" >&2; exit 1; }
}

# Header-only libraries: the host's, alone in the cross include folder.
for header in fmt nlohmann; do
  [ -e "$prefix/include/$header" ] || ln -s "/usr/include/$header" "$prefix/include/$header"
done

# Debian's source packages through a private apt configuration: the machine's own
# sources stay untouched. Its source entries are the machine's own archives of this
# release (deb822 stanzas and one-line entries alike), read as "deb-src".
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
write_source_entries() {  # folder
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v RS= -v codename="$codename" '
      /(^|\n)Types:[^\n]*deb/ && $0 ~ ("(^|\n)Suites:[^\n]*" codename) {
        sub(/Types:[^\n]*/, "Types: deb-src"); print $0 "\n" }' "$file"
  done > "$1/machine-src.sources"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v codename="$codename" '$1 == "deb" && $0 ~ (" " codename "[- ]") { $1 = "deb-src"; print }' "$file"
  done > "$1/machine-src.list"
  if [ ! -s "$1/machine-src.sources" ] && [ ! -s "$1/machine-src.list" ]; then
    echo "setup-windows: no Debian $codename archive in the machine's apt sources" >&2
    exit 1
  fi
}
apt_private=()
fetch_source() {  # package version -> unpacked source folder in $work/src
  if [ "${#apt_private[@]}" -eq 0 ]; then
    local conf="$work/apt"
    mkdir -p "$conf/sources.list.d" "$conf/lists/partial" "$conf/cache/archives/partial"
    write_source_entries "$conf/sources.list.d"
    apt_private=(-o APT::Sandbox::User="$(id -un)" -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$conf/sources.list.d"
      -o "Dir::State::Lists=$conf/lists" -o "Dir::Cache=$conf/cache")
    quietly apt-get "${apt_private[@]}" update
  fi
  mkdir -p "$work/src"
  (cd "$work/src" && quietly apt-get "${apt_private[@]}" source "$1=$2")
}

sodium_version="$(installed_version libsodium-dev)"
if ! is_built libsodium "$sodium_version"; then
  echo "setup-windows: building libsodium $sodium_version"
  fetch_source libsodium "$sodium_version"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'libsodium-*' | head -n 1)"
  (cd "$src" && quietly ./autogen.sh -s &&
    quietly ./configure --host=$host CC=$host-gcc-posix --prefix="$prefix" --disable-shared --enable-static &&
    quietly make -j"$jobs" && quietly make install)
  echo "$sodium_version" > "$stamps/libsodium"
fi

icu_version="$(installed_version libicu-dev)"
if ! is_built icu "$icu_version"; then
  echo "setup-windows: building ICU $icu_version (native tools, then Windows)"
  fetch_source icu "$icu_version"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'icu-*' | head -n 1)/source"
  native="$work/icu-native" cross="$work/icu-cross"
  mkdir -p "$native" "$cross" "$prefix/bin"
  (cd "$native" && quietly "$src/configure" --disable-tests --disable-samples --disable-extras &&
    quietly make -j"$jobs")
  (cd "$cross" && quietly "$src/configure" --host=$host CC=$host-gcc-posix CXX=$host-g++-posix \
      --prefix="$prefix" --with-cross-build="$native" --enable-static --disable-shared \
      --disable-tools --disable-tests --disable-samples --disable-extras &&
    quietly make -j"$jobs" && quietly make install)
  # The data library installs beside the programs, and the static libraries carry an
  # "s" the .pc files do not name: both go where and as the linker looks for them.
  mv "$prefix/bin/sicudt.a" "$prefix/lib/libsicudt.a"
  for part in uc in io dt; do mv "$prefix/lib/libsicu$part.a" "$prefix/lib/libicu$part.a"; done
  echo "$icu_version" > "$stamps/icu"
fi

# cpp-httplib: Debian's library splits the header into a compiled part; the source
# package's single header is the whole library, used header-only. Winsock links by
# name through its pkg-config file.
httplib_version="$(installed_version libcpp-httplib-dev)"
if ! is_built cpp-httplib "$httplib_version"; then
  echo "setup-windows: taking cpp-httplib $httplib_version's single header"
  fetch_source cpp-httplib "$httplib_version"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'cpp-httplib-*' | head -n 1)"
  install -m 644 "$src/httplib.h" "$prefix/include/httplib.h"
  mkdir -p "$prefix/lib/pkgconfig"
  printf '%s\n' 'prefix=${pcfiledir}/../..' 'includedir=${prefix}/include' '' 'Name: cpp-httplib' \
    'Description: header-only HTTP server and client' "Version: ${httplib_version%%+*}" \
    'Cflags: -I${includedir}' 'Libs: -lws2_32' > "$prefix/lib/pkgconfig/cpp-httplib.pc"
  echo "$httplib_version" > "$stamps/cpp-httplib"
fi

# SQLite: its source tree makes the one-file amalgamation (with tclsh), which is
# compiled into a static library.
sqlite_version="$(installed_version libsqlite3-dev)"
if ! is_built sqlite3 "$sqlite_version"; then
  echo "setup-windows: building SQLite $sqlite_version"
  fetch_source sqlite3 "$sqlite_version"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)"
  amalgamation="$work/sqlite-amalgamation"
  mkdir -p "$amalgamation"
  (cd "$amalgamation" && quietly "$src/configure" && quietly make sqlite3.c &&
    quietly $host-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
    quietly $host-ar rcs "$prefix/lib/libsqlite3.a" sqlite3.o)
  install -m 644 "$amalgamation/sqlite3.h" "$amalgamation/sqlite3ext.h" "$prefix/include/"
  echo "$sqlite_version" > "$stamps/sqlite3"
fi

gtest_version="$(installed_version googletest)"
if ! is_built googletest "$gtest_version"; then
  echo "setup-windows: building GoogleTest $gtest_version"
  quietly cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix"
  quietly cmake --build "$work/googletest" -j"$jobs"
  quietly cmake --install "$work/googletest"
  echo "$gtest_version" > "$stamps/googletest"
fi
# Google Benchmark from Debian's source package (/usr/src has none): static, without
# its tests, and without -Werror (a newer compiler's warning must not stop setup);
# Debian's copy reads its version from GIT_VERSION, the upstream part of the package's.
benchmark_version="$(installed_version libbenchmark-dev)"
if ! is_built benchmark "$benchmark_version"; then
  echo "setup-windows: building Google Benchmark $benchmark_version"
  fetch_source benchmark "$benchmark_version"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'benchmark-*' | head -n 1)"
  quietly cmake -S "$src" -B "$work/benchmark" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DGIT_VERSION="${benchmark_version%-*}" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
    -DBENCHMARK_INSTALL_DOCS=OFF
  quietly cmake --build "$work/benchmark" -j"$jobs"
  quietly cmake --install "$work/benchmark"
  echo "$benchmark_version" > "$stamps/benchmark"
fi
echo "setup-windows: libraries present in third_party/mingw"
