// A field is one value: every text field the page has (found on the page
// itself, so that a field added later is walked too), given a value with a
// NUL and another option after it, in the address or typed, is that field's
// value alone. No table, download, alternative or summary is ever made at
// the option's board: 60000000 Hz at --ppb 100000 takes ftw 574269595,
// the nominal board 574327022.
import assert from "node:assert/strict";
import { openPage, percentEncode, runChecks, type } from "./harness.mjs";

// A value each field could take, so that only the text after the NUL
// could change the plans; "1" for a field this table does not know.
const taken = {
  desired: "60000000", clock: "80000000", ppb: "0", r1: "23", base: "10644691", center: "10700", bw: "110",
  phase_bits: "14", loop_bw: "20000", spur_limit: "-60", harmonics: "16", harmonic_dbc: "-60", min_alias: "0",
  r1_range: "23:23", ndiv_range: "1:5000", pfd_range: "1:999999999", list: "60000000",
  "cal-readings": "60000000 60000000.1",
};
const injected = "\u0000--ppb\u0000100000";
const shifted = "574269595";

// What the page shows and offers, as text: the page itself and every
// download it links.
const everything = (page) => page.evaluate(async () => {
  const links = [...document.querySelectorAll("a[href^='blob:'], a[href^='data:']")];
  const downloads = await Promise.all(links.map(async (link) =>
    new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer())));
  return [document.body.innerText, ...downloads].join("\n");
});

async function checkEveryField(browser) {
  const probe = await openPage(browser, "");
  const names = await probe.evaluate(() =>
    [...document.querySelectorAll("input[type=text][name], textarea[name]")].map((e) => [e.name, e.tagName]));
  await probe.close();
  assert.ok(names.length >= 18, `the page's fields: ${names.map(([n]) => n).join(" ")}`);
  for (const [name, tag] of names) {
    for (const hop of [false, true]) {
      const value = (taken[name] ?? "1") + injected;
      const where = `${name}${hop ? " with hop=1" : ""}`;
      const inAddress = tag === "INPUT";
      const query = ["rule=nearest", hop ? "hop=1" : "", name === "desired" ? "" : "desired=60000000",
                     inAddress ? `${name}=${percentEncode(value)}` : ""].filter((part) => part !== "").join("&");
      const page = await openPage(browser, query);
      if (!inAddress) await type(page, name, value);
      if (name !== "list") await type(page, "list", "60000000\n");
      const shown = await everything(page);
      await page.close();
      assert.ok(!shown.includes(shifted), `${where}: a plan at --ppb 100000 is shown or offered`);
    }
  }
}

await runChecks([["every field is one value, a NUL and an option after it included", checkEveryField]]);
