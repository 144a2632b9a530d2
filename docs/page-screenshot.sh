#!/usr/bin/env bash
# Draws docs/page.png: the page at 11,278,660 Hz, where the DDS output is an
# exact tie at the sixth decimal, in headless Chromium.
# Usage: docs/page-screenshot.sh [BUILD_DIR]   (configured with -DSYNTHPLAN_WEB=ON;
#        needs Debian's chromium)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
page=$build/web/index.html
[ -f "$page" ] || { echo "no $page: configure with -DSYNTHPLAN_WEB=ON and build" >&2; exit 1; }
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless --disable-gpu --no-first-run --no-default-browser-check --disable-background-networking
  --disable-component-update --disable-sync --disable-extensions --user-data-dir="$profile"
  --virtual-time-budget=10000 --hide-scrollbars --force-device-scale-factor=1 --window-size=1000,1180)
# Chromium runs as root only without its sandbox.
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
chromium "${flags[@]}" --screenshot="$here/page.png" "file://$page?desired=11278660" 2>/dev/null
echo "wrote $here/page.png"
