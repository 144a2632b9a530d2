// The board's Calibrate box: a frequency planned and a counter's reading
// fill the clock field with the clock that synthplan-sweep --calibrate fits
// to the same reading, and show that reading's row; a bad reading shows its
// reason and leaves the clock as it was.
import assert from "node:assert/strict";
import { openPage, run, runChecks, options, sweepRow } from "./harness.mjs";

// [name, the board's address, planned, measured]
const readings = [
  ["2 ppb fast", "", "55000002", "55000002.052010"],
  ["a slow clock on another board", "r1=46&base=21289382", "60000000", "59999990.5"],
  ["more than six decimals", "", "55000002", "55000002.0520101"],
  ["a reading of 0", "", "55000002", "0"],
  ["a frequency with no plan", "", "400000", "400000"],
];

async function check(browser, query, planned, measured) {
  const page = await openPage(browser, query);
  await page.evaluate((planned, measured) => {
    document.getElementById("board").open = true;
    document.getElementById("cal-planned").value = planned;
    document.getElementById("cal-measured").value = measured;
    document.getElementById("cal-fit").click();
  }, planned, measured);
  const shown = await page.evaluate(() => ({
    clock: document.getElementById("clock").value,
    result: document.getElementById("cal-result").textContent,
    report: document.getElementById("report").textContent,
  }));
  await page.close();
  const boardOptions = query === "" ? [] : query.split("&").flatMap((part) => {
    const [name, value] = part.split("=");
    return [`--${name}`, value];
  });
  const fit = run(options.sweep, [...boardOptions, "--calibrate", "-"], `${planned} ${measured}\n`);
  if (fit.status !== 0) {
    assert.equal(shown.clock, "", "a bad reading leaves the clock field as it was");
    assert.match(shown.result, /^Calibrate: /);
    // The sweep names the line; the page names the field.
    const reason = fit.stderr.split("\n")[0].replace(/^synthplan-sweep: standard input(:1)?: /, "")
      .replace(/: ".*"$/, "");
    assert.ok(shown.result.includes(reason), `"${shown.result}" gives the sweep's reason "${reason}"`);
    return;
  }
  const [clockLine, , row] = fit.stdout.split("\n");
  assert.equal(`--clock ${shown.clock}`, clockLine);
  const [, , expected, residualHz, residualPpb] = row.split(",");
  assert.equal(shown.result, `Clock ${shown.clock} Hz: the reading is ${expected} Hz at it, `
    + `a residual of ${residualHz} Hz (${residualPpb} ppb).`);
  // The board follows: the report's plan is the calibrated board's.
  const replanned = sweepRow("55000002", [...boardOptions, "--clock", shown.clock]);
  assert.ok(shown.report.includes(`pllout = ${replanned.pllout} Hz`), shown.report);
}

await runChecks(readings.map(([name, query, planned, measured]) => [name, (browser) => check(browser, query, planned, measured)]));
