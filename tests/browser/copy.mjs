// The copy buttons put ftw (decimal and hexadecimal) and the report on the
// clipboard. The clipboard is the page's navigator.clipboard, recorded here,
// as a headless browser has no clipboard of its own to read back.
import assert from "node:assert/strict";
import { openPage, readPage, runChecks } from "./harness.mjs";

const recordClipboard = (page) => page.evaluateOnNewDocument(() => {
  window.copied = [];
  Object.defineProperty(navigator, "clipboard", {
    value: { writeText: (text) => { window.copied.push(text); return Promise.resolve(); } },
  });
});

await runChecks([
  ["ftw, ftw in hexadecimal and the report", async (browser) => {
    const page = await openPage(browser, "desired=60000000&ppb=2000", { beforeLoad: recordClipboard });
    for (const id of ["copy-ftw", "copy-ftw-hex", "copy-report"]) {
      await page.click(`#${id}`);
      await page.waitForFunction((n) => window.copied.length === n, {}, ["copy-ftw", "copy-ftw-hex", "copy-report"].indexOf(id) + 1);
    }
    const shown = await readPage(page);
    const copied = await page.evaluate(() => window.copied);
    assert.deepEqual(copied, [shown.ftw, shown.ftwHex, shown.report]);
    assert.match(shown.ftw, /^\d+$/);
    assert.match(shown.ftwHex, /^0x[0-9A-F]{8}$/);
    assert.match(await page.$eval("#copy-status", (e) => e.textContent), /^Copied the report\.$/);
    await page.close();
  }],
]);
