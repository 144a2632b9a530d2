// Typing into the page's fields as a user does (one input event per change):
// the page and its address follow, so a plan can be linked. The desired
// text goes into ?desired= percent-encoded (a blank as %20, "+" as %2B) and
// its report is synthplan's; an emptied field drops desired and shows the
// default plan; a board field goes into the address by its name.
import assert from "node:assert/strict";
import { openPage, pageAddress, readPage, run, runChecks, options, type } from "./harness.mjs";

await runChecks([
  ["desired, then emptied", async (browser) => {
    const page = await openPage(browser, "desired=123&keep=1");
    const typed = " +60000000Hz";
    await type(page, "desired", typed);
    let shown = await readPage(page);
    assert.equal(shown.address, pageAddress("?desired=%20%2B60000000Hz&keep=1"));
    assert.equal(shown.report, run(options.synthplan, [typed]).stdout);
    await type(page, "desired", "");
    shown = await readPage(page);
    assert.equal(shown.address, pageAddress("?keep=1"));
    assert.equal(shown.report, run(options.synthplan, []).stdout);
    await page.close();
  }],
  ["a board field", async (browser) => {
    const page = await openPage(browser, "desired=60000000");
    await type(page, "r1", "46");
    await type(page, "base", "21289382");
    let shown = await readPage(page);
    assert.equal(shown.address, pageAddress("?desired=60000000&r1=46&base=21289382"));
    assert.match(shown.report, /^dds center = 10700 kHz, dds bw = 110 kHz, r1 = 46\n/);
    await type(page, "r1", "");
    shown = await readPage(page);
    assert.equal(shown.address, pageAddress("?desired=60000000&base=21289382"));
    assert.match(shown.report, /r1 = 23\n/);
    await page.close();
  }],
]);
