// The nearest rule on the page, from rule=nearest in the address or its
// choice: the report's lines, the settings and the band check are the
// sweep's --nearest row, the tables are --nearest's, and the choice is kept
// in the address.
import assert from "node:assert/strict";
import { openPage, readPage, run, runChecks, sweepRow, options, type } from "./harness.mjs";

// [name, the query, the board's options, desired]
const cases = [
  ["near 2^31, 48 dividers in band", "desired=2147483000&rule=nearest", [], "2147483000"],
  ["a board 2 ppm fast", "desired=60000001&rule=nearest&ppb=2000", ["--ppb", "2000"], "60000001"],
  ["low, where the ordinary plan is out of band", "desired=1000000&rule=nearest", [], "1000000"],
];

async function check(browser, query, boardOptions, desired) {
  const page = await openPage(browser, query);
  const shown = await readPage(page);
  const checked = await page.$eval("#nearest", (box) => box.checked);
  await type(page, "list", `${desired}\n55000002\n`);
  const csv = await page.evaluate(async () => {
    const link = document.getElementById("download-csv");
    return link.hasAttribute("href") ? new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer()) : null;
  });
  await page.close();
  assert.equal(checked, true);
  const row = sweepRow(desired, ["--nearest", ...boardOptions]);
  assert.ok(shown.report.endsWith(`ddsout = ${row.ddsout} Hz\npllout = ${row.pllout} Hz (desired = ${desired}.000000 Hz)\n`),
            shown.report);
  assert.deepEqual({ ndiv: shown.ndiv, ftw: shown.ftw, inBand: shown.inBand }, { ndiv: row.ndiv, ftw: row.ftw, inBand: row.inBand });
  assert.equal(csv, run(options.sweep, ["--list", "-", ...boardOptions, "--nearest"], `${desired}\n55000002\n`).stdout);
}

async function checkChoice(browser) {
  const page = await openPage(browser, "desired=2147483000");
  const before = await readPage(page);
  await page.click("#nearest");
  const after = await readPage(page);
  await page.click("#nearest");
  const again = await readPage(page);
  await page.close();
  assert.equal(before.ndiv, sweepRow("2147483000").ndiv);
  assert.equal(after.ndiv, sweepRow("2147483000", ["--nearest"]).ndiv);
  assert.match(after.address, /[?&]rule=nearest(&|$)/);
  assert.doesNotMatch(again.address, /rule=/);
  assert.equal(again.ndiv, before.ndiv);
}

await runChecks([
  ...cases.map(([name, query, boardOptions, desired]) => [name, (browser) => check(browser, query, boardOptions, desired)]),
  ["the choice, on and off", checkChoice],
]);
