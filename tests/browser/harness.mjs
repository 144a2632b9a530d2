// What the page's browser tests share: the command line, starting Chromium
// or Firefox through puppeteer-core, opening the page, running synthplan and
// synthplan-sweep on the host, and a table of named checks.
//   node CHECK.mjs --engine chromium|firefox --browser PATH --page index.html
//        --synthplan PATH --sweep PATH --work DIR
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

export const options = (() => {
  const given = {};
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i += 2) {
    if (!args[i].startsWith("--") || i + 1 >= args.length) throw new Error(`bad arguments: ${args.join(" ")}`);
    given[args[i].slice(2)] = args[i + 1];
  }
  for (const name of ["engine", "browser", "page", "work"]) {
    if (!given[name]) throw new Error(`--${name} is missing`);
  }
  return given;
})();

// The page's address with a query, as written (no encoding of its own).
export const pageAddress = (query = "") => pathToFileURL(options.page).href + query;

// Percent-encodes all but the unreserved characters, so "+" and spaces
// reach the page as they are.
export function percentEncode(text) {
  return Array.from(new TextEncoder().encode(text), (byte) => {
    const c = String.fromCharCode(byte);
    return /[A-Za-z0-9._~-]/.test(c) ? c : "%" + byte.toString(16).toUpperCase().padStart(2, "0");
  }).join("");
}

export async function launch() {
  const profile = path.join(options.work, `profile-${options.engine}`);
  fs.rmSync(profile, { recursive: true, force: true });
  fs.mkdirSync(profile, { recursive: true });
  const chromium = options.engine === "chromium";
  const args = [];
  // Chromium runs as root only without its sandbox.
  if (chromium && process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    browser: chromium ? "chrome" : "firefox",
    executablePath: options.browser,
    headless: true,
    userDataDir: profile,
    args,
  });
}

// Waits until the plot is drawn (it is made off the page's thread after an
// edit), or hidden where there is no plan.
export async function plotDrawn(page) {
  await page.waitForFunction(() => {
    const figure = document.getElementById("plot-figure");
    return figure.hidden || document.getElementById("plot").dataset.state === "ready";
  }, { timeout: 120000, polling: 50 });
}

// Opens the page at query in a new tab of the given width, once its script
// has run; fails with what the page said where it did not get ready.
export async function openPage(browser, query = "", { width = 1280, height = 900, beforeLoad } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.setViewport({ width, height });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(pageAddress(query === "" ? "" : `?${query}`));
  await page.waitForSelector("html[data-state=ready], html[data-state=failed]", { timeout: 60000 });
  const state = await page.$eval("html", (html) => html.dataset.state);
  if (state !== "ready" || errors.length) {
    const message = await page.$eval("#message", (e) => e.textContent);
    throw new Error(`the page did not get ready at ?${query}: ${message} ${errors.join("; ")}`);
  }
  await plotDrawn(page);
  return page;
}

// What the page shows, as the tests read it.
export async function readPage(page) {
  // The plot is asked at the next frame after an edit, and drawn once made.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await plotDrawn(page);
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const band = document.getElementById("band");
    const plot = document.getElementById("plot");
    return {
      address: location.href,
      report: text("report"),
      message: text("message"),
      boardMessage: text("board-message"),
      ndiv: text("ndiv"), ftw: text("ftw"), ftwHex: text("ftw-hex"),
      errorHz: text("error-hz"), errorPpm: text("error-ppm"),
      inBand: band.dataset.inBand, band: band.textContent,
      plotShown: !document.getElementById("plot-figure").hidden,
      columns: Number(plot.dataset.columns || 0), steps: Number(plot.dataset.steps || 0),
    };
  });
}

// Types text into the field with the given id as a user does: one input
// event for the change. The tables are made in a worker: an edit of the
// list waits for them.
export async function type(page, id, text) {
  await page.evaluate((id, text) => {
    const field = document.getElementById(id);
    field.value = text;
    field.dispatchEvent(new Event("input", { bubbles: true }));
  }, id, text);
  await page.waitForSelector("#tables[data-state=ready]", { timeout: 60000 });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await plotDrawn(page);
}

// A command run on the host: its status, standard output and error, as text
// (latin1, byte for byte) unless raw.
export function run(command, args, input) {
  const result = spawnSync(command, args, { input: input === undefined ? "" : input, maxBuffer: 1 << 28 });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout.toString("latin1"), stderr: result.stderr.toString("latin1"),
           bytes: result.stdout };
}

// The sweep's CSV row, with in_band, for desired on the board of the
// sweep's options, or null where the sweep has none.
export function sweepRow(desired, boardOptions = []) {
  const rows = run(options.sweep, [...boardOptions, "--in-band", String(desired), String(desired)]);
  const match = rows.stdout.match(/\n(\d+),(\d+),(\d+),([-0-9.]+),([-0-9.]+),([-0-9.]+),([01])\n$/);
  if (rows.status !== 0 || !match) return null;
  const [, desiredHz, ndiv, ftw, ddsout, pllout, error, inBand] = match;
  return { desiredHz, ndiv, ftw, ddsout, pllout, error, inBand };
}

// Runs each check (name, async function) in turn, with the engine's
// browser started once; reports every failure and sets the exit status.
export async function runChecks(checks) {
  const browser = await launch();
  let failed = 0;
  try {
    for (const [name, check] of checks) {
      try {
        await check(browser);
        console.log(`ok   ${options.engine}: ${name}`);
      } catch (error) {
        failed++;
        console.log(`FAIL ${options.engine}: ${name}\n${error.stack || error}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${checks.length - failed} of ${checks.length} checks passed in ${options.engine}`);
  process.exitCode = failed ? 1 : 0;
}
