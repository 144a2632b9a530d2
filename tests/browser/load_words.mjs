// Load words on the page: with the board's layout in its box (layout= in
// the address), the settings show each register's word and bytes as
// synthplan-sweep --layout packs them, the tables are the sweep's with
// the registers' columns (the C header's too), and a layout the reader
// refuses is refused beside the box in its words.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { openPage, options, percentEncode, readPage, run, runChecks, type } from "./harness.mjs";

// The example board's layout: a PLL's two latches and the DDS's word.
const layout = JSON.stringify({
  registers: [
    { name: "pll_ref", bits: 24, fields: [{ value: "r1", at: 2, bits: 14 }, { value: 0, at: 0, bits: 2 }] },
    { name: "pll_n", bits: 24, fields: [{ value: "ndiv", shift: 3, at: 8, bits: 13 },
                                       { value: "ndiv", at: 2, bits: 3, wrap: true }, { value: 1, at: 0, bits: 2 }] },
    { name: "dds", bits: 40, first: "lsb", fields: [{ value: "ftw", at: 0, bits: 32 }, { value: 0, at: 32, bits: 8 }] },
  ],
  limits: { ndiv: [56, 65535] },
});
const layoutFile = path.join(options.work, "load-words-layout.json");
fs.mkdirSync(options.work, { recursive: true });
fs.writeFileSync(layoutFile, layout);

const tablesOf = (page) => page.evaluate(async () => Promise.all(["download-csv", "download-c", "download-jsonl"].map(
  async (id) => {
    const link = document.getElementById(id);
    return link.hasAttribute("href") ? new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer()) : null;
  })));
const textOf = (page, id) => page.evaluate((id) => document.getElementById(id).textContent, id);

// The words and send-order bytes of the sweep's row for desired, as the
// settings show them: "NAME 0xWORD BB BB ...", one register a line.
function sweepWords(desired, extra = []) {
  const csv = run(options.sweep, ["--layout", layoutFile, ...extra, String(desired), String(desired)]).stdout;
  const [header, row] = csv.trim().split("\n").map((line) => line.split(","));
  const lines = [];
  for (const [name, bits, lsb] of [["pll_ref", 24, false], ["pll_n", 24, false], ["dds", 40, true]]) {
    const word = BigInt(row[header.indexOf(name)]);
    const count = Math.ceil(bits / 8);
    const bytes = [];
    for (let k = 0; k < count; k++) {
      // MSB first: the word right-aligned, its top byte first; LSB first:
      // shifted up by the pad, its bottom byte first.
      const shift = lsb ? BigInt(8 * k) : BigInt(8 * (count - 1 - k));
      const padded = lsb ? word << BigInt(8 * count - bits) : word;
      bytes.push(((padded >> shift) & 0xffn).toString(16).padStart(2, "0"));
    }
    lines.push(`${name} ${row[header.indexOf(name)]} ${bytes.join(" ")}`);
  }
  return lines.join("\n");
}

async function checkSettingsAndTables(browser) {
  const page = await openPage(browser, `desired=55000002&rule=nearest&layout=${percentEncode(layout)}`);
  assert.equal(await textOf(page, "load-words"), sweepWords(55000002, ["--nearest"]));
  assert.equal(await textOf(page, "layout-message"), "");
  const list = "56925940\n56925950\n56925960\n56925970\n";
  await type(page, "list", list);
  const tables = await tablesOf(page);
  const address = (await readPage(page)).address;
  await page.close();
  const args = ["--nearest", "--layout", layoutFile];
  assert.equal(tables[0], run(options.sweep, ["--list", "-", ...args], list).stdout);
  assert.equal(tables[2], run(options.sweep, ["--format", "jsonl", "--list", "-", ...args], list).stdout);
  const c = run(options.sweep, ["--format", "c", ...args, "--list", "-"], list).stdout;
  assert.ok(tables[1].includes("struct synthplan_rows_load {"), tables[1]);
  // The same header but its first line, which names the command.
  assert.equal(tables[1].slice(tables[1].indexOf("\n")), c.slice(c.indexOf("\n")));
  assert.match(address, /[?&]layout=%7B/);
}

async function checkRefusals(browser) {
  // A layout the reader refuses, and one whose limits the plan passes.
  const page = await openPage(browser, "desired=55000002");
  await type(page, "layout", '{"registers": [], "registers": []}');
  assert.equal(await textOf(page, "layout-message"), 'Load words: layout: "registers" is given twice');
  assert.equal(await textOf(page, "load-words"), "—");
  await type(page, "layout", layout);
  assert.equal(await textOf(page, "load-words"), sweepWords(55000002));
  assert.equal(await textOf(page, "layout-message"), "");
  await type(page, "list", "1000000\n");
  const message = await textOf(page, "list-message");
  const wanted = run(options.sweep, ["--layout", layoutFile, "--list", "-"], "1000000\n");
  assert.equal(wanted.status, 2);
  assert.ok(message.includes(wanted.stderr.trim().replace(/^synthplan-sweep: /, "").replace(/^"[^"]*": /, "")),
            `${message} against ${wanted.stderr}`);
  await page.evaluate(() => { document.getElementById("desired").value = "1000000"; });
  await type(page, "desired", "1000000");
  assert.equal(await textOf(page, "layout-message"),
               "Load words: ndiv 2 of the plan for 1000000 Hz is outside the layout's limits.ndiv, 56 to 65535");
  await page.close();
}

await runChecks([
  ["the settings' words and the tables' columns", checkSettingsAndTables],
  ["a layout refused, and values that do not fit", checkRefusals],
]);
