#!/usr/bin/env bash
# Portable code must not reach the operating system directly: no OS headers in src/core
# or in src/settings (the settings window reaches GTK through the platform layer).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pattern='^\s*#\s*include\s*[<"](unistd\.h|fcntl\.h|dlfcn\.h|pthread\.h|poll\.h|signal\.h|stdlib\.h|windows\.h|winsock2?\.h|sys/[^>"]*|X11/[^>"]*|linux/[^>"]*|netinet/[^>"]*|arpa/[^>"]*|curl/[^>"]*|tesseract/[^>"]*|gtk/[^>"]*|glib[^>"]*|gio/[^>"]*|webkit2/[^>"]*)[>"]'
if grep -rnE "$pattern" "$here/src/core" "$here/src/settings"; then
  echo "check-core-includes: portable code includes an OS header (above)" >&2
  exit 1
fi
echo "check-core-includes: src/core and src/settings are portable"
