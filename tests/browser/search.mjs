// The search on the page: the r1, ndiv and PFD ranges (the fields, or
// r1_range=, ndiv_range= and pfd_range= in the address) give an
// Alternatives table that is the sweep's --alternatives 5 rows, with each
// PFD the exact C * ftw / (2^32 * 1000 * r1) to six decimals; any row can be
// shown in the settings; where nothing is kept the note names the limit;
// a search too large for the page is cut short, and none runs without the
// nearest rule.
import assert from "node:assert/strict";
import { openPage, options, readPage, run, runChecks, type } from "./harness.mjs";

// The exact PFD, by long division of integers: floor, then the rounding
// of what is left against half the divisor, a tie to even.
function exactPfd(clockMillihertz, ftw, r1) {
  const numerator = BigInt(clockMillihertz) * BigInt(ftw) * 10n ** 6n;
  const divisor = 2n ** 32n * 1000n * BigInt(r1);
  const floor = numerator / divisor;
  const rest = numerator - floor * divisor;
  const up = rest * 2n > divisor || (rest * 2n === divisor && floor % 2n === 1n);
  const micro = floor + (up ? 1n : 0n);
  const text = micro.toString().padStart(7, "0");
  return `${text.slice(0, -6)}.${text.slice(-6)}`;
}

