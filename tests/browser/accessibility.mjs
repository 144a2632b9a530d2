// axe-core over the page, in the default plan and in a board's plan with the
// board's fields open and a list typed: no violations of any rule.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import fs from "node:fs";
import { openPage, runChecks, type } from "./harness.mjs";

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

async function violations(browser, query, { list, width } = {}) {
  const page = await openPage(browser, query, { width });
  if (list) await type(page, "list", list);
  await page.waitForFunction(() => document.getElementById("alternatives-section").dataset.state === "ready",
                             { timeout: 120000, polling: 50 });
  await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const results = await window.axe.run(document);
    return results.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
  });
  await page.close();
  return found;
}

await runChecks([
  ["the default plan", async (browser) => assert.deepEqual(await violations(browser, ""), [])],
  ["a board's plan, out of its band, with a list", async (browser) => assert.deepEqual(
    await violations(browser, "desired=1000000&ppb=2000&r1=46&base=21289382", { list: "60000000\n1000000\n" }), [])],
  ["a search's alternatives, on a phone", async (browser) => assert.deepEqual(
    await violations(browser, "desired=3000000&rule=nearest&r1_range=1:32&phase_bits=14&loop_bw=10000", { width: 375 }),
    [])],
  ["no plan, a bad list, on a phone", async (browser) => assert.deepEqual(
    await violations(browser, "desired=5", { list: "abc\n", width: 375 }), [])],
]);
