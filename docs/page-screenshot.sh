#!/usr/bin/env bash
# Draws the page's pictures in headless Chromium: docs/page.png, 1000 px wide,
# at 11,278,660 Hz, where the DDS output is an exact tie at the sixth
# decimal; and docs/page-narrow.png, a phone's 375 px, for a board 2 ppm fast
# with r1 46, at 1,000,000 Hz, whose DDS output is outside its band. Each is
# taken once the plot, made in a worker, is drawn.
# Usage: docs/page-screenshot.sh [BUILD_DIR]   (configured with -DSYNTHPLAN_WEB=ON,
#        its browser tests' packages installed by ctest -R browser.npm_ci;
#        needs Debian's chromium and Node.js)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
page=$build/web/index.html
modules=$build/tests/browser/node/node_modules
[ -f "$page" ] || { echo "no $page: configure with -DSYNTHPLAN_WEB=ON and build" >&2; exit 1; }
[ -d "$modules/puppeteer-core" ] || { echo "no $modules/puppeteer-core: run ctest --test-dir $build -R browser.npm_ci" >&2; exit 1; }
chromium=$(command -v chromium)
NODE_PATH=$modules node --input-type=module - "$page" "$here" "$chromium" <<'SCRIPT'
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
const require = createRequire(process.env.NODE_PATH + "/");
const puppeteer = require("puppeteer-core");
const [page, here, chromium] = process.argv.slice(2);
// Chromium runs as root only without its sandbox.
const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
for (const [picture, width, height, query] of [["page.png", 1000, 1600, "desired=11278660"],
    ["page-narrow.png", 375, 3500, "desired=1000000&ppb=2000&r1=46&base=21289382"]]) {
  const tab = await browser.newPage();
  await tab.setViewport({ width, height });
  await tab.goto(pathToFileURL(page).href + "?" + query);
  await tab.waitForFunction(() => document.getElementById("plot").dataset.state === "ready", { timeout: 60000 });
  await tab.screenshot({ path: `${here}/${picture}` });
  await tab.close();
  console.log(`wrote ${here}/${picture}`);
}
await browser.close();
SCRIPT
