// A board of one's own from the address (clock, ppb, r1, base, center, bw):
// the report's header names the board's centre, width and r1, its other two
// lines and the settings are the sweep's row for that board, the band check
// is the sweep's in_band; below the board's lowest frequency the message
// names that frequency; a board the sweep refuses shows the sweep's reason
// and no plan; and a field with a NUL in it reaches no other option.
import assert from "node:assert/strict";
import { openPage, percentEncode, readPage, run, runChecks, sweepRow, options, type } from "./harness.mjs";

const NOMINAL = { center: "10700", bw: "110", r1: "23" };

// [name, the board's fields, desired (null for none)]
const cases = [
  ["2 ppm fast", { ppb: "2000" }, "60000000"],
  ["a measured clock", { clock: "80000123.456" }, null],
  ["a 100 MHz clock", { clock: "100000000" }, "60000000"],
  ["r1 46, the divider floor doubled", { r1: "46", base: "21289382" }, "60000000"],
  ["2 MHz, r1 1", { clock: "2000000", r1: "1", base: "500000", center: "700", bw: "200" }, "1000000"],
  ["a 1 kHz band that misses", { center: "10720", bw: "1" }, "60000000"],
  ["an odd band width", { center: "10700", bw: "111" }, "60000000"],
  ["a slow clock, negative ppb", { ppb: "-1500" }, "123456789"],
  ["below the board's lowest", { clock: "2000000", r1: "1", base: "500000" }, "499999"],
  ["a negative desired", { r1: "46", base: "21289382" }, "-5"],
  ["r1 of 0", { r1: "0" }, "60000000"],
  ["clock and ppb", { clock: "80000000", ppb: "5" }, "60000000"],
  ["a clock that is no number", { clock: "8e7" }, "60000000"],
  ["four decimals of clock", { clock: "80000000.0001" }, "60000000"],
  ["empty fields are the nominal board", { r1: "", clock: "" }, "60000000"],
];

async function check(browser, fields, desired) {
  const query = [desired === null ? null : `desired=${percentEncode(desired)}`,
    ...Object.entries(fields).map(([name, value]) => `${name}=${percentEncode(value)}`)]
    .filter((part) => part !== null).join("&");
  const page = await openPage(browser, query);
  const shown = await readPage(page);
  const fieldValues = await page.evaluate((names) => names.map((name) => document.getElementById(name).value),
                                          Object.keys(fields));
  await page.close();
  assert.deepEqual(fieldValues, Object.values(fields), "the board's fields hold the address's values");

  const given = Object.entries(fields).filter(([, value]) => value !== "");
  const boardOptions = given.flatMap(([name, value]) => [`--${name}`, value]);
  const refused = run(options.sweep, [...boardOptions, "--list", "-"], "");
  if (refused.status !== 0) {
    const reason = refused.stderr.split("\n")[0].replace(/^synthplan-sweep: /, "");
    assert.equal(shown.boardMessage, `Board: ${reason}`, "the sweep's reason for refusing the board");
    assert.equal(shown.report, "");
    assert.equal(shown.plotShown, false);
    assert.equal(shown.ndiv, "—");
    return;
  }
  assert.equal(shown.boardMessage, "");
  const board = { ...NOMINAL, ...Object.fromEntries(given) };
  const header = `dds center = ${board.center} kHz, dds bw = ${board.bw} kHz, r1 = ${board.r1}\n`;
  const target = desired === null ? "55000002" : desired;
  if (Number(target) < 0) {
    assert.equal(shown.report, "");
    assert.match(shown.message, /^Negative frequencies are rejected/);
    return;
  }
  const row = sweepRow(target, boardOptions);
  if (!row) {
    const lowest = run(options.sweep, [...boardOptions, target, target]).stderr.match(/no plan exists below \d+ Hz/);
    assert.ok(lowest, "the sweep names the board's lowest frequency");
    assert.equal(shown.report, header);
    assert.equal(shown.message, `synthplan: ${lowest[0]}`);
    assert.equal(shown.plotShown, false);
    return;
  }
  assert.equal(shown.report,
               `${header}ddsout = ${row.ddsout} Hz\npllout = ${row.pllout} Hz (desired = ${target}.000000 Hz)\n`,
               "the report is the board's, with the sweep's digits");
  assert.deepEqual({ ndiv: shown.ndiv, ftw: shown.ftw, error: shown.errorHz, inBand: shown.inBand },
                   { ndiv: row.ndiv, ftw: row.ftw, error: row.error, inBand: row.inBand });
  const low = Number(board.center) * 1000 - Number(board.bw) * 500;
  const high = Number(board.center) * 1000 + Number(board.bw) * 500;
  assert.match(shown.band, new RegExp(`${row.inBand === "1" ? "inside" : "outside"} the DDS band: ${low} to ${high} Hz`));
  assert.ok(shown.plotShown && shown.columns > 0);
}

