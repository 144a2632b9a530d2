// The board's Calibrate box: counter readings, one a line as a --calibrate
// file holds them, fill the clock field with the clock that
// synthplan-sweep --calibrate fits to the same readings, and show the
// sweep's summary of the fit as a sentence, and its warnings apart; bad
// readings show their reason and leave the clock as it was.
import assert from "node:assert/strict";
import { openPage, run, runChecks, options, sweepRow } from "./harness.mjs";

// [name, the board's address, the readings]
const readings = [
  ["2 ppb fast", "", "55000002 55000002.052010\n"],
  ["several, as a spreadsheet's CSV", "", "desired,measured\n55000002,55000002.052010\n60000000,60000000.119\n"],
  ["a slow clock on another board", "r1=46&base=21289382", "60000000 59999990.5"],
  ["a reading of another frequency", "", "55000002 55000002.052010\n60000000 60000600\n50000000 50000000.1\n"],
  ["more than six decimals", "", "55000002 55000002.0520101\n"],
  ["a reading of 0", "", "# counter\n55000002 0\n"],
  ["a frequency with no plan", "", "400000 400000"],
  ["no readings", "", "# nothing yet\n"],
  ["a fit far below the clock's bounds", "", "55000002 55"],
];

async function check(browser, query, text) {
  const page = await openPage(browser, query);
  await page.evaluate((text) => {
    document.getElementById("board").open = true;
    document.getElementById("cal-readings").value = text;
    document.getElementById("cal-fit").click();
  }, text);
  const shown = await page.evaluate(() => ({
    clock: document.getElementById("clock").value,
    result: document.getElementById("cal-result").textContent,
    warning: document.getElementById("cal-warning").textContent,
    resultIsMessage: document.getElementById("cal-result").classList.contains("message"),
    report: document.getElementById("report").textContent,
  }));
  await page.close();
  const boardOptions = query === "" ? [] : query.split("&").flatMap((part) => {
    const [name, value] = part.split("=");
    return [`--${name}`, value];
  });
  const fit = run(options.sweep, [...boardOptions, "--calibrate", "-"], text);
  const said = fit.stderr.split("\n").filter((line) => line !== "").map((line) => line.replace(/^synthplan-sweep: /, ""));
  if (fit.status !== 0) {
    assert.equal(shown.clock, "", "bad readings leave the clock field as it was");
    assert.equal(shown.result, "");
    assert.match(shown.warning, /^Calibrate: /);
    // The sweep names its standard input's lines; the page the same lines.
    const reason = said[0].replace(/^standard input(:\d+)?:? /, "").replace(/: ".*"$/, "")
      .replace(/^has no readings$/, "no readings yet");
    assert.ok(shown.warning.includes(reason), `"${shown.warning}" gives the sweep's reason "${reason}"`);
    return;
  }
  const clockLine = fit.stdout.split("\n")[0];
  assert.equal(`--clock ${shown.clock}`, clockLine);
  // The summary, as a sentence; a success, not styled as a fault.
  assert.equal(shown.result, said[0].charAt(0).toUpperCase() + said[0].slice(1) + ".");
  assert.equal(shown.resultIsMessage, false);
  const warnings = said.slice(1).map((w) => w.replace(/^warning: /, "Warning: ")
    .replace(/line (\d+) of standard input/g, "line $1") + ".");
  assert.equal(shown.warning, warnings.join(" "));
  // The board follows: the report's plan is the calibrated board's.
  const replanned = sweepRow("55000002", [...boardOptions, "--clock", shown.clock]);
  assert.ok(shown.report.includes(`pllout = ${replanned.pllout} Hz`), shown.report);
}

await runChecks(readings.map(([name, query, text]) => [name, (browser) => check(browser, query, text)]));
