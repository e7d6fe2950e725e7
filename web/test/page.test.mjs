// The browser page in Debian's Chromium, headless, served from 127.0.0.1 by a server of the
// test's own: the game starts and draws, a touch drag steers the player's racer, an autoplay
// level reaches its end screen, the advanced level number outlives a reload, and a storage that is
// full or holds what cannot be read never costs the player a level. What every engine must show,
// the native traces among it, is checked in page-checks.mjs; these are the checks that need
// Chromium's own means (its DevTools protocol, its contexts' pixel ratios and init scripts).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumArgs, findChromium } from "./driver-chromium.mjs";
import { servePage } from "./page-server.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pagePath = process.env.SNACK_WEB_PAGE || resolve(root, "build/web/snacksprint.html");
// With the renderer in the tree the page must draw; without it, it plays undrawn.
const drawing = existsSync(resolve(root, "src/platform/render/Renderer.cpp"));

// Everything a page may fetch is counted: the game must ask for its own page and nothing else.
let requests;
let server;
let origin;
let browser;

before(async () => {
  server = await servePage(pagePath);
  ({ origin, requests } = server);
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A phone in portrait: touch, a pixel ratio of 2 unless another is asked for.
// With `storage`, the origin's storage is set up first (prepareStorage).
async function openPhone(query, { initScript, viewport = { width: 360, height: 640 }, pixelRatio = 2, storage } = {}) {
  const context = await browser.newContext({
    viewport,
    deviceScaleFactor: pixelRatio,
    hasTouch: true,
    isMobile: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  if (initScript) await page.addInitScript(initScript);
  if (storage) await prepareStorage(page, storage.items, storage);
  await page.goto(`${origin}/${query}`);
  return { context, page, errors };
}

// The storage of the game's origin holds `items`, and with `full` no room besides: filler items
// of halving sizes, then items of a one-character name and no text, until even those are refused.
async function prepareStorage(page, items, { full = false } = {}) {
  await page.goto(`${origin}/blank`);
  await page.evaluate(({ items, full }) => {
    window.localStorage.clear();
    for (const [key, text] of Object.entries(items)) window.localStorage.setItem(key, text);
    if (!full) return;
    let n = 0;
    for (let size = 1 << 22; size >= 1; ) {
      try {
        window.localStorage.setItem(`filler.${n}`, "f".repeat(size));
        ++n;
      } catch {
        size >>= 1;
      }
    }
    try {
      for (let i = 0; ; ++i) window.localStorage.setItem(String.fromCharCode(0x4e00 + i), "");
    } catch {}
  }, { items, full });
}

// The notice over the game while it plays on; empty while none shows.
async function shownNotice(page) {
  return page.evaluate(() => {
    const box = document.getElementById("notice");
    return box && getComputedStyle(box).display !== "none" && box.offsetHeight > 0 ? box.textContent : "";
  });
}

async function waitForFrames(page, count) {
  await page.waitForFunction((n) => (window.snackSprintFrames || 0) >= n, count, { timeout: 20000 });
}

describe("the browser page", () => {
  test("starts the level, fills the portrait viewport at the pixel ratio and asks for nothing else", async () => {
    const before = requests.length;
    const { context, page, errors } = await openPhone("?seed=3");
    await waitForFrames(page, 30);
    const state = await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      return {
        width: canvas.width,
        height: canvas.height,
        playerX: window.snackSprint.playerX(),
        stored: window.snackSprint.storedLevel(),
        firstFrame: window.snackSprintFirstFrameTime,
      };
    });
    assert.deepEqual([state.width, state.height], [720, 1280]);
    assert.ok(Number.isFinite(state.playerX), "the player's racer is on the track");
    assert.equal(state.stored, 1);
    assert.ok(state.firstFrame > 0);
    console.log(`first frame ${state.firstFrame.toFixed(0)} ms after navigation`);
    if (drawing) {
      assert.equal(await page.evaluate(() => window.snackSprintDraws), true);
      await page.evaluate(() => Module._SnackSamplePixels());
      await page.waitForFunction(() => window.snackSprintPixels);
      const pixels = await page.evaluate(() => window.snackSprintPixels);
      assert.deepEqual([pixels.width, pixels.height], [720, 1280]);
      assert.ok(pixels.lit > 0.9 * 720 * 1280, `the frame is drawn, not black (${pixels.lit} lit)`);
      assert.ok(pixels.colours > 50, `track, racers and HUD, not one flat colour (${pixels.colours})`);
    }

    // Turning the phone lays the canvas out anew.
    await page.setViewportSize({ width: 640, height: 360 });
    await page.waitForFunction(() => document.getElementById("canvas").height === 720);
    const turned = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    assert.deepEqual(turned, [Math.round(360 * 9 / 16) * 2, 720]);

    assert.deepEqual(requests.slice(before), ["/?seed=3"]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a phone of pixel ratio 3 gets a canvas of twice its size on the screen, not three times", async () => {
    const { context, page, errors } = await openPhone("?seed=3", { viewport: { width: 390, height: 844 }, pixelRatio: 3 });
    await waitForFrames(page, 5);
    const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    assert.deepEqual(size, [780, 1688]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a bad link says on the page which of its options is wrong", async () => {
    const links = [
      ["?seed=abc", "seed", "abc"],
      ["?levels=-1", "levels", "-1"],
      ["?seed=1&levels=0", "levels", "0"],
      // A NUL in the link ends the text the game is given: the rest is not dropped unseen.
      ["?seed=7%00junk", "seed", "7%00junk"],
    ];
    for (const [query, option, value] of links) {
      const { context, page } = await openPhone(query);
      await page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 20000 });
      const shown = await page.evaluate(() => {
        const box = document.getElementById("message");
        return { text: box.textContent, visible: getComputedStyle(box).display !== "none" && box.offsetHeight > 0 };
      });
      assert.ok(shown.visible, `${query}: the message shows`);
      assert.match(shown.text, new RegExp(`its ${option} needs a whole number`), query);
      assert.ok(shown.text.includes(`'${value}'`), `${query}: ${shown.text}`);
      assert.ok(!shown.text.includes("--"), `${query}: in the link's terms, not the command line's: ${shown.text}`);
      // With no game, the read-outs say so instead of throwing.
      const readOuts = await page.evaluate(() => {
        const s = window.snackSprint;
        return { stored: s.storedLevel(), x: s.playerX(), finished: s.levelsFinished(), outcome: s.lastOutcome(), caption: s.endCaption() };
      });
      assert.deepEqual(readOuts, { stored: NaN, x: NaN, finished: 0, outcome: "", caption: "" }, query);
      assert.equal(await page.evaluate(() => window.snackSprintFrames), undefined, `${query}: nothing plays`);
      await context.close();
    }
  });

  test("without WebGL2 the page says so in words a player understands", async () => {
    const noWebGl2 = () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    };
    const { context, page } = await openPhone("?seed=3", { initScript: noWebGl2 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById("message")).display !== "none", null, { timeout: 20000 });
    const text = await page.evaluate(() => document.getElementById("message").textContent);
    assert.match(text, /browser cannot show the game's 3D graphics/);
    assert.match(text, /Try another browser/);
    await context.close();
  });

  test("the console stays quiet unless ?verbose=1 asks for the generator's rows", async () => {
    for (const [query, rows] of [["?seed=3", false], ["?seed=3&verbose=1", true]]) {
      const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
      const page = await context.newPage();
      const lines = [];
      page.on("console", (m) => lines.push(m.text()));
      await page.goto(`${origin}/${query}`);
      await waitForFrames(page, 120);
      const rowLines = lines.filter((line) => /^\d+::\d+::\d+$/.test(line));
      assert.equal(rowLines.length > 0, rows, `${query}: ${lines.slice(0, 5).join(" | ")}`);
      await context.close();
    }
  });

  test("the first touch starts the sound, and the bites of an autoplay run are heard", async () => {
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&speed=3");
    await waitForFrames(page, 10);
    assert.equal(await page.evaluate(() => window.snackSprintAudio), undefined, "no audio before a touch");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 180, y: 600, id: 4 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForFunction(() => window.snackSprintAudio && window.snackSprintAudio.state === "running", null, { timeout: 10000 });
    await page.waitForFunction(() => (window.snackSprintSoundsHeard || 0) > 0, null, { timeout: 60000 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the player's bump buzzes the phone once, where the browser has vibration", async () => {
    // Seed 3 with no finger: the player's racer runs into a large item at frame 410. Bites on
    // the way only tick (15 ms).
    const { context, page, errors } = await openPhone("?seed=3&speed=3", {
      initScript: () => {
        window.felt = [];
        navigator.vibrate = (ms) => (window.felt.push(ms), true);
      },
    });
    await page.waitForFunction(() => window.felt.includes(40), null, { timeout: 60000 });
    const frames = await page.evaluate(() => window.snackSprintFrames);
    assert.ok(frames >= 400, `no buzz before the bump (frame ${frames})`);
    const felt = await page.evaluate(() => window.felt);
    assert.deepEqual(felt.filter((ms) => ms !== 15), [40], felt.join(" "));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the music loops once the sound has started, and a win buzzes its rhythm", async () => {
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&levels=1&speed=10", {
      initScript: () => {
        window.felt = [];
        navigator.vibrate = (ms) => (window.felt.push(ms), true);
      },
    });
    await waitForFrames(page, 10);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 180, y: 600, id: 4 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForFunction(() => window.snackSprintLoop && window.snackSprintLoop.loop, null, { timeout: 10000 });
    await page.waitForFunction(() => window.felt.some((f) => Array.isArray(f)), null, { timeout: 120000 });
    const patterns = await page.evaluate(() => window.felt.filter((f) => Array.isArray(f)));
    assert.deepEqual(patterns, [[40, 60, 40, 60, 120]]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  for (const query of ["?seed=3", "?seed=3&autoplay=1"])
  test(`the mute toggle at the top right takes a tap and the page's storage keeps it (${query})`, { skip: !drawing && "no renderer" }, async () => {
    const { context, page, errors } = await openPhone(query);
    await waitForFrames(page, 10);
    const cdp = await context.newCDPSession(page);
    const tap = async () => {
      // The toggle sits 90 and 64 reference pixels in from the top right of a 720 x 1280 canvas.
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 315, y: 32, id: 5 }] });
      await page.waitForTimeout(100);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await page.waitForTimeout(200);
    };
    const stored = () => page.evaluate(() => JSON.parse(window.localStorage.getItem("snacksprint.settings") || "{}").SoundMuted);
    await tap();
    assert.equal(await stored(), 1);
    await tap();
    assert.equal(await stored(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a touch drag steers the player's racer sideways, the first finger only", async () => {
    const { context, page, errors } = await openPhone("?seed=3");
    await waitForFrames(page, 20);
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const frame = () => new Promise((done) => setTimeout(done, 50));
    const x = () => page.evaluate(() => window.snackSprint.playerX());

    const start = await x();
    await touch("touchStart", [{ x: 180, y: 480, id: 1 }]);
    for (let step = 1; step <= 10; ++step) {
      await touch("touchMove", [{ x: 180 + step * 10, y: 480, id: 1 }]);
      await frame();
    }
    for (let i = 0; i < 10; ++i) await frame();
    const right = await x();
    assert.ok(right > start + 0.5, `a drag to the right moves the racer right (${start} -> ${right})`);

    // A second finger joining and wandering off to the left does not steer.
    await touch("touchStart", [{ x: 280, y: 480, id: 1 }, { x: 100, y: 300, id: 2 }]);
    for (let step = 1; step <= 8; ++step) {
      await touch("touchMove", [{ x: 280, y: 480, id: 1 }, { x: 100 - step * 10, y: 300, id: 2 }]);
      await frame();
    }
    for (let i = 0; i < 10; ++i) await frame();
    const stillRight = await x();
    assert.ok(stillRight > right - 0.3, `the second finger does not steer (${right} -> ${stillRight})`);
    await touch("touchEnd", []);

    await touch("touchStart", [{ x: 180, y: 480, id: 3 }]);
    for (let step = 1; step <= 12; ++step) {
      await touch("touchMove", [{ x: 180 - step * 12, y: 480, id: 3 }]);
      await frame();
    }
    for (let i = 0; i < 10; ++i) await frame();
    const left = await x();
    await touch("touchEnd", []);
    assert.ok(left < stillRight - 0.5, `a drag to the left moves it back left (${stillRight} -> ${left})`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the shown end screen's button answers a tap, and a tap beside it does nothing", { skip: !drawing && "no renderer" }, async () => {
    const collect = () => {
      window.reports = [];
      window.snackSprintAnalytics = (report) => window.reports.push(report.event);
    };
    const { context, page, errors } = await openPhone("?seed=2&speed=10", { initScript: collect });
    await page.waitForFunction(() => window.snackSprint.levelsFinished() === 1, null, { timeout: 90000 });
    // The end screen fades in before its button is there to take a tap.
    await page.waitForTimeout(1500);
    const cdp = await context.newCDPSession(page);
    const tap = async (x, y) => {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 9 }] });
      await page.waitForTimeout(100);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await page.waitForTimeout(600);
    };
    await tap(180, 60);
    assert.deepEqual(await page.evaluate(() => window.reports), ["level_started", "level_finished"]);
    // The button sits 560 reference pixels below the centre of a 720 x 1280 canvas.
    await tap(180, 320 + 280);
    await page.waitForFunction(() => window.reports.length === 3, null, { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.reports), ["level_started", "level_finished", "level_started"]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a number option that is no number, or out of bounds, is refused by name and nothing plays", async () => {
    const cases = [
      ["?seed=1&speed=2147483647", "speed (--page-speed) needs a whole number from 1 to 100, not '2147483647'"],
      ["?seed=1&speed=fast", "speed (--page-speed) needs a whole number from 1 to 100, not 'fast'"],
      ["?seed=1&speed=%202", "speed (--page-speed) needs a whole number from 1 to 100, not ' 2'"],
      ["?seed=1&levels=2147483648", "--levels needs a whole number from 1 to 2147483647, not '2147483648'"],
      ["?seed=x", "--seed needs a whole number from 0 to 18446744073709551615, not 'x'"],
    ];
    for (const [query, message] of cases) {
      const { context, page, errors } = await openPhone(query);
      await page.waitForFunction(() => window.snackSprintReady === true, null, { timeout: 20000 });
      await page.waitForTimeout(300);
      assert.ok(errors.some((e) => e.includes(message)), `${query}: ${JSON.stringify(errors)}`);
      assert.equal(await page.evaluate(() => window.snackSprintFrames), undefined, query);
      await context.close();
    }
  });

  test("an autoplay level reaches its end screen, reports it, and the next visit starts at the advanced level", async () => {
    const collect = () => {
      window.reports = [];
      window.snackSprintAnalytics = (report) => window.reports.push(report);
    };
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&levels=1&speed=10", { initScript: collect });
    await page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 60000 });
    const end = await page.evaluate(() => ({
      finished: window.snackSprint.levelsFinished(),
      outcome: window.snackSprint.lastOutcome(),
      stored: window.snackSprint.storedLevel(),
      reports: window.reports,
      saved: JSON.parse(window.localStorage.getItem("snacksprint.settings")),
    }));
    assert.equal(end.finished, 1);
    assert.equal(end.outcome, "win");
    assert.equal(end.stored, 2);
    assert.equal(end.saved.LevelNum, 2);
    assert.ok("TutorialPassed" in end.saved, "the tutorial was passed by the autoplay finger");
    assert.deepEqual(end.reports.map((r) => [r.event, r.level, r.completed]), [
      ["level_started", "Level_1", undefined],
      ["level_finished", "Level_1", true],
    ]);

    // The last level's end screen still fades in and is drawn after the run is over.
    const overAt = await page.evaluate(() => window.snackSprintFrames);
    await page.waitForFunction(() => window.snackSprint.endScreenAlpha() === 1, null, { timeout: 20000 });
    assert.ok(await page.evaluate(() => window.snackSprintFrames) > overAt + 30, "frames go on after the run");
    assert.equal(await page.evaluate(() => window.snackSprint.endCaption()), "1st place");
    if (drawing) {
      await page.evaluate(() => Module._SnackSamplePixels());
      await page.waitForFunction(() => window.snackSprintPixels);
      const pixels = await page.evaluate(() => window.snackSprintPixels);
      assert.ok(pixels.lit > 0.9 * pixels.width * pixels.height, `the end screen is drawn (${pixels.lit} lit)`);
    }
    assert.equal(await page.evaluate(() => window.snackSprint.storedLevel()), 2, "nothing more is played");

    await page.goto(`${origin}/?seed=1`);
    await waitForFrames(page, 5);
    assert.equal(await page.evaluate(() => window.snackSprint.storedLevel()), 2);
    assert.deepEqual(errors, []);
    await context.close();
  });
  test("unreadable saved settings are kept aside numbered, the last five of them", async () => {
    const { context, page, errors } = await openPhone("?seed=1");
    await waitForFrames(page, 2);
    for (let n = 1; n <= 7; ++n) {
      await page.evaluate((text) => window.localStorage.setItem("snacksprint.settings", text), `broken ${n}`);
      await page.goto(`${origin}/?seed=1`);
      await waitForFrames(page, 2);
    }
    const kept = await page.evaluate(() => {
      const items = {};
      for (let i = 0; i < window.localStorage.length; ++i) {
        const key = window.localStorage.key(i);
        if (key.startsWith("snacksprint.settings.corrupt")) items[key] = window.localStorage.getItem(key);
      }
      return items;
    });
    assert.deepEqual(kept, {
      "snacksprint.settings.corrupt.2": "broken 3",
      "snacksprint.settings.corrupt.3": "broken 4",
      "snacksprint.settings.corrupt.4": "broken 5",
      "snacksprint.settings.corrupt.5": "broken 6",
      "snacksprint.settings.corrupt.6": "broken 7",
    });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a record that cannot be read and fills the storage itself is moved aside in its own room", async () => {
    const record = `{"LevelNum":12,"pad":"${"x".repeat(4_500_000)}"}`;
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&levels=1&speed=20", {
      storage: { items: { "snacksprint.settings": record } },
    });
    await page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 60000 });
    const end = await page.evaluate(() => ({
      outcome: window.snackSprint.lastOutcome(),
      aside: window.localStorage.getItem("snacksprint.settings.corrupt"),
      saved: JSON.parse(window.localStorage.getItem("snacksprint.settings")),
    }));
    assert.equal(end.outcome, "win");
    assert.ok(end.aside === record, `the record is kept aside as it was (${end.aside?.length} characters)`);
    assert.equal(end.saved.LevelNum, 2, "the new progress is saved beside it");
    assert.equal(await shownNotice(page), "");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a record that cannot be read, with no room at all to set it aside, is kept as it is and never written over", async () => {
    const record = '{"LevelNum":12,"note":"hand-edited"}';
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&levels=1&speed=20", {
      storage: { items: { "snacksprint.settings": record }, full: true },
    });
    // The player knows before playing that nothing will be kept.
    await waitForFrames(page, 5);
    assert.match(await shownNotice(page), /could not be read.*kept as it was.*not saved/);
    await page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 60000 });
    const end = await page.evaluate(() => ({
      outcome: window.snackSprint.lastOutcome(),
      kept: window.localStorage.getItem("snacksprint.settings"),
    }));
    assert.equal(end.outcome, "win", "the win tried to save level 2");
    assert.equal(end.kept, record, "the record is not written over");
    assert.match(await shownNotice(page), /could not be read/);
    assert.deepEqual(errors, []);

    // Once there is room, the next visit sets it aside and saves anew.
    await page.evaluate(() => {
      for (const key of Object.keys(window.localStorage)) if (key !== "snacksprint.settings") window.localStorage.removeItem(key);
    });
    await page.goto(`${origin}/?seed=1`);
    await waitForFrames(page, 5);
    const later = await page.evaluate(() => ({
      settings: window.localStorage.getItem("snacksprint.settings"),
      aside: window.localStorage.getItem("snacksprint.settings.corrupt"),
      stored: window.snackSprint.storedLevel(),
    }));
    // A fresh start keeps nothing but the analytics' install id, made on the first start.
    const installKeys = ["AnalyticsInstall0", "AnalyticsInstall1", "AnalyticsInstall2", "AnalyticsInstall3"];
    assert.deepEqual(Object.keys(JSON.parse(later.settings)).sort(), installKeys);
    assert.deepEqual({ aside: later.aside, stored: later.stored }, { aside: record, stored: 1 });
    assert.equal(await shownNotice(page), "");
    await context.close();
  });

  test("a win that cannot be saved is told on the page, and saved with the next one once there is room", async () => {
    // Saving the passed tutorial and the next level needs more room than the record takes.
    const record = '{"LevelNum":7}';
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&levels=2&speed=20", {
      storage: { items: { "snacksprint.settings": record }, full: true },
    });
    // At the first win, as it is: then room is made before the second level ends.
    const first = await page.waitForFunction(() => {
      if (window.snackSprint.levelsFinished() < 1) return false;
      const box = document.getElementById("notice");
      const state = {
        outcome: window.snackSprint.lastOutcome(),
        settings: window.localStorage.getItem("snacksprint.settings"),
        notice: box && getComputedStyle(box).display !== "none" ? box.textContent : "",
      };
      Object.keys(window.localStorage).filter((key) => key.startsWith("filler.")).forEach((key) => window.localStorage.removeItem(key));
      return state;
    }, null, { timeout: 60000 });
    const state = await first.jsonValue();
    assert.equal(state.outcome, "win");
    assert.equal(state.settings, record, "level 7 stays stored");
    assert.match(state.notice, /not being saved.*storage is full/);

    await page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 60000 });
    const end = await page.evaluate(() => ({
      outcome: window.snackSprint.lastOutcome(),
      saved: JSON.parse(window.localStorage.getItem("snacksprint.settings")),
      stored: window.snackSprint.storedLevel(),
    }));
    assert.equal(end.outcome, "win");
    assert.equal(end.saved.LevelNum, 9);
    assert.equal(end.stored, 9);
    assert.equal(await shownNotice(page), "", "saved again: the notice goes");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a browser that lets the page keep nothing tells the player that progress is not saved", async () => {
    const blocked = () => {
      Storage.prototype.setItem = function () {
        throw new DOMException("The page may not keep data.", "SecurityError");
      };
    };
    const { context, page, errors } = await openPhone("?seed=1&autoplay=1&levels=1&speed=20", { initScript: blocked });
    await page.waitForFunction(() => window.snackSprintOver === true, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.snackSprint.lastOutcome()), "win");
    assert.match(await shownNotice(page), /not being saved.*keep nothing/);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
