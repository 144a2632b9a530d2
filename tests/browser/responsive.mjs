// Boards whose plots weigh billions of settings by the nearest rule (r1 up
// to 65535, near 2^31) over the 1 MHz span: the page stays responsive. An
// edit of the desired frequency shows its report at once, and a frame and a
// task later the plot is still being made, off the page's thread; once made,
// the nearest rule's plans stop where the page's bound is reached and a note
// says so, while the ordinary rule's cover the span. Nothing here is timed.
import assert from "node:assert/strict";
import { openPage, plotDrawn, readPage, runChecks } from "./harness.mjs";

// [name, query, the desired frequency typed]
const cases = [
  ["r1 65535 near 2^31", "r1=65535&desired=2147483647&span=1000000", "2147483646"],
  ["r1 65535 at the default", "r1=65535&span=1000000", "55000003"],
  ["r1 1000 near 2^31", "r1=1000&desired=2147483647&span=1000000", "2147483640"],
];

async function check(browser, query, typed) {
  const page = await openPage(browser, query);
  const before = await readPage(page);
  assert.match(await page.$eval("#plot-note", (e) => e.textContent), /^The nearest rule is drawn up to \d+ Hz only/);
  assert.equal(await page.$eval("#plot", (e) => e.dataset.cut), "nearest");
  const during = await page.evaluate(async (typed) => {
    const field = document.getElementById("desired");
    field.value = typed;
    field.dispatchEvent(new Event("input", { bubbles: true }));
    const report = document.getElementById("report").textContent;
    // A frame, where a plot on this thread would have been drawn, and a task.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return { report, plot: document.getElementById("plot").dataset.state,
             status: document.getElementById("plot-status").textContent };
  }, typed);
  assert.match(during.report, new RegExp(`\\(desired = ${typed}\\.000000 Hz\\)\\n$`), "the report of the edit");
  assert.equal(during.plot, "making", "the plot is still being made");
  assert.equal(during.status, "Making the plot…");
  await plotDrawn(page);
  const after = await readPage(page);
  const note = await page.$eval("#plot-note", (e) => e.textContent);
  const plot = await page.$eval("#plot", (e) => ({ cut: e.dataset.cut, status: document.getElementById("plot-status").textContent }));
  await page.close();
  assert.notEqual(after.report, before.report);
  assert.match(note, /^The nearest rule is drawn up to \d+ Hz only/);
  assert.equal(plot.cut, "nearest", "the ordinary rule covers the span");
  assert.equal(plot.status, "");
}

// The nominal board's nearest rule over the 1 MHz span is within the bound:
// no note.
async function checkNominal(browser) {
  const page = await openPage(browser, "desired=2147483000&rule=nearest&span=1000000");
  const note = await page.$eval("#plot-note", (e) => e.textContent);
  const cut = await page.$eval("#plot", (e) => e.dataset.cut);
  await page.close();
  assert.equal(note, "");
  assert.equal(cut, "");
}

await runChecks([
  ...cases.map(([name, query, typed]) => [name, (browser) => check(browser, query, typed)]),
  ["the nominal board within the bound", checkNominal],
]);
