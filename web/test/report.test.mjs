// The balance sweep's report in Debian's Chromium, headless: a sweep of the native program makes
// the page, which must ask for nothing beyond itself, draw every plot where a designer can see
// it, and fit a narrow window. SNACK_REPORT_DIR points at an existing sweep's folder instead;
// SNACK_REPORT_SCREENSHOT names where the full-page screenshot goes (docs/sweep-report.png).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const nativeApp = process.env.SNACK_NATIVE_APP || resolve(root, "build/debug/snacksprint");
const skip = !process.env.SNACK_REPORT_DIR && !existsSync(nativeApp) && `no ${nativeApp}`;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    return "/usr/bin/chromium";
  }
}

const PlotTitles = [
  "Outcomes",
  "Places",
  "Race times",
  "Final sizes",
  "Arcs lit",
  "Where levels are lost",
  "The common size along the track",
];

let work;
let reportUrl;
let browser;

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), "snack-report-"));
  let dir = process.env.SNACK_REPORT_DIR;
  if (!dir) {
    dir = join(work, "sweep");
    execFileSync(nativeApp, ["--sweep", "12", "--jobs", "4", "--out", dir], { stdio: "ignore" });
  }
  reportUrl = pathToFileURL(join(dir, "report.html")).href;
  const args = ["--disable-background-networking", "--disable-component-update", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function open(viewport) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  await page.route("**/*", (route) => {
    requests.push(route.request().url());
    return route.request().url() === reportUrl ? route.continue() : route.abort();
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await page.goto(reportUrl);
  return { context, page, requests, errors };
}

describe("the sweep report", { skip }, () => {
  test("asks for nothing but itself and draws every plot, the scene values on top", async () => {
    const { context, page, requests, errors } = await open({ width: 1200, height: 900 });
    assert.deepEqual(requests, [reportUrl]);
    assert.deepEqual(errors, []);
    assert.equal(await page.title(), "Snack Sprint balance sweep");

    const cards = await page.evaluate((titles) => {
      const byTitle = new Map([...document.querySelectorAll("section h2")].map((h) => [h.textContent, h.parentElement]));
      return titles.map((title) => {
        const card = byTitle.get(title);
        const svg = card?.querySelector("svg");
        if (!svg) return { title, svg: false };
        const box = svg.getBoundingClientRect();
        // The middle of each drawn mark must show that mark, not something laid over it.
        const marks = [...svg.querySelectorAll("rect, polygon, polyline")];
        const hidden = marks.filter((m) => {
          const b = m.getBoundingClientRect();
          if (b.width < 1 || b.height < 1) return false;
          const x = b.left + b.width / 2;
          const y = b.top + b.height / 2;
          if (y < 0 || y > innerHeight) return false;
          const hit = document.elementFromPoint(x, y);
          return !(hit === m || svg.contains(hit));
        }).length;
        const texts = [...svg.querySelectorAll("text")].map((t) => t.textContent);
        return { title, svg: true, width: box.width, height: box.height, marks: marks.length, hidden, texts, top: box.top + scrollY };
      });
    }, PlotTitles);
    for (const card of cards) {
      assert.ok(card.svg, `${card.title} has its plot`);
      assert.ok(card.width > 400 && card.height > 100, `${card.title} is drawn at ${card.width}x${card.height}`);
      assert.ok(card.marks > 0, `${card.title} draws bars or lines`);
      assert.equal(card.hidden, 0, `${card.title}: nothing covers its marks`);
    }
    // Axes carry their titles where the plot has axes.
    const histogram = cards.find((c) => c.title === "Race times");
    assert.ok(histogram.texts.includes("race time (s)") && histogram.texts.includes("share of the model's races (%)"));
    const outcomes = cards.find((c) => c.title === "Outcomes");
    assert.ok(["autoplay", "idle", "careless"].every((p) => outcomes.texts.includes(p)));

    const setsTop = await page.evaluate(() => {
      const h = [...document.querySelectorAll("h2")].find((e) => e.textContent === "Scene values set for this sweep");
      return h.getBoundingClientRect().top + scrollY;
    });
    assert.ok(setsTop < Math.min(...cards.map((c) => c.top)), "the --set values come before every plot");

    const shot = await page.screenshot({ fullPage: true, path: process.env.SNACK_REPORT_SCREENSHOT || join(work, "report.png") });
    assert.ok(shot.length > 20000, "a screenshot with something on it");
    await context.close();
  });

  test("fits a phone-wide window without sideways scrolling", async () => {
    const { context, page } = await open({ width: 390, height: 800 });
    const fit = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      view: innerWidth,
      widest: Math.max(...[...document.querySelectorAll("section")].map((s) => s.getBoundingClientRect().right)),
    }));
    assert.ok(fit.page <= fit.view, `page ${fit.page} px wide in a ${fit.view} px window`);
    assert.ok(fit.widest <= fit.view, `a card reaches ${fit.widest} px`);
    await context.close();
  });
});
