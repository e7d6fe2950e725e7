// Level reports for the funnel's sample page: native races and page races send their reports to
// a collector of this script's own, which keeps what it took in OUT/collected-native.jsonl and
// OUT/collected-page.jsonl. Usage: node web/test/funnel-sample.mjs NATIVE_PROGRAM PAGE OUT
//
// Natively, installs 1..60 each play one seeded session headless (a third each autoplay, idle and
// careless, 1 to 8 levels), every one with a data folder of its own; on the page, six autoplay
// sessions in Debian's Chromium.
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { chromium } from "playwright-core";
import { chromiumArgs, findChromium } from "./driver-chromium.mjs";
import { servePage } from "./page-server.mjs";
import { serveCollector } from "./collector.mjs";

const [program, pagePath, out] = process.argv.slice(2).map((p) => resolve(p));
const run = promisify(execFile);
const players = ["autoplay", "idle", "careless"];

async function native(collector) {
  const scratch = mkdtempSync(join(tmpdir(), "snacksprint-funnel-"));
  try {
    const seeds = Array.from({ length: 60 }, (_, i) => i + 1);
    // Eight at a time: each is a process of its own.
    for (let i = 0; i < seeds.length; i += 8) {
      await Promise.all(
        seeds.slice(i, i + 8).map((seed) =>
          run(program, [
            "--headless", "--quiet", "--seed", String(seed), "--player", players[seed % 3],
            "--levels", String(1 + (seed % 8)), "--data-dir", join(scratch, String(seed)),
            "--analytics-url", collector.url,
          ]),
        ),
      );
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

async function page(collector) {
  const server = await servePage(pagePath);
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
  try {
    for (let seed = 1; seed <= 6; ++seed) {
      const context = await browser.newContext();
      const tab = await context.newPage();
      const levels = 1 + (seed % 3);
      await tab.goto(`${server.origin}/?seed=${seed}&autoplay=1&levels=${levels}&speed=20&analytics=${encodeURIComponent(collector.url)}`);
      await tab.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 120000 });
      // The last level's batch leaves at once: wait until nothing more comes for a second.
      for (let seen = -1; seen !== collector.lines().length; ) {
        seen = collector.lines().length;
        await new Promise((r) => setTimeout(r, 1000));
      }
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

const nativeCollector = await serveCollector();
await native(nativeCollector);
await nativeCollector.close();
writeFileSync(join(out, "collected-native.jsonl"), nativeCollector.lines().map((l) => l + "\n").join(""));
const pageCollector = await serveCollector();
await page(pageCollector);
await pageCollector.close();
writeFileSync(join(out, "collected-page.jsonl"), pageCollector.lines().map((l) => l + "\n").join(""));
console.log(`funnel sample: ${nativeCollector.lines().length} native and ${pageCollector.lines().length} page reports in ${out}`);
