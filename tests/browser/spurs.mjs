// The spurs on the page: the phase width and loop bandwidth (the fields, or
// phase_bits= and loop_bw= in the address) show in the settings the sweep's
// spur columns of the plan, and the CSV table gains them; a bad field says
// the sweep's words and leaves the plan; a limit marks on the plot exactly
// the plans whose in-loop spur the sweep puts above it.
import assert from "node:assert/strict";
import { openPage, options, readPage, run, runChecks, type } from "./harness.mjs";

// The sweep's four spur fields for desired with the options.
function sweepSpurs(desired, sweepOptions) {
  const rows = run(options.sweep, [...sweepOptions, desired, desired]);
  assert.equal(rows.status, 0, rows.stderr);
  const fields = rows.stdout.split("\n")[1].split(",").slice(-4);
  const text = (offset, level) => offset ? `${level} dBc at ${offset} Hz` : "none";
  return { dds: text(fields[0], fields[1]), loop: text(fields[2], fields[3]) };
}

const readSpurs = (page) => page.evaluate(() => ({
  dds: document.getElementById("spur-dds").textContent, loop: document.getElementById("spur-loop").textContent }));

// [name, query, the sweep's options for the plan, desired, with a loop]
const cases = [
  ["the nearest plan near 2^31, in a 20 kHz loop", "desired=2147483011&rule=nearest&phase_bits=14&loop_bw=20000",
   ["--nearest", "--phase-bits", "14", "--loop-bw", "20000"], "2147483011", true],
  ["a board 2 ppm fast, no loop", "desired=60000001&ppb=2000&phase_bits=12",
   ["--ppb", "2000", "--phase-bits", "12"], "60000001", false],
  ["a loop narrower than the lines' spacing", "desired=55000002&phase_bits=16&loop_bw=0.5",
   ["--phase-bits", "16", "--loop-bw", "0.5"], "55000002", true],
];

async function check(browser, query, sweepOptions, desired, loop) {
  const page = await openPage(browser, query);
  const shown = await readSpurs(page);
  await type(page, "list", `${desired}\n462813\n`);
  const csv = await page.evaluate(async () => {
    const link = document.getElementById("download-csv");
    return link.hasAttribute("href") ? new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer()) : null;
  });
  await page.close();
  const expected = sweepSpurs(desired, sweepOptions);
  assert.deepEqual(shown, { dds: expected.dds, loop: loop ? expected.loop : "—" });
  assert.equal(csv, run(options.sweep, ["--list", "-", ...sweepOptions], `${desired}\n462813\n`).stdout);
}

async function checkBadField(browser) {
  const page = await openPage(browser, "desired=55000002&phase_bits=40");
  const shown = await readPage(page);
  const spurs = await readSpurs(page);
  await type(page, "phase-bits", "14");
  const fixed = await readSpurs(page);
  const address = (await readPage(page)).address;
  await page.close();
  assert.equal(shown.boardMessage, 'Spurs: --phase-bits is not a phase width from 1 to 32 bits: "40"');
  assert.equal(shown.ndiv, "118"); // the plan stands
  assert.deepEqual(spurs, { dds: "—", loop: "—" });
  assert.equal(fixed.dds, sweepSpurs("55000002", ["--phase-bits", "14"]).dds);
  assert.match(address, /[?&]phase_bits=14(&|$)/);
}

// The marked plans, counted over the plot's span, against the sweep's rows
// there whose loop_spur_dbc is above the limit. A limit halfway between two
// hundredths: a level's two decimals then say on which side it lies.
async function checkMarks(browser) {
  const page = await openPage(browser, "desired=2147483011&phase_bits=14&loop_bw=20000&spur_limit=-100.005");
  await readPage(page); // drawn
  const plot = await page.evaluate(() => {
    const svg = document.getElementById("plot");
    return { first: svg.dataset.first, last: svg.dataset.last, plans: Number(svg.dataset.spurPlans),
             columns: Number(svg.dataset.spurColumns), legend: !document.getElementById("legend-spur").hidden };
  });
  await page.close();
  const rows = run(options.sweep, ["--phase-bits", "14", "--loop-bw", "20000", plot.first, plot.last]);
  assert.equal(rows.status, 0, rows.stderr);
  let above = 0;
  for (const line of rows.stdout.split("\n").slice(1, -1)) {
    const level = line.slice(line.lastIndexOf(",") + 1);
    if (level !== "" && Number(level) > -100.005) above++;
  }
  assert.ok(above > 0);
  assert.equal(plot.plans, above);
  assert.ok(plot.columns > 0 && plot.columns <= above);
  assert.equal(plot.legend, true);
}

// With the nearest rule a limit picks the plan, as --max-loop-spur does:
// the README's worked example moves to ndiv 4621; the report, the settings
// and all three tables are the limited sweep's, and the marks follow its
// rows over the plot's span.
async function checkLimitPicks(browser) {
  const sweepOptions = ["--nearest", "--phase-bits", "14", "--loop-bw", "20000", "--max-loop-spur", "-100"];
  const page = await openPage(browser, "desired=2147483011&rule=nearest&phase_bits=14&loop_bw=20000&spur_limit=-100");
  const shown = await readPage(page);
  const spurs = await readSpurs(page);
  const plot = await page.evaluate(() => {
    const svg = document.getElementById("plot");
    return { first: svg.dataset.first, last: svg.dataset.last, plans: Number(svg.dataset.spurPlans) };
  });
  await type(page, "list", "2147483011\n60000000\n");
  const tables = await page.evaluate(async () => Promise.all(["download-csv", "download-c", "download-jsonl"].map(
    async (id) => new TextDecoder().decode(await (await fetch(document.getElementById(id).href)).arrayBuffer()))));
  await page.close();
  const row = run(options.sweep, [...sweepOptions, "2147483011", "2147483011"]).stdout.split("\n")[1].split(",");
  assert.equal(shown.ndiv, "4621");
  assert.equal(shown.ndiv, row[1]);
  assert.equal(shown.ftw, row[2]);
  assert.match(shown.report, new RegExp(`\nddsout = ${row[3]} Hz\npllout = ${row[4]} Hz`));
  assert.equal(spurs.loop, `${row[9]} dBc at ${row[8]} Hz`);
  const list = "2147483011\n60000000\n";
  assert.equal(tables[0], run(options.sweep, ["--list", "-", ...sweepOptions], list).stdout);
  const c = run(options.sweep, ["--format", "c", ...sweepOptions, "--list", "-"], list).stdout;
  assert.equal(tables[1].slice(tables[1].indexOf("\n")), c.slice(c.indexOf("\n")));
  assert.equal(tables[2], run(options.sweep, ["--format", "jsonl", "--list", "-", ...sweepOptions], list).stdout);
  // Marked: the limited plans over the span whose in-loop spur is still
  // above the limit (none is left in the loop's band where a setting passes).
  const rows = run(options.sweep, [...sweepOptions, plot.first, plot.last]);
  let above = 0;
  for (const line of rows.stdout.split("\n").slice(1, -1)) {
    const level = line.slice(line.lastIndexOf(",") + 1);
    if (level !== "" && Number(level) > -100) above++;
  }
  assert.equal(plot.plans, above);
}

await runChecks([
  ...cases.map(([name, query, sweepOptions, desired, loop]) =>
    [name, (browser) => check(browser, query, sweepOptions, desired, loop)]),
  ["a bad phase width, then a good one", checkBadField],
  ["a limit marks the plans above it", checkMarks],
  ["with the nearest rule a limit picks the plan", checkLimitPicks],
]);
