// The page on a phone and on a desktop: nothing scrolls sideways
// (document.scrollingElement.scrollWidth within the viewport) and the
// plot's text is at least 11 CSS px and inside the plot, for the default
// plan, a board with its fields open and a long list, and the ends of the
// range, where the desired frequency's label must stay in view.
import assert from "node:assert/strict";
import { openPage, runChecks, type } from "./harness.mjs";

const pages = [
  ["the default plan", ""],
  ["a board", "desired=1000000&clock=80000123.456&r1=46&base=21289382&center=10720&bw=1"],
  ["the largest frequency", "desired=2147483647"],
  ["the lowest with a plan", "desired=462813"],
];
const checks = [];
for (const width of [375, 1280]) {
  for (const [name, query] of pages) {
    checks.push([`${name}, ${width} px wide`, async (browser) => {
      const page = await openPage(browser, query, { width, height: 800 });
      await type(page, "list", Array.from({ length: 40 }, (_, i) => `${60000000 + i * 12345}  # channel ${i}`).join("\n"));
      const seen = await page.evaluate(() => {
        const plot = document.getElementById("plot");
        const frame = plot.getBoundingClientRect();
        const texts = [...plot.querySelectorAll("text")].map((t) => {
          const box = t.getBoundingClientRect();
          return { text: t.textContent, size: parseFloat(getComputedStyle(t).fontSize) * t.getScreenCTM().a,
                   inside: box.left >= frame.left - 0.5 && box.right <= frame.right + 0.5 };
        });
        return { scrollWidth: document.scrollingElement.scrollWidth, viewport: innerWidth, texts };
      });
      await page.close();
      assert.ok(seen.scrollWidth <= seen.viewport, `scroll width ${seen.scrollWidth} in a viewport of ${seen.viewport}`);
      assert.ok(seen.texts.length >= 5, "the plot has its labels");
      for (const t of seen.texts) {
        assert.ok(t.size >= 11, `"${t.text}" is ${t.size.toFixed(2)} px`);
        assert.ok(t.inside, `"${t.text}" leaves the plot`);
      }
      assert.ok(seen.texts.some((t) => /^desired \d+ Hz$/.test(t.text)), "the desired frequency is labelled");
    }]);
  }
}
await runChecks(checks);
