// The plot against the sweep over the same 1 MHz: the labelled ends of its
// error range are the lowest and highest error_hz of the sweep's rows there
// (and zero, which the range always holds), and plans outside the DDS band
// are drawn apart exactly where the sweep's in_band has a 0.
import assert from "node:assert/strict";
import { openPage, options, run, runChecks } from "./harness.mjs";

// [name, query, the board's sweep options]
const cases = [
  ["60 MHz, all in the band", "desired=60000000", []],
  ["near the top, out of the band", "desired=2147483000", []],
  ["the lowest plans of a board 2 ppm fast", "desired=462813&ppb=2000", ["--ppb", "2000"]],
  ["a board whose band some plans miss", "desired=11000000&center=10760&bw=30", ["--center", "10760", "--bw", "30"]],
];

async function check(browser, query, boardOptions) {
  const page = await openPage(browser, query);
  const shown = await page.evaluate(async () => {
    // The plot is drawn at the next frame.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const plot = document.getElementById("plot");
    const text = (selector) => plot.querySelector(selector).textContent;
    return { first: plot.dataset.first, last: plot.dataset.last, high: text(".range-high"), low: text(".range-low"),
             inside: plot.querySelector("path.inside") !== null, outside: plot.querySelector("path.outside") !== null };
  });
  await page.close();
  let from = String(Math.max(0, Number(shown.first))); // the sweep plans from 0 Hz up
  let rows = run(options.sweep, [...boardOptions, "--in-band", from, shown.last]);
  const lowest = rows.stderr.match(/no plan exists below (\d+) Hz/);
  if (lowest) rows = run(options.sweep, [...boardOptions, "--in-band", (from = lowest[1]), shown.last]);
  assert.equal(rows.status, 0, rows.stderr);
  let low = { value: 0, text: "0.000000" }, high = { value: 0, text: "0.000000" };
  let inside = false, outside = false;
  for (const line of rows.stdout.split("\n").slice(1, -1)) {
    const fields = line.split(",");
    const value = Number(fields[5]);
    if (value < low.value) low = { value, text: fields[5] };
    if (value > high.value) high = { value, text: fields[5] };
    if (fields[6] === "1") inside = true; else outside = true;
  }
  assert.deepEqual({ high: shown.high, low: shown.low, inside: shown.inside, outside: shown.outside },
                   { high: `${high.text} Hz`, low: `${low.text} Hz`, inside, outside },
                   `the plot over ${from} to ${shown.last} Hz`);
}

await runChecks(cases.map(([name, query, boardOptions]) => [name, (browser) => check(browser, query, boardOptions)]));
