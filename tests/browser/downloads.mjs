// The tables in the page: the links #download-csv, #download-c and
// #download-jsonl follow the channel list as it is edited and hold byte for
// byte what synthplan-sweep --list -, --format c --list - and --format jsonl
// --list - write for that list and board (the C header's first line, the
// comment naming the command, aside). A list the
// sweep stops on, or a C table of no rows, leaves its link without a table
// and shows the sweep's reason. The tables of a long list are made while
// the page goes on.
import assert from "node:assert/strict";
import { openPage, run, runChecks, options, type } from "./harness.mjs";

// The bytes a link's href holds, as a download saves them.
const linkBytes = (page, id) => page.evaluate(async (id) => {
  const link = document.getElementById(id);
  if (!link.hasAttribute("href")) return null;
  const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  return Array.from(bytes);
}, id);

const afterFirstLine = (bytes) => bytes.subarray(bytes.indexOf(10) + 1);

// The 32-bit FNV-1a hash of bytes, the same here and in the page.
function fnv1a(bytes) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
  return hash;
}

// [name, the board's address, the list typed]
const lists = [
  ["a few channels", "", "55000002\n60000000   # two\n\n  # a comment\n462813\n2147483647"],
  ["CR LF line ends and a byte-order mark", "", "\uFEFF60000000\r\n1000000\r\n"],
  ["a board", "ppb=2000&r1=46&base=21289382", "60000000\n123456789\n21289383\n"],
  ["a 2 MHz board", "clock=2000000&r1=1&base=500000&center=700&bw=200", "500000\n1000000\n"],
  ["a bad line", "", "60000000\nabc\n70000000\n"],
  ["below the board's lowest", "clock=2000000&r1=1&base=500000", "600000\n499999\n"],
  ["above 32 bits", "", "60000000\n2147483648\n"],
  ["no frequencies", "", "# nothing yet\n"],
];

async function check(browser, boardQuery, list) {
  const page = await openPage(browser, boardQuery);
  await type(page, "list", "1\n"); // the links follow each edit, not only the first
  await type(page, "list", list);
  const typed = await page.$eval("#list", (area) => area.value); // as the page has it: line ends made \n
  const csv = await linkBytes(page, "download-csv");
  const c = await linkBytes(page, "download-c");
  const jsonl = await linkBytes(page, "download-jsonl");
  const message = await page.$eval("#list-message", (e) => e.textContent);
  await page.close();

  const boardOptions = boardQuery === "" ? [] : boardQuery.split("&").flatMap((part) => {
    const [name, value] = part.split("=");
    return [`--${name}`, value];
  });
  const sweepCsv = run(options.sweep, ["--list", "-", ...boardOptions], typed);
  const sweepC = run(options.sweep, ["--format", "c", ...boardOptions, "--list", "-"], typed);
  const sweepJsonl = run(options.sweep, ["--format", "jsonl", "--list", "-", ...boardOptions], typed);
  if (sweepJsonl.status === 0) {
    assert.ok(jsonl && Buffer.from(jsonl).equals(sweepJsonl.bytes), "the JSON Lines are the sweep's");
  } else {
    assert.equal(jsonl, null, "no JSON Lines for a list the sweep stops on");
  }
  if (sweepCsv.status === 0) {
    assert.ok(csv, "the CSV link has a table");
    assert.ok(Buffer.from(csv).equals(sweepCsv.bytes), `the CSV differs from the sweep's:\n${Buffer.from(csv)}`);
  } else {
    assert.equal(csv, null, "no CSV for a list the sweep stops on");
  }
  if (sweepC.status === 0) {
    assert.ok(c, "the C link has a table");
    const bytes = Buffer.from(c);
    assert.match(bytes.toString("latin1"), /^\/\* .* \*\/\n/, "the header starts with a comment line");
    assert.ok(afterFirstLine(bytes).equals(afterFirstLine(sweepC.bytes)), `the C header differs:\n${bytes}`);
  } else {
    assert.equal(c, null, "no C header for a list the sweep stops on or has no rows in");
  }
  const failed = sweepCsv.status !== 0 ? sweepCsv : sweepC.status !== 0 ? sweepC : null;
  if (failed) {
    const reason = failed.stderr.split("\n")[0].replace(/^synthplan-sweep: /, "")
      .replace(/^standard input:(\d+):/, "Line $1:").replace(/^standard input /, "The list ");
    assert.equal(message, reason, "the sweep's reason");
  } else {
    assert.equal(message, "");
  }
}

// A long list, 200,000 lines, then a board field edited: the edit returns
// with the tables still being made (in a worker, off the page's thread),
// a line saying so, and the links disabled; then they come, the sweep's.
async function checkLongList(browser) {
  const page = await openPage(browser, "");
  // Made in the page, as a paste would bring it, not sent over the wire.
  const lines = 200000;
  const list = Array.from({ length: lines }, (_, i) => String(60000000 + i)).join("\n") + "\n";
  await page.evaluate((lines) => {
    const field = document.getElementById("list");
    field.value = Array.from({ length: lines }, (_, i) => String(60000000 + i)).join("\n") + "\n";
    field.dispatchEvent(new Event("input", { bubbles: true }));
  }, lines);
  await page.waitForSelector("#tables[data-state=ready]", { timeout: 60000 });
  const during = await page.evaluate(() => {
    const r1 = document.getElementById("r1");
    r1.value = "46";
    r1.dispatchEvent(new Event("input", { bubbles: true }));
    return {
      state: document.getElementById("tables").dataset.state,
      message: document.getElementById("list-message").textContent,
      disabled: document.getElementById("download-csv").getAttribute("aria-disabled"),
    };
  });
  assert.deepEqual(during, { state: "making", message: "Making the tables of 200000 lines…", disabled: "true" });
  await page.waitForSelector("#tables[data-state=ready]", { timeout: 60000 });
  // Megabytes of rows: their size and FNV-1a hash, not the bytes, come back.
  const csv = await page.evaluate(async (hashSource) => {
    const link = document.getElementById("download-csv");
    if (!link.hasAttribute("href")) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { size: bytes.length, hash: new Function(`return ${hashSource}`)()(bytes) };
  }, fnv1a.toString());
  const message = await page.$eval("#list-message", (e) => e.textContent);
  await page.close();
  assert.equal(message, "");
  const sweepCsv = run(options.sweep, ["--list", "-", "--r1", "46"], list);
  assert.deepEqual(csv, { size: sweepCsv.bytes.length, hash: fnv1a(sweepCsv.bytes) },
                   "the long list's CSV is the sweep's");
}

await runChecks([
  ...lists.map(([name, boardQuery, list]) => [name, (browser) => check(browser, boardQuery, list)]),
  ["a long list, and a board field edited", checkLongList],
]);