// Addresses that once reached the sweep's options through a field's NUL:
// each field is one value, read by that option's reader, so the NUL and
// what follows it are that field's error, and no table is made.
// [name, the query as written, the field's message]
const hostile = [
  ["a NUL and --in-band in r1", "r1=23%00--in-band", 'Board: --r1 is not plain decimal digits: "23\\x00--in-band"'],
  ["a NUL and --r1 46 in clock", "clock=80000000.16%00--r1%0046",
   'Board: --clock is not hertz with up to three decimals: "80000000.16\\x00--r1\\x0046"'],
  ["a NUL and --name in bw", "bw=110%00--name%00evil", 'Board: --bw is not plain decimal digits: "110\\x00--name\\x00evil"'],
  // A text field drops CR and LF from its value; the field's text is the
  // address's until it is edited, so "4\n6" is refused, not read as 46.
  ["an LF in r1", "r1=4%0A6", 'Board: --r1 is not plain decimal digits: "4\\x0a6"'],
  ["a CR in clock", "clock=8000%0D0000", 'Board: --clock is not hertz with up to three decimals: "8000\\r0000"'],
];

// A spur field with an LF from the address: the sweep's words, and the plan
// stays (the spurs' fields touch no plan); an edit of the field takes its
// new text.
async function checkSpurField(browser) {
  const page = await openPage(browser, "desired=60000000&phase_bits=1%0A4");
  const shown = await readPage(page);
  const spur = await page.$eval("#spur-dds", (e) => e.textContent);
  assert.equal(shown.boardMessage, 'Spurs: --phase-bits is not a phase width from 1 to 32 bits: "1\\x0a4"');
  assert.equal(spur, "—");
  assert.equal(shown.ndiv, "129");
  await type(page, "phase-bits", "14");
  const edited = await readPage(page);
  const after = await page.$eval("#spur-dds", (e) => e.textContent);
  await page.close();
  assert.equal(edited.boardMessage, "");
  assert.match(after, /dBc at/);
  assert.match(edited.address, /[?&]phase_bits=14(&|$)/);
}

async function checkHostile(browser, query, expected) {
  const page = await openPage(browser, query);
  await type(page, "list", "60000000\n");
  const shown = await readPage(page);
  const links = await page.evaluate(() => ["download-csv", "download-c"].map(
    (id) => document.getElementById(id).hasAttribute("href")));
  const listMessage = await page.$eval("#list-message", (e) => e.textContent);
  await page.close();
  assert.equal(shown.boardMessage, expected);
  assert.equal(shown.report, "");
  assert.equal(shown.ndiv, "—");
  assert.equal(shown.plotShown, false);
  assert.deepEqual(links, [false, false], "no table for a board the sweep would refuse");
  assert.equal(listMessage, expected);
}

// An empty field shows in grey what it stands for: a board field the
// nominal board's value (its centre, width and r1 as the command's report
// names them), a spur or search field a hint that reads as one ("e.g.").
async function checkPlaceholders(browser) {
  const page = await openPage(browser, "");
  const shown = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll("input[type=text][name], textarea[name]")].map((e) => [e.name, e.placeholder])));
  await page.close();
  const header = run(options.synthplan, ["60000000"]).stdout.split("\n")[0];
  const [, center, bw, r1] = header.match(/^dds center = (\d+) kHz, dds bw = (\d+) kHz, r1 = (\d+)$/);
  assert.deepEqual({ center: shown.center, bw: shown.bw, r1: shown.r1, clock: shown.clock, base: shown.base },
                   { center, bw, r1, clock: "80000000", base: "10644691" });
  for (const name of ["phase_bits", "loop_bw", "spur_limit", "harmonics", "harmonic_dbc", "min_alias", "r1_range",
                      "ndiv_range", "pfd_range"]) {
    assert.match(shown[name], /^e\.g\. /, `${name}'s placeholder reads as a hint`);
  }
}

await runChecks([
  ["empty fields show the nominal board and hints", checkPlaceholders],
  ...cases.map(([name, fields, desired]) => [name, (browser) => check(browser, fields, desired)]),
  ...hostile.map(([name, query, expected]) => [name, (browser) => checkHostile(browser, query, expected)]),
  ["an LF in a spur field", checkSpurField],
]);
