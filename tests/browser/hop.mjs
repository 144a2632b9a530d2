// One divider for the list on the page: with the choice (or hop=1 in the
// address) the tables are synthplan-sweep --hop's, the list may carry
// decimals, and a line names the divider, the worst error and the most a
// step misses by, as the sweep's rows give them; a list no divider holds
// says the sweep's words and offers no table.
import assert from "node:assert/strict";
import { openPage, options, readPage, run, runChecks, type } from "./harness.mjs";

const tablesOf = (page) => page.evaluate(async () => Promise.all(["download-csv", "download-c", "download-jsonl"].map(
  async (id) => {
    const link = document.getElementById(id);
    return link.hasAttribute("href") ? new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer()) : null;
  })));

const readSummary = (page) => page.evaluate(() => {
  const summary = document.getElementById("hop-summary");
  return { text: summary.textContent, ...summary.dataset, message: document.getElementById("list-message").textContent };
});

async function checkTones(browser) {
  const list = "144489000\n144489001.464844\n144489002.929688\n144489004.394532\n";
  const page = await openPage(browser, "hop=1");
  await type(page, "list", list);
  const tables = await tablesOf(page);
  const summary = await readSummary(page);
  const address = (await readPage(page)).address;
  await page.close();
  const csv = run(options.sweep, ["--hop", "--list", "-"], list).stdout;
  assert.equal(tables[0], csv);
  const c = run(options.sweep, ["--hop", "--format", "c", "--list", "-"], list).stdout;
  assert.equal(tables[1].slice(tables[1].indexOf("\n")), c.slice(c.indexOf("\n")));
  assert.equal(tables[2], run(options.sweep, ["--hop", "--format", "jsonl", "--list", "-"], list).stdout);
  // The summary's divider and errors are the rows'.
  const rows = csv.trim().split("\n").slice(1).map((line) => line.split(","));
  assert.equal(summary.ndiv, rows[0][1]);
  assert.ok(rows.every((row) => row[1] === summary.ndiv));
  assert.equal(summary.r1, "23");
  assert.equal(summary.worst, "-0.080277");
  assert.equal(summary.stepMost, "0.041469");
  assert.match(summary.text, /r1 23, ndiv 310; the worst error -0\.080277 Hz; a step misses its own by at most 0\.041469 Hz/);
  assert.match(address, /[?&]hop=1(&|$)/);
}

async function checkTooWide(browser) {
  const page = await openPage(browser, "");
  await page.evaluate(() => {
    const hop = document.getElementById("hop");
    hop.checked = true;
    hop.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await type(page, "list", "60000000\n61000000\n");
  const tables = await tablesOf(page);
  const summary = await readSummary(page);
  await page.close();
  const expected = run(options.sweep, ["--hop", "--list", "-"], "60000000\n61000000\n");
  assert.equal(expected.status, 2);
  assert.deepEqual(tables, [null, null, null]);
  assert.equal(summary.message, expected.stderr.replace(/^synthplan-sweep: /, "").replace(/\n$/, ""));
  assert.equal(summary.text, "");
}

await runChecks([
  ["the four tones of a WSPR transmitter, one divider", checkTones],
  ["a list too wide for one divider", checkTooWide],
]);
