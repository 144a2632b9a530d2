// The DAC's harmonic aliases on the page: the harmonics, their level and the
// loop bandwidth (the fields, or harmonics=, harmonic_dbc= and loop_bw= in
// the address) show in the settings the sweep's alias columns of the plan,
// and the tables gain them; the chart marks the plan's aliases at the
// sweep's offsets and crosses 0 where the model puts the crossing (2 * fclk
// / 15 for the 14th and 16th harmonics); a minimum offset picks the plan and
// the tables' settings as the sweep's --min-alias-offset; a bad field says
// the sweep's words.
import assert from "node:assert/strict";
import { openPage, options, readPage, run, runChecks, type } from "./harness.mjs";

const readChart = (page) => page.evaluate(() => {
  const chart = document.getElementById("alias-chart");
  return {
    shown: !document.getElementById("alias-section").hidden,
    nearest: document.getElementById("alias-nearest").textContent,
    harmonic: chart.dataset.nearestHarmonic, offset: chart.dataset.nearestOffset,
    planOffsets: JSON.parse(chart.dataset.planOffsets || "[]"),
    crossings: JSON.parse(chart.dataset.crossings || "{}"),
    lines: [...chart.querySelectorAll("path.alias")].map((l) => Number(l.dataset.harmonic)),
    circles: [...chart.querySelectorAll("circle.plan-alias")].map((c) => Number(c.dataset.harmonic)),
  };
});

const tablesOf = (page) => page.evaluate(async () => Promise.all(["download-csv", "download-c", "download-jsonl"].map(
  async (id) => new TextDecoder().decode(await (await fetch(document.getElementById(id).href)).arrayBuffer()))));

// The sweep's row of desired with the options, as its fields.
function sweepRow(sweepOptions, desired) {
  const rows = run(options.sweep, [...sweepOptions, desired, desired]);
  assert.equal(rows.status, 0, rows.stderr);
  return rows.stdout.split("\n")[1].split(",");
}

async function checkCrossing(browser) {
  const sweepOptions = ["--nearest", "--harmonics", "16", "--loop-bw", "10000", "--harmonic-dbc", "-60"];
  const page = await openPage(browser, "desired=59826086&rule=nearest&harmonics=16&loop_bw=10000&harmonic_dbc=-60");
  const shown = await readPage(page);
  const chart = await readChart(page);
  const list = "59826086\n60000000\n";
  await type(page, "list", list);
  const tables = await tablesOf(page);
  await page.close();
  const row = sweepRow(sweepOptions, "59826086");
  assert.equal(shown.ndiv, row[1]);
  assert.equal(shown.ftw, row[2]);
  assert.deepEqual(row.slice(6), ["14", "2.551824", "-45.02"]);
  assert.equal(chart.nearest, `harmonic ${row[6]} at ${row[7]} Hz, ${row[8]} dBc at the output`);
  assert.ok(chart.shown);
  // Within 100 kHz of the carrier across the band: the 14th and 16th only.
  assert.deepEqual(chart.lines, [14, 16]);
  assert.equal(chart.harmonic, row[6]);
  assert.equal(chart.offset, row[7]);
  // The plan's marks: the 14th at the sweep's offset, the 16th as far on
  // the other side (the tie the sweep names the 14th for).
  assert.ok(chart.circles.includes(14) && chart.circles.includes(16));
  assert.ok(Math.abs(chart.planOffsets[14 - 2] - Number(row[7])) < 5e-7);
  assert.equal(chart.planOffsets[16 - 2], -chart.planOffsets[14 - 2]);
  // Both lines cross the carrier at 2 * 80 MHz / 15, within a hertz.
  const model = 2 * 80e6 / 15;
  for (const m of [14, 16]) {
    assert.ok(chart.crossings[m] && chart.crossings[m].some((x) => Math.abs(x - model) < 1),
              `order ${m} crosses at ${chart.crossings[m]}`);
  }
  assert.equal(tables[0], run(options.sweep, ["--list", "-", ...sweepOptions], list).stdout);
  assert.equal(tables[2], run(options.sweep, ["--format", "jsonl", "--list", "-", ...sweepOptions], list).stdout);
}

async function checkMinimum(browser) {
  const sweepOptions = ["--nearest", "--harmonics", "16", "--min-alias-offset", "10000"];
  const page = await openPage(browser, "desired=59826086&rule=nearest&harmonics=16&min_alias=10000");
  const shown = await readPage(page);
  const chart = await readChart(page);
  const list = "59826086\n59826090\n";
  await type(page, "list", list);
  const tables = await tablesOf(page);
  await page.close();
  const row = sweepRow(sweepOptions, "59826086");
  assert.equal(shown.ndiv, "128");
  assert.equal(shown.ndiv, row[1]);
  assert.equal(shown.ftw, row[2]);
  assert.equal(chart.nearest, `harmonic ${row[6]} at ${row[7]} Hz`);
  assert.equal(tables[0], run(options.sweep, ["--list", "-", ...sweepOptions], list).stdout);
  const c = run(options.sweep, ["--format", "c", ...sweepOptions, "--list", "-"], list).stdout;
  assert.equal(tables[1].slice(tables[1].indexOf("\n")), c.slice(c.indexOf("\n")));
}

async function checkBadField(browser) {
  const page = await openPage(browser, "desired=59826086&harmonics=1");
  const shown = await readPage(page);
  const before = await readChart(page);
  await type(page, "harmonics", "16");
  const after = await readChart(page);
  const address = (await readPage(page)).address;
  await page.close();
  assert.equal(shown.boardMessage, 'Spurs: --harmonics is not a number of harmonics from 2 to 64: "1"');
  assert.equal(shown.ndiv, "129"); // the plan stands
  assert.equal(before.nearest, "—");
  assert.ok(!before.shown);
  const row = sweepRow(["--harmonics", "16"], "59826086");
  assert.equal(after.nearest, `harmonic ${row[6]} at ${row[7]} Hz`);
  assert.match(address, /[?&]harmonics=16(&|$)/);
}

await runChecks([
  ["the crossing at 2 * fclk / 15, in a 10 kHz loop", checkCrossing],
  ["a minimum offset picks the plan and the tables", checkMinimum],
  ["a bad number of harmonics, then a good one", checkBadField],
]);
