#!/usr/bin/env bash
# Portable code must not reach the operating system directly: no OS headers in src/core.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pattern='^\s*#\s*include\s*[<"](unistd\.h|fcntl\.h|dlfcn\.h|pthread\.h|poll\.h|signal\.h|stdlib\.h|windows\.h|winsock2?\.h|sys/[^>"]*|X11/[^>"]*|linux/[^>"]*|netinet/[^>"]*|arpa/[^>"]*|curl/[^>"]*|tesseract/[^>"]*|gtk/[^>"]*|glib[^>"]*|gio/[^>"]*|webkit2/[^>"]*)[>"]'
if grep -rnE "$pattern" "$here/src/core"; then
  echo "check-core-includes: src/core includes an OS header (above)" >&2
  exit 1
fi
echo "check-core-includes: src/core is portable"
