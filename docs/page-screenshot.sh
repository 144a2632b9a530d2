#!/usr/bin/env bash
# Draws the page's pictures in headless Chromium: docs/page.png, 1000 px wide,
# at 11,278,660 Hz, where the DDS output is an exact tie at the sixth
# decimal; and docs/page-narrow.png, a phone's 375 px, for a board 2 ppm fast
# with r1 46, at 1,000,000 Hz, whose DDS output is outside its band.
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
  --virtual-time-budget=10000 --hide-scrollbars --force-device-scale-factor=1)
# Chromium runs as root only without its sandbox.
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
shot() { # picture, width,height, query
  chromium "${flags[@]}" --window-size="$2" --screenshot="$here/$1" "file://$page?$3" 2>/dev/null
  echo "wrote $here/$1"
}
shot page.png 1000,1600 desired=11278660
shot page-narrow.png 375,3500 'desired=1000000&ppb=2000&r1=46&base=21289382'
