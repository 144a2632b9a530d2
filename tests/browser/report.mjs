// The page opened at ?desired=… against the commands on the host, one check
// per address: the report byte for byte against synthplan's standard
// output, the message against its standard error, the settings, error and
// band against the sweep's row, and the plot shown exactly when there is a
// plan. The address is read as the command reads its argument: percent-
// decoding only, "+" a plus, an empty desired the default plan.
import assert from "node:assert/strict";
import { openPage, options, percentEncode, readPage, run, runChecks, sweepRow } from "./harness.mjs";

// [name, query, the command's argument (null for none)]
const encoded = (argument) => `desired=${percentEncode(argument)}`;
const cases = [
  ["default", "", null],
  ["empty desired", "desired=", null],
  ["55000002", encoded("55000002"), "55000002"],
  ["blanks and a sign", encoded("  +55000002"), "  +55000002"],
  ["units", encoded("55000002xyz"), "55000002xyz"],
  ["60000000", encoded("60000000"), "60000000"],
  ["beyond 32 bits", encoded("99999999999"), "99999999999"],
  ["largest", encoded("2147483647"), "2147483647"],
  ["lowest with a plan", encoded("462813"), "462813"],
  ["below the lowest", encoded("462812"), "462812"],
  ["PLL line's exact tie", encoded("50004424"), "50004424"],
  ["DDS line's exact tie", encoded("11278660"), "11278660"],
  ["out of the DDS band", encoded("1000000"), "1000000"],
  ["negative", encoded("-5"), "-5"],
  ["below 32 bits", encoded("-99999999999"), "-99999999999"],
  ["junk", encoded("abc"), "abc"],
  ["hexadecimal", encoded("0x100"), "0x100"],
  ["a raw plus is a plus", "desired=+60000000", "+60000000"],
  ["two raw pluses", "desired=++60000000", "++60000000"],
  ["a raw plus, then a minus", "desired=+-600000", "+-600000"],
  ["an encoded blank", "desired=%0960000000", "\t60000000"],
  ["a percent sign that encodes nothing", "desired=%zz60000000", "%zz60000000"],
  ["after another parameter", "x=1&desired=60000000&desired=7", "60000000"],
];

async function check(browser, query, argument) {
  const page = await openPage(browser, query);
  const shown = await readPage(page);
  await page.close();
  const command = run(options.synthplan, argument === null ? [] : [argument]);
  assert.equal(shown.report, command.stdout, "the report is synthplan's standard output");
  if (command.stdout === "") {
    assert.match(shown.message, /^Negative frequencies are rejected/);
  } else {
    assert.equal(shown.message, command.stderr.replace(/\n$/, ""), "the message is synthplan's");
  }
  if (command.status !== 0) {
    for (const value of [shown.ndiv, shown.ftw, shown.ftwHex, shown.errorHz, shown.errorPpm]) assert.equal(value, "—");
    assert.equal(shown.inBand, undefined, "no band without a plan");
    assert.equal(shown.plotShown, false, "no plot without a plan");
    return;
  }
  const desired = command.stdout.match(/\(desired = (\d+)\.000000 Hz\)/)[1];
  const row = sweepRow(desired);
  assert.ok(row, `synthplan-sweep has a row for ${desired}`);
  assert.deepEqual(
    { ndiv: shown.ndiv, ftw: shown.ftw, hex: shown.ftwHex, error: shown.errorHz, inBand: shown.inBand },
    { ndiv: row.ndiv, ftw: row.ftw, hex: "0x" + BigInt(row.ftw).toString(16).toUpperCase().padStart(8, "0"),
      error: row.error, inBand: row.inBand },
    "the settings are the sweep's row");
  assert.match(shown.errorPpm, /^-?\d+\.\d{6}$/, "six decimals of ppm");
  assert.match(shown.band, new RegExp(`${row.inBand === "1" ? "inside" : "outside"} the DDS band: 10645000 to 10755000 Hz`));
  // The default span, 1 kHz, puts 1001 plans in fewer columns than that:
  // every column has one, or half of them where the span starts at the
  // lowest plan.
  assert.ok(shown.plotShown && shown.columns >= 400, `the plot has ${shown.columns} columns with plans`);
}

await runChecks(cases.map(([name, query, argument]) =>
  [`${name} (?${query})`, (browser) => check(browser, query, argument)]));
