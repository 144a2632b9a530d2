// The plot against the sweep over the same span, both rules drawn: the
// labelled ends of its error range are the lowest and highest error_hz of
// the sweep's rows there by either rule (and zero, which the range always
// holds), and plans outside the DDS band are drawn apart exactly where the
// sweep's in_band has a 0. At 100 Hz every plan is a point of
// its own (the plot is wider than 100 pixels), and the points are the
// sweep's rows, under each rule.
import assert from "node:assert/strict";
import { openPage, options, readPage, run, runChecks } from "./harness.mjs";

// [name, query, the board's sweep options]
const cases = [
  ["60 MHz, all in the band", "desired=60000000", []],
  ["near the top, out of the band", "desired=2147483000", []],
  ["the lowest plans of a board 2 ppm fast", "desired=462813&ppb=2000", ["--ppb", "2000"]],
  ["a board whose band some plans miss", "desired=11000000&center=10760&bw=30", ["--center", "10760", "--bw", "30"]],
  ["10 kHz near the top, by the nearest rule", "desired=2147483000&rule=nearest&span=10000", []],
];

const readPlot = (page) => page.evaluate(async () => {
  // The plot is drawn at the next frame.
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const plot = document.getElementById("plot");
  const text = (selector) => plot.querySelector(selector).textContent;
  const points = (rule) => Array.from(plot.querySelectorAll(`circle.point.${rule}`),
                                      (c) => `${c.dataset.desired},${c.dataset.error}`);
  return { first: plot.dataset.first, last: plot.dataset.last, span: plot.dataset.span,
           high: text(".range-high"), low: text(".range-low"),
           inside: plot.querySelector("path.inside, circle.inside") !== null,
           outside: plot.querySelector("path.outside, circle.outside") !== null,
           ticks: plot.querySelectorAll("text.tick-label").length,
           ordinary: points("ordinary"), nearest: points("nearest") };
});

// The sweep's rows over the plot's frequencies (from the board's lowest
// where the plot starts below it), by the rule asked, as field lists.
function sweepRows(boardOptions, first, last, rule) {
  let from = String(Math.max(0, Number(first))); // the sweep plans from 0 Hz up
  let rows = run(options.sweep, [...boardOptions, ...rule, "--in-band", from, last]);
  const lowest = rows.stderr.match(/no plan exists below (\d+) Hz/);
  if (lowest) rows = run(options.sweep, [...boardOptions, ...rule, "--in-band", (from = lowest[1]), last]);
  assert.equal(rows.status, 0, rows.stderr);
  return rows.stdout.split("\n").slice(1, -1).map((line) => line.split(","));
}

async function check(browser, query, boardOptions) {
  const page = await openPage(browser, query);
  const shown = await readPlot(page);
  await page.close();
  let low = { value: 0, text: "0.000000" }, high = { value: 0, text: "0.000000" };
  let inside = false, outside = false;
  for (const rule of [[], ["--nearest"]]) {
    for (const fields of sweepRows(boardOptions, shown.first, shown.last, rule)) {
      const value = Number(fields[5]);
      if (value < low.value) low = { value, text: fields[5] };
      if (value > high.value) high = { value, text: fields[5] };
      if (fields[6] === "1") inside = true; else outside = true;
    }
  }
  assert.deepEqual({ high: shown.high, low: shown.low, inside: shown.inside, outside: shown.outside },
                   { high: `${high.text} Hz`, low: `${low.text} Hz`, inside, outside },
                   `the plot over ${shown.first} to ${shown.last} Hz`);
  assert.ok(shown.ticks >= 3, `${shown.ticks} tick labels`);
}

// span=100: a point per plan, each the sweep's row.
async function checkPoints(browser, query, boardOptions, span) {
  const page = await openPage(browser, `${query}&span=${span}`);
  const shown = await readPlot(page);
  const address = (await readPage(page)).address;
  await page.close();
  assert.equal(shown.span, String(span));
  assert.equal(Number(shown.last) - Number(shown.first), span);
  assert.match(address, new RegExp(`[?&]span=${span}(&|$)`));
  for (const [rule, sweepRule] of [["ordinary", []], ["nearest", ["--nearest"]]]) {
    const expected = sweepRows(boardOptions, shown.first, shown.last, sweepRule).map((f) => `${f[0]},${f[5]}`);
    assert.deepEqual(shown[rule], expected, `the ${rule} rule's points`);
  }
}

// What is drawn and in which order: the default span is 1 kHz; divider
// steps are drawn over 1 MHz at 60 MHz, and left out, and counted, where the
// nearest rule's divider moves every hertz, at 100 Hz too; the ordinary
// rule is drawn over the nearest.
async function checkDrawing(browser) {
  const read = (page) => page.evaluate(() => {
    const svg = document.getElementById("plot");
    const paths = [...svg.querySelectorAll("path.ordinary, path.nearest, circle.point")];
    return { span: svg.dataset.span, steps: svg.querySelectorAll("line.step").length,
             legend: document.getElementById("legend-steps").textContent,
             firstNearest: paths.findIndex((e) => e.classList.contains("nearest")),
             firstOrdinary: paths.findIndex((e) => e.classList.contains("ordinary")) };
  });
  let page = await openPage(browser, "desired=60000000");
  const plain = await read(page);
  await page.close();
  assert.equal(plain.span, "1000");
  assert.ok(plain.firstNearest >= 0 && plain.firstNearest < plain.firstOrdinary, "the nearest rule first, under");
  page = await openPage(browser, "desired=60000000&span=1000000");
  const wide = await read(page);
  await page.close();
  assert.ok(wide.steps >= 1 && wide.legend === "ndiv steps", `${wide.steps} steps: ${wide.legend}`);
  for (const span of ["100", "1000"]) {
    page = await openPage(browser, `desired=2147483000&rule=nearest&span=${span}`);
    const crowded = await read(page);
    await page.close();
    assert.equal(crowded.steps, 0, `no step lines at ${span} Hz`);
    assert.match(crowded.legend, /^ndiv steps \(\d+, too close to draw\)$/);
  }
}

await runChecks([
  ["what is drawn, in which order", checkDrawing],
  ...cases.map(([name, query, boardOptions]) => [name, (browser) => check(browser, query, boardOptions)]),
  ["points at 100 Hz near the top", (browser) => checkPoints(browser, "desired=2147483000", [], 100)],
  ["points at 100 Hz for a board 2 ppm fast, by the nearest rule",
   (browser) => checkPoints(browser, "desired=60000001&ppb=2000&rule=nearest", ["--ppb", "2000"], 100)],
  ["points at 100 Hz from the lowest plan", (browser) => checkPoints(browser, "desired=462813", [], 100)],
]);
