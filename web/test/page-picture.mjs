// Draws the page as a phone shows it, in Debian's Chromium, headless, for the pictures in docs/:
// node web/test/page-picture.mjs WIDTHxHEIGHT QUERY OUTPUT.png (a query like "?seed=3"). The
// page plays a second, so that the race is under way, before the picture is taken.
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumArgs, findChromium } from "./driver-chromium.mjs";
import { servePage } from "./page-server.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const [size, query, output] = process.argv.slice(2);
const match = /^(\d+)x(\d+)$/.exec(size || "");
if (!match || query === undefined || !output) {
  console.error("usage: node web/test/page-picture.mjs WIDTHxHEIGHT QUERY OUTPUT.png");
  process.exit(2);
}
const pagePath = process.env.SNACK_WEB_PAGE || resolve(root, "build/web/snacksprint.html");
const server = await servePage(pagePath);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
try {
  const context = await browser.newContext({
    viewport: { width: Number(match[1]), height: Number(match[2]) },
    deviceScaleFactor: 1,
    hasTouch: true,
    isMobile: true,
  });
  const page = await context.newPage();
  await page.goto(server.origin + "/" + query);
  for (let waited = 0; !(await page.evaluate(() => window.snackSprintReady === true)); waited += 100) {
    if (waited > 20000) throw new Error("the game did not start in 20 s");
    await sleep(100);
  }
  await sleep(1000);
  await page.screenshot({ path: output });
} finally {
  await browser.close();
  await server.close();
}