async function readAlternatives(page) {
  await page.waitForFunction(() => document.getElementById("alternatives-section").dataset.state === "ready",
                             { timeout: 120000, polling: 50 });
  return page.evaluate(() => {
    const section = document.getElementById("alternatives-section");
    const table = document.getElementById("alternatives");
    return {
      hidden: section.hidden, cut: section.dataset.cut === "1", kept: section.dataset.kept,
      note: document.getElementById("alternatives-note").textContent,
      head: [...table.tHead.rows[0].cells].map((c) => c.textContent),
      rows: [...table.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
    };
  });
}

// [name, query, the sweep's options, desired, clock in mHz, the board's r1]
const cases = [
  ["r1 1 to 32 at 3 MHz", "desired=3000000&rule=nearest&r1_range=1:32", ["--r1-range", "1:32"], "3000000",
   80000000000n, "23"],
  ["a PFD range on a board 2 ppm fast", "desired=5000000&rule=nearest&ppb=2000&r1_range=10:32&pfd_range=300000:460000.5",
   ["--ppb", "2000", "--r1-range", "10:32", "--pfd-range", "300000:460000.5"], "5000000", 80000160000n, "23"],
  ["an ndiv range with the spurs, the board's own r1 22",
   "desired=59826086&rule=nearest&r1=22&ndiv_range=120:128&phase_bits=14&loop_bw=10000",
   ["--r1", "22", "--phase-bits", "14", "--loop-bw", "10000", "--ndiv-range", "120:128"], "59826086", 80000000000n,
   "22"],
];

async function check(browser, query, sweepOptions, desired, clock, ownR1) {
  const page = await openPage(browser, query);
  const shown = await readAlternatives(page);
  // The second alternative, shown in the settings.
  await page.click("#alternatives tbody tr:nth-child(2) button");
  const settings = await readPage(page);
  const marked = await page.$eval("#alternatives tbody tr:nth-child(2)", (tr) => tr.dataset.shown);
  await page.close();
  const sweep = run(options.sweep, ["--nearest", ...sweepOptions, "--alternatives", "5", desired, desired]);
  assert.equal(sweep.status, 0, sweep.stderr);
  const [header, ...lines] = sweep.stdout.trim().split("\n");
  const names = header.split(",");
  const rows = lines.map((line) => Object.fromEntries(line.split(",").map((v, i) => [names[i], v])));
  assert.ok(rows.length >= 2);
  assert.equal(shown.hidden, false);
  assert.equal(shown.rows.length, rows.length);
  rows.forEach((row, i) => {
    const r1 = row.r1 || ownR1;
    const cells = shown.rows[i];
    assert.deepEqual(cells.slice(0, 6), [row.rank, r1, row.ndiv, row.ftw, row.error_hz, exactPfd(clock, row.ftw, r1)]);
    if (row.loop_spur_dbc !== undefined) {
      assert.equal(cells[7], row.loop_spur_offset_hz ? `${row.loop_spur_dbc} dBc at ${row.loop_spur_offset_hz} Hz` : "none");
    }
  });
  assert.equal(marked, "1");
  assert.deepEqual({ ndiv: settings.ndiv, ftw: settings.ftw, error: settings.errorHz },
                   { ndiv: rows[1].ndiv, ftw: rows[1].ftw, error: rows[1].error_hz });
  for (const name of ["r1_range", "ndiv_range", "pfd_range"]) {
    const given = new URLSearchParams(query).get(name);
    if (given) assert.ok(new URL(settings.address).searchParams.get(name) === given, name);
  }
}

// The report and the settings show the sweep's row on one screen: the
// search's best once it is made, another rank once shown, each with its
// own r1 in the report's header, the plot's mark at its error, and a line
// saying which is shown.
async function checkTheReportIsTheChoice(browser) {
  const query = "desired=3000000&rule=nearest&r1_range=1:32&pfd_range=400000:500000";
  const page = await openPage(browser, query);
  await readAlternatives(page);
  const shownNow = async () => ({ ...(await readPage(page)),
    shownChoice: await page.$eval("#shown-choice", (e) => e.textContent),
    plotError: await page.$eval("#plot", (e) => e.dataset.currentError) });
  const best = await shownNow();
  await page.click("#alternatives tbody tr:nth-child(2) button");
  const second = await shownNow();
  await page.close();
  const sweep = run(options.sweep, ["--nearest", "--r1-range", "1:32", "--pfd-range", "400000:500000",
                                    "--alternatives", "5", "3000000", "3000000"]);
  const [header, ...lines] = sweep.stdout.trim().split("\n");
  const names = header.split(",");
  const rows = lines.map((line) => Object.fromEntries(line.split(",").map((v, i) => [names[i], v])));
  assert.deepEqual([rows[0].r1, rows[0].ndiv, rows[0].ftw], ["25", "7", "575218834"]);
  const reportOf = (row) => `dds center = 10700 kHz, dds bw = 110 kHz, r1 = ${row.r1}\n`
    + `ddsout = ${row.ddsout_hz} Hz\npllout = ${row.pllout_hz} Hz (desired = ${row.desired_hz}.000000 Hz)\n`;
  for (const [shown, row] of [[best, rows[0]], [second, rows[1]]]) {
    assert.equal(shown.report, reportOf(row), `rank ${row.rank}'s report`);
    assert.deepEqual({ ndiv: shown.ndiv, ftw: shown.ftw, error: shown.errorHz, inBand: shown.inBand, message: shown.message },
                     { ndiv: row.ndiv, ftw: row.ftw, error: row.error_hz, inBand: "1", message: "" });
    assert.equal(shown.shownChoice, `Shown: alternative ${row.rank}, r1 ${row.r1}, of the search's settings.`);
    assert.equal(shown.plotError, row.error_hz, `the plot marks rank ${row.rank}'s error`);
  }
  // Where the search keeps nothing, the sweep's row is the board's
  // ordinary plan at its own r1: the command's report of it.
  const fallback = await openPage(browser, "desired=500000&rule=nearest&r1_range=20:23");
  await readAlternatives(fallback);
  const ordinary = await readPage(fallback);
  const line = await fallback.$eval("#shown-choice", (e) => e.textContent);
  await fallback.close();
  assert.equal(ordinary.report, run(options.synthplan, ["500000"]).stdout);
  assert.match(line, /^Shown: the board's ordinary plan at r1 23, as the sweep's row has it/);
}

async function checkNothingKept(browser) {
  const page = await openPage(browser, "desired=500000&rule=nearest&r1_range=20:23");
  const shown = await readAlternatives(page);
  // An edit asks again; a limit removes the last setting.
  await type(page, "desired", "3000000");
  await type(page, "r1-range", "1:32");
  await type(page, "pfd-range", "1:2.5");
  const limited = await readAlternatives(page);
  await type(page, "pfd-range", "x");
  const bad = await readAlternatives(page);
  const beside = await page.$eval("#board-message", (e) => e.textContent);
  await type(page, "pfd-range", "");
  await readAlternatives(page);
  const mended = await page.$eval("#board-message", (e) => e.textContent);
  await page.close();
  assert.equal(shown.kept, "0");
  assert.equal(shown.note, "No setting is kept: no setting puts the DDS in band. The row is the board's ordinary plan at its own r1.");
  assert.equal(shown.rows.length, 1);
  assert.equal(shown.rows[0][2], run(options.sweep, ["500000", "500000"]).stdout.split("\n")[1].split(",")[1]);
  assert.match(limited.note, /no setting in band and range has a PFD in 1 to 2\.500 Hz/);
  assert.equal(bad.note, 'Search: --pfd-range is not MIN:MAX, two frequencies in Hz up to 3 decimals: "x"');
  assert.equal(beside, bad.note, "the search's message beside its fields too");
  assert.equal(mended, "");
}

async function checkCutAndRule(browser) {
  const page = await openPage(browser, "desired=2147483647&rule=nearest&r1_range=1:65535");
  const cut = await readAlternatives(page);
  await page.click("#nearest");
  const off = await readAlternatives(page);
  await page.close();
  assert.equal(cut.cut, true);
  assert.match(cut.note, /^Cut short: /);
  assert.equal(cut.rows.length, 0);
  assert.equal(off.note, "The search weighs the nearest rule's settings: tick the nearest rule.");
}

// The tables of a search take the alternatives' budget: a list over r1
// 1 to 65535 near 2^31, by the nearest rule or one divider, is cut short
// with a note and offers no table; a narrower range makes them.
async function checkTablesCut(browser) {
  const read = (page) => page.evaluate(() => ({
    cut: document.getElementById("tables").dataset.cut === "1",
    message: document.getElementById("list-message").textContent,
    links: ["download-csv", "download-c", "download-jsonl"].filter((id) => document.getElementById(id).hasAttribute("href")),
  }));
  const ready = (page) => page.waitForFunction(() => document.getElementById("tables").dataset.state === "ready");
  const results = {};
  for (const [name, query] of [["nearest", "rule=nearest&r1_range=1:65535"], ["hop", "hop=1&r1_range=1:65535"],
                               ["narrow", "rule=nearest&r1_range=1:32"]]) {
    const page = await openPage(browser, query);
    await type(page, "list", "2147483000\n2147483001\n");
    await ready(page);
    results[name] = await read(page);
    await page.close();
  }
  for (const name of ["nearest", "hop"]) {
    assert.equal(results[name].cut, true, name);
    assert.match(results[name].message, /^Cut short: these tables may weigh more than 2·10\^8 settings/, name);
    assert.deepEqual(results[name].links, [], name);
  }
  assert.equal(results.narrow.cut, false);
  assert.equal(results.narrow.links.length, 3);
}

await runChecks([
  ...cases.map(([name, query, sweepOptions, desired, clock, ownR1]) =>
    [name, (browser) => check(browser, query, sweepOptions, desired, clock, ownR1)]),
  ["the report and the settings are the search's choice", checkTheReportIsTheChoice],
  ["nothing kept, and the limit that removed the last", checkNothingKept],
  ["cut short, and none without the nearest rule", checkCutAndRule],
  ["tables cut short by the same budget", checkTablesCut],
]);
