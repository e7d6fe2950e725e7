// The page's analytics against a collector of the test's own, in Debian's Chromium: batches
// arrive whole, in order and once; a collector that answers 500, or is down, gets the events
// later; the beacon on hide or close carries the last events; with analytics off nothing is
// sent or kept. What the collector took is kept in build/analytics-collected/page-*.jsonl.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumArgs, findChromium } from "./driver-chromium.mjs";
import { servePage } from "./page-server.mjs";
import { downUrl, serveCollector } from "./collector.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pagePath = process.env.SNACK_WEB_PAGE || resolve(root, "build/web/snacksprint.html");
const keptDir = process.env.SNACK_ANALYTICS_COLLECTED || resolve(root, "build/analytics-collected");
const QueueKey = "snacksprint.analytics";

let server;
let browser;

before(async () => {
  server = await servePage(pagePath);
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage(context, query, initScript) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${server.origin}/${query}`);
  return { page, errors };
}

const collect = () => {
  window.reports = [];
  window.snackSprintAnalytics = (report) => window.reports.push(report);
};
const level = (seed, url) => `?seed=${seed}&autoplay=1&levels=1&speed=20&analytics=${encodeURIComponent(url)}`;
const over = (page) => page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 60000 });
const queued = (page) => page.evaluate((key) => window.localStorage.getItem(key), QueueKey);
const until = async (what, check, seconds = 20) => {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await new Promise((r) => setTimeout(r, 100)))
    if (await check()) return;
  assert.fail(`waited ${seconds} s for ${what}`);
};

// Lost: lines the page made that the collector never took; duplicated: lines taken twice.
function expectDelivered(name, made, collector) {
  const taken = collector.lines();
  mkdirSync(keptDir, { recursive: true });
  writeFileSync(resolve(keptDir, `page-${name}.jsonl`), taken.map((l) => l + "\n").join(""));
  const ids = taken.map((l) => JSON.parse(l).event_id);
  const lost = made.filter((e) => !ids.includes(e.event_id)).length;
  const duplicated = ids.length - new Set(ids).size;
  console.log(`page analytics delivery (${name}): ${made.length} events made, ${lost} lost, ${duplicated} duplicated`);
  assert.equal(lost, 0);
  assert.equal(duplicated, 0);
  assert.deepEqual(taken.map((l) => JSON.parse(l)), made, "whole, in order, nothing else");
  for (const r of collector.taken()) assert.ok(r.body.endsWith("\n"), "each batch ends with its last line's newline");
}

describe("the page's analytics", () => {
  test("events go to the collector in their envelope, in order, each once", async () => {
    const collector = await serveCollector();
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, level(1, collector.url), collect);
    await over(page);
    await until("the level's batch", async () => collector.lines().length === 2);
    const made = await page.evaluate(() => window.reports);
    const saved = await page.evaluate(() => JSON.parse(window.localStorage.getItem("snacksprint.settings")));
    expectDelivered("in-order", made, collector);
    const [started, finished] = made;
    assert.deepEqual(Object.keys(started), ["event_id", "time_ms", "install_id", "session_id", "version", "platform", "seed", "event", "level"]);
    assert.match(started.event_id, /^[0-9a-f]{32}$/);
    assert.equal(started.platform, "page");
    assert.equal(started.seed, 1);
    assert.equal(started.version, "0.1.0");
    assert.ok(Math.abs(started.time_ms - Date.now()) < 120000, "the time is now's, in UTC milliseconds");
    assert.equal(finished.session_id, started.session_id);
    assert.deepEqual([finished.event, finished.completed, finished.score, finished.level, finished.extra], ["level_finished", true, 0, "Level_1", null]);
    assert.ok("AnalyticsInstall0" in saved, "the install id is kept beside the level number");
    assert.equal(await queued(page), "", "nothing is left queued");

    // The next visit is the same install, in a new session.
    const again = await openPage(context, level(2, collector.url), collect);
    await over(again.page);
    const next = await again.page.evaluate(() => window.reports[0]);
    assert.equal(next.install_id, started.install_id);
    assert.notEqual(next.session_id, started.session_id);
    assert.deepEqual([...errors, ...again.errors], []);
    await context.close();
    await collector.close();
  });

  test("a collector that answers 500 gets the events on a later try, each once", async () => {
    const collector = await serveCollector();
    collector.mode = "fail";
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, level(1, collector.url), collect);
    await over(page);
    await until("a refused batch", async () => collector.requests.length >= 1);
    assert.equal((await queued(page)).split("\n").length, 2, "both events wait in local storage");
    collector.mode = "take";
    await until("the retried batch", async () => collector.lines().length >= 2);
    expectDelivered("after-500", await page.evaluate(() => window.reports), collector);
    assert.deepEqual(errors, []);
    await context.close();
    await collector.close();
  });

  test("events made while the collector is down reach it from the next visit, first", async () => {
    const collector = await serveCollector();
    const down = await downUrl();
    const context = await browser.newContext();
    const first = await openPage(context, level(1, down), collect);
    await over(first.page);
    const made = await first.page.evaluate(() => window.reports);
    await until("the events in local storage", async () => (await queued(first.page))?.split("\n").length === 2);
    await first.page.close();
    const second = await openPage(context, level(2, collector.url), collect);
    await over(second.page);
    await until("both visits' events", async () => collector.lines().length >= 4);
    expectDelivered("after-down", [...made, ...(await second.page.evaluate(() => window.reports))], collector);
    assert.deepEqual([...first.errors, ...second.errors], []);
    await context.close();
    await collector.close();
  });

  test("the beacon carries the last events when the page is hidden, and when it is closed", async () => {
    for (const how of ["hidden", "closed"]) {
      const collector = await serveCollector();
      collector.mode = "fail-fetch";  // what the page fetches stays queued: the beacon must take it
      const context = await browser.newContext();
      const { page } = await openPage(context, level(1, collector.url), collect);
      await over(page);
      const made = await page.evaluate(() => window.reports);
      await until("a refused batch", async () => collector.requests.some((r) => !r.beacon));
      if (how === "hidden") {
        await page.evaluate(() => {
          Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
          document.dispatchEvent(new Event("visibilitychange"));
        });
      } else {
        await page.close({ runBeforeUnload: true });
      }
      await until(`the beacon when ${how}`, async () => collector.requests.some((r) => r.beacon));
      const beacons = collector.requests.filter((r) => r.beacon);
      assert.equal(beacons.length, 1, how);
      assert.deepEqual(beacons[0].lines.map((l) => JSON.parse(l)), made, how);
      await context.close();
      await collector.close();
    }
  });

  test("with analytics off nothing is sent, kept or reported, and what waited is cleared", async () => {
    const collector = await serveCollector();
    const context = await browser.newContext();
    const leftover = '{"event_id":"00000000000000000000000000000001","event":"level_started","level":"Level_1"}';
    const prepare = await context.newPage();
    await prepare.goto(`${server.origin}/blank`);
    await prepare.evaluate(([key, line]) => window.localStorage.setItem(key, line), [QueueKey, leftover]);
    const { page, errors } = await openPage(context, level(1, collector.url), () => {
      window.snackSprintAnalyticsOn = false;
      window.reports = [];
      window.snackSprintAnalytics = (report) => window.reports.push(report);
    });
    await over(page);
    await page.waitForTimeout(6000);  // past the time a batch would have left
    assert.deepEqual(await page.evaluate(() => window.reports), []);
    assert.equal(await queued(page), null, "the queue is cleared");
    const saved = await page.evaluate(() => JSON.parse(window.localStorage.getItem("snacksprint.settings")));
    assert.equal(saved.AnalyticsOff, 1);
    await page.close();
    // The choice is kept: the next visit, with no word from the embedding page, sends nothing.
    const next = await openPage(context, level(2, collector.url), collect);
    await over(next.page);
    await next.page.close({ runBeforeUnload: true });
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(collector.requests.length, 0);
    assert.deepEqual(errors, []);
    await context.close();
    await collector.close();
  });
});
