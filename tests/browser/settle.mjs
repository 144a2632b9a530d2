// Each step's settling on the page: with a loop bandwidth and a tolerance
// (settle= and phase_margin= in the address) the CSV and JSON Lines tables
// are synthplan-sweep --settle's, a hop table's C header too, and a plot
// shows the first step's error against time, starting at the step and
// ending within the tolerance, its settling time the table's. Without the
// bandwidth, the sweep's words.
import assert from "node:assert/strict";
import { openPage, options, readPage, run, runChecks, type } from "./harness.mjs";

const tablesOf = (page) => page.evaluate(async () => Promise.all(["download-csv", "download-c", "download-jsonl"].map(
  async (id) => {
    const link = document.getElementById(id);
    return link.hasAttribute("href") ? new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer()) : null;
  })));

// The plot once drawn: its dataset and whether it shows.
const plotOf = (page) => page.waitForFunction(() => {
  const chart = document.getElementById("settle-plot");
  return chart.dataset.settleUs !== undefined && { ...chart.dataset, hidden: document.getElementById("settle-figure").hidden,
                                                   paths: chart.querySelectorAll("path").length };
}).then((handle) => handle.jsonValue());

async function checkList(browser) {
  // 60 MHz then 100 Hz and 200 Hz up, by the nearest rule; the second step
  // reloads no divider (ndiv 129 throughout).
  const list = "60000000\n60000100\n60000300\n";
  const page = await openPage(browser, "loop_bw=10000&settle=0.01&phase_margin=50");
  await type(page, "list", list);
  const tables = await tablesOf(page);
  const plot = await plotOf(page);
  const address = (await readPage(page)).address;
  await page.close();
  const settle = ["--loop-bw", "10000", "--settle", "0.01", "--phase-margin", "50"];
  const csv = run(options.sweep, ["--list", "-", ...settle], list).stdout;
  assert.equal(tables[0], csv);
  assert.equal(tables[2], run(options.sweep, ["--format", "jsonl", "--list", "-", ...settle], list).stdout);
  assert.ok(tables[1] !== null); // the C table of a list takes no settling
  const rows = csv.trim().split("\n").map((line) => line.split(","));
  const column = (name) => rows[0].indexOf(name);
  // The plot's settling time is the second row's, its curve starts at the
  // step (output less target: minus the step) and ends within the tolerance.
  assert.equal(plot.hidden, false);
  assert.equal(plot.settleUs, rows[2][column("settle_us")]);
  assert.equal(Number(plot.tolerance), 0.01);
  const step = Number(rows[2][column("pllout_hz")]) - Number(rows[1][column("pllout_hz")]);
  assert.ok(Math.abs(Number(plot.firstError) + step) < 1e-5, `${plot.firstError} against ${step}`);
  assert.ok(Math.abs(Number(plot.lastError)) <= 0.01, plot.lastError);
  assert.equal(plot.paths, 1);
  for (const [name, value] of [["settle", "0.01"], ["phase_margin", "50"]]) {
    assert.match(address, new RegExp(`[?&]${name}=${value.replace(".", "\\.")}(&|$)`));
  }
}

async function checkHop(browser) {
  // The WSPR tones, one divider: every step the same six words.
  const list = "144489000\n144489001.464844\n144489002.929688\n144489004.394532\n";
  const page = await openPage(browser, "hop=1&loop_bw=100&settle=0.01");
  await type(page, "list", list);
  const tables = await tablesOf(page);
  const plot = await plotOf(page);
  await page.close();
  const settle = ["--loop-bw", "100", "--settle", "0.01"];
  const csv = run(options.sweep, ["--hop", "--list", "-", ...settle], list).stdout;
  assert.equal(tables[0], csv);
  const c = run(options.sweep, ["--hop", "--format", "c", ...settle, "--list", "-"], list).stdout;
  assert.equal(tables[1].slice(tables[1].indexOf("\n")), c.slice(c.indexOf("\n")));
  const rows = csv.trim().split("\n").map((line) => line.split(","));
  assert.equal(plot.settleUs, rows[2][rows[0].indexOf("settle_us")]);
  assert.ok(Math.abs(Number(plot.lastError)) <= 0.01);
}

async function checkNoBandwidth(browser) {
  const page = await openPage(browser, "settle=0.01");
  await type(page, "list", "60000000\n60000100\n");
  const tables = await tablesOf(page);
  const message = await page.evaluate(() => document.getElementById("list-message").textContent);
  const hidden = await page.evaluate(() => document.getElementById("settle-figure").hidden);
  await page.close();
  const expected = run(options.sweep, ["--list", "-", "--settle", "0.01"], ""); // refused before it reads
  assert.equal(expected.status, 2);
  assert.deepEqual(tables, [null, tables[1], null]);
  assert.equal(message, expected.stderr.split("\n")[0].replace(/^synthplan-sweep: /, ""));
  assert.equal(hidden, true);
}

await runChecks([
  ["a list's steps, their table and the first step's curve", checkList],
  ["a hop table's steps and its C header", checkHop],
  ["a tolerance without a bandwidth", checkNoBandwidth],
]);
