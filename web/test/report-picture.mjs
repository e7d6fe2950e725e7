// A picture of a report page (the sweep's, the funnel's) as a desktop browser shows it, in
// Debian's Chromium, headless: node web/test/report-picture.mjs REPORT.html OUTPUT.png
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { chromiumArgs, findChromium } from "./driver-chromium.mjs";

const [report, output] = process.argv.slice(2);
if (!report || !output) {
  console.error("usage: node web/test/report-picture.mjs REPORT.html OUTPUT.png");
  process.exit(2);
}
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
try {
  const page = await browser.newPage({ viewport: { width: 1180, height: 900 }, deviceScaleFactor: 1 });
  await page.goto(pathToFileURL(resolve(report)).href);
  await page.screenshot({ path: output, fullPage: true });
} finally {
  await browser.close();
}
