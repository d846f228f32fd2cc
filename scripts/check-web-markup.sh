#!/usr/bin/env bash
# The settings page places server data only as text: no markup parser, no inline style,
# no outside resource anywhere in web/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pattern='innerHTML|outerHTML|insertAdjacentHTML|document\.write|DOMParser|createContextualFragment|srcdoc|\beval\(|new Function|\.style\.|setAttribute\(.style|\bstyle=|https?://[a-z0-9.-]+/[a-z]'
if grep -nE "$pattern" "$here/web/app.js" "$here/web/index.html"; then
  echo "check-web-markup: web/ parses markup, sets inline style or loads an outside resource (above)" >&2
  exit 1
fi
if grep -nE '@import|url\(' "$here/web/style.css"; then
  echo "check-web-markup: style.css loads another resource (above)" >&2
  exit 1
fi
echo "check-web-markup: web/ places text only"
