// What the page must show in every browser engine a phone may bring: it plays and draws, it
// steers by mouse and by touch, it keeps the level across a reload, it shows the bad-link
// message, it pauses while hidden, turned on its side it asks for the phone upright and waits, a player's ?record=1 race replays natively to the same trace,
// and a seeded autoplay trace is the native program's, byte for byte. Each engine's file hands
// these checks a thin driver (driver-*.mjs); every test's name starts with the engine's, so a
// failure says where it failed.
//
// A driver's engine has start(origin) and stop(), a `touch` saying how it makes touches, and
// open(path), which gives a tab of a phone-shaped window on the page with:
//   evaluate(fn, arg)         runs fn(arg) in the page and gives back its result
//   goto(path), reload()      loads another address of the test's server, or the same again
//   mouse(type, x, y)         "down", "move" or "up" of the left button at CSS pixels x, y
//   touch(type, x, y, id)     "start", "move" or "end" of finger id
//   hide(), show()            puts another tab in front of this one, and this one back
//   resize(width, height)     gives the tab's view (or its window) that size in CSS pixels
//   errors                    the page's errors and console errors so far, or null when the
//                             engine's driver cannot hear them
//   close()
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { servePage } from "./page-server.mjs";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pagePath = process.env.SNACK_WEB_PAGE || resolve(root, "build/web/snacksprint.html");
// The native program whose trace the page must reproduce.
const nativeApp = process.env.SNACK_NATIVE_APP || resolve(root, "build/debug/snacksprint");
const noNative = !existsSync(nativeApp) && `no ${nativeApp}`;
// With the renderer in the tree the page must draw; without it, it plays undrawn.
const drawing = existsSync(resolve(root, "src/platform/render/Renderer.cpp"));

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls fn(arg) in the page until it gives something truthy, and gives that back.
export async function waitFor(tab, fn, arg, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await tab.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}`);
    await sleep(100);
  }
}

const waitForFrames = (tab, count) => waitFor(tab, (n) => (window.snackSprintFrames || 0) >= n, count, `${count} frames`);
const waitForOver = (tab, timeout) => waitFor(tab, () => window.snackSprintOver === true, null, "the run's end", timeout);
const playerX = (tab) => tab.evaluate(() => window.snackSprint.playerX());

// The message box over the game: its text, and whether a player can see it.
export const shownMessage = (tab) =>
  tab.evaluate(() => {
    const box = document.getElementById("message");
    return { text: box.textContent, visible: getComputedStyle(box).display !== "none" && box.offsetHeight > 0 };
  });

// Where a finger or the mouse starts a drag: the middle of the canvas, low on the track.
const dragStart = (tab) =>
  tab.evaluate(() => {
    const box = document.getElementById("canvas").getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height * 0.75 };
  });

// A drag of `steps` moves of dx CSS pixels each, a frame's time apart, by mouse or by finger.
async function drag(tab, by, from, dx, steps) {
  const press = by === "mouse" ? (type, x, y) => tab.mouse(type, x, y) : (type, x, y) => tab.touch(type, x, y, 1);
  await press(by === "mouse" ? "down" : "start", from.x, from.y);
  for (let step = 1; step <= steps; ++step) {
    await press("move", from.x + step * dx, from.y);
    await sleep(40);
  }
  await press(by === "mouse" ? "up" : "end", from.x + steps * dx, from.y);
  for (let i = 0; i < 10; ++i) await sleep(40);
}

function assertNoErrors(tab) {
  if (tab.errors) assert.deepEqual(tab.errors, []);
}

function firstDifference(expected, actual) {
  const first = expected.findIndex((line, i) => actual[i] !== line);
  return first === -1 ? "" : `first difference at line ${first + 1}:\n native ${expected[first]}\n page   ${actual[first]}`;
}

export function pageChecks(engine) {
  const named = (what) => `[${engine.name}] ${what}`;
  let server;
  // A tab still open when a test fails is closed after it: WebKit's driver keeps one session at a
  // time, and a failure must not take the next tests with it.
  const open = new Set();
  const openTab = async (path) => {
    const tab = await engine.open(`${server.origin}${path}`);
    open.add(tab);
    return tab;
  };
  const closeTab = async (tab) => {
    open.delete(tab);
    await tab.close();
  };

  describe(named("the page"), () => {
    before(async () => {
      server = await servePage(pagePath);
      await engine.start(server.origin);
    });
    afterEach(async () => {
      for (const tab of open) await tab.close().catch(() => {});
      open.clear();
    });
    after(async () => {
      await engine.stop?.();
      await server?.close();
    });

    test(named("plays and draws its level at the window's size, asking for nothing else"), async () => {
      const asked = server.requests.length;
      const tab = await openTab("/?seed=3");
      await waitForFrames(tab, 30);
      const state = await tab.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const ratio = Math.min(window.devicePixelRatio || 1, 2);
        return {
          size: [canvas.width, canvas.height],
          expected: [Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio)],
          x: window.snackSprint.playerX(),
          stored: window.snackSprint.storedLevel(),
          draws: window.snackSprintDraws,
        };
      });
      assert.ok(state.expected[0] < state.expected[1], `a portrait window (${state.expected})`);
      assert.deepEqual(state.size, state.expected, "the canvas fills the window at its pixel ratio");
      assert.ok(Number.isFinite(state.x), "the player's racer is on the track");
      assert.equal(state.stored, 1);
      if (drawing) {
        assert.equal(state.draws, true, "WebGL2 draws");
        await tab.evaluate(() => Module._SnackSamplePixels());
        const pixels = await waitFor(tab, () => window.snackSprintPixels, null, "the sampled pixels");
        assert.deepEqual([pixels.width, pixels.height], state.size);
        assert.ok(pixels.lit > 0.9 * pixels.width * pixels.height, `the frame is drawn, not black (${pixels.lit} lit)`);
        assert.ok(pixels.colours > 50, `track, racers and HUD, not one flat colour (${pixels.colours})`);
      }
      const frames = await tab.evaluate(() => window.snackSprintFrames);
      await waitForFrames(tab, frames + 10);
      // The empty page is a driver's, where it empties the storage before the tab opens the game.
      const driversOwn = ["/blank", "/favicon.ico"];
      assert.deepEqual(server.requests.slice(asked).filter((url) => !driversOwn.includes(url)), ["/?seed=3"]);
      assertNoErrors(tab);
      await closeTab(tab);
    });

    // WebKit's driver makes mouse events of touch actions, and its page has no touch points:
    // its driver makes the touches with a script in the page (engine.touch says how).
    for (const by of ["mouse", "touch"]) {
      test(named(`a drag by ${by === "mouse" ? "the mouse" : `a finger (${engine.touch})`} steers the racer right, then left`), async () => {
        const tab = await openTab("/?seed=3");
        await waitForFrames(tab, 20);
        const from = await dragStart(tab);
        const start = await playerX(tab);
        await drag(tab, by, from, 10, 10);
        const right = await playerX(tab);
        assert.ok(right > start + 0.5, `a drag to the right moves the racer right (${start} -> ${right})`);
        await drag(tab, by, from, -12, 12);
        const left = await playerX(tab);
        assert.ok(left < right - 0.5, `a drag to the left moves it back left (${right} -> ${left})`);
        assertNoErrors(tab);
        await closeTab(tab);
      });
    }

    test(named("a won level is kept across a reload"), async () => {
      const tab = await openTab("/?seed=1&autoplay=1&levels=1&speed=10");
      await waitForOver(tab, 90000);
      const end = await tab.evaluate(() => ({
        outcome: window.snackSprint.lastOutcome(),
        stored: window.snackSprint.storedLevel(),
        saved: JSON.parse(window.localStorage.getItem("snacksprint.settings")).LevelNum,
      }));
      assert.deepEqual(end, { outcome: "win", stored: 2, saved: 2 });
      await tab.goto(`${server.origin}/?seed=1`);
      await waitForFrames(tab, 5);
      assert.equal(await tab.evaluate(() => window.snackSprint.storedLevel()), 2, "a new visit starts at level 2");
      await tab.reload();
      await waitForFrames(tab, 5);
      assert.equal(await tab.evaluate(() => window.snackSprint.storedLevel()), 2, "and so does a reload");
      assertNoErrors(tab);
      await closeTab(tab);
    });

    test(named("a bad link says on the page which option is wrong, and nothing plays"), async () => {
      const links = [
        ["?seed=abc", "seed", "abc"],
        ["?seed=1&levels=0", "levels", "0"],
      ];
      for (const [query, option, value] of links) {
        const tab = await openTab(`/${query}`);
        await waitForOver(tab);
        const shown = await shownMessage(tab);
        assert.ok(shown.visible, `${query}: the message shows`);
        assert.match(shown.text, new RegExp(`its ${option} needs a whole number`), query);
        assert.ok(shown.text.includes(`'${value}'`), `${query}: ${shown.text}`);
        assert.equal(await tab.evaluate(() => window.snackSprintFrames ?? "none"), "none", `${query}: nothing plays`);
        await closeTab(tab);
      }
    });

    test(named("no game time passes while the tab is hidden, and none jumps on return"), async () => {
      // The page's own clock, not fixed frames (a trace alone, as a seed, plays 1/60 s frames;
      // a recorded one keeps the clock's): the trace's frame records hold game time.
      const tab = await openTab("/?trace=1&record=1");
      await waitForFrames(tab, 20);
      const frameTimes = () => window.snackSprintTrace.filter((line) => line.startsWith('{"t":"frame"')).map((line) => JSON.parse(line).time);
      // What the page had played when it was hidden and when it was shown again, as it heard it.
      await tab.evaluate(() => {
        const gameTime = () => JSON.parse(window.snackSprintTrace.findLast((line) => line.startsWith('{"t":"frame"'))).time;
        window.snackTestAway = [];
        document.addEventListener("visibilitychange", () => window.snackTestAway.push({ state: document.visibilityState, time: gameTime(), wall: performance.now() }));
      });
      await tab.hide();
      await sleep(1500);
      await tab.show();
      await waitForFrames(tab, (await tab.evaluate(() => window.snackSprintFrames)) + 10);
      const away = await tab.evaluate(() => window.snackTestAway);
      assert.deepEqual(away.map((event) => event.state), ["hidden", "visible"], "the tab was hidden, then shown");
      assert.ok(away[1].wall - away[0].wall > 1000, "for over a second");
      assert.equal(away[1].time, away[0].time, "no game time while hidden");
      const times = await tab.evaluate(frameTimes);
      const steps = times.filter((time) => time >= away[1].time).map((time, i, all) => (i ? time - all[i - 1] : 0));
      // A catch-up would be the time away (1.5 s) or the clock's cap of a third of a second; a
      // busy machine's slow frames stay well under a quarter.
      assert.ok(Math.max(...steps) < 0.25, `no catching up on return (steps ${steps.map((step) => step.toFixed(3))})`);
      await closeTab(tab);
    });

    test(named("turned on its side the page asks for the phone upright and waits; upright, it plays on"), async () => {
      const tab = await openTab("/?seed=3");
      await waitForFrames(tab, 20);
      const gameTime = () => tab.evaluate(() => window.snackSprintFrames);
      const prompt = () =>
        tab.evaluate(() => {
          const box = document.getElementById("turn");
          const text = box.textContent.replace(/\s+/g, " ").trim();
          const style = getComputedStyle(box);
          const rect = box.getBoundingClientRect();
          return {
            view: [window.innerWidth, window.innerHeight],
            visible: style.display !== "none" && rect.width > 0,
            covers: rect.left <= 0 && rect.top <= 0 && rect.right >= window.innerWidth && rect.bottom >= window.innerHeight,
            text,
            fontSize: parseFloat(getComputedStyle(box.children[1]).fontSize),
            sideways: window.snackSprint.sideways(),
          };
        });
      assert.equal((await prompt()).visible, false, "upright: no prompt");

      await tab.resize(844, 390);
      const turned = await waitFor(tab, () => window.snackSprint.sideways() && window.innerWidth > window.innerHeight, null, "the page on its side");
      assert.ok(turned);
      const shown = await prompt();
      assert.ok(shown.view[0] > shown.view[1], `a landscape view (${shown.view})`);
      assert.ok(shown.visible && shown.covers, "the prompt covers the whole view");
      assert.match(shown.text, /turn your phone upright/i);
      assert.ok(shown.fontSize >= 20, `the prompt reads at a glance (${shown.fontSize} px)`);
      // The game stands still while it asks: no frame is played.
      await sleep(300);
      const waiting = await gameTime();
      await sleep(600);
      assert.equal(await gameTime(), waiting, "no game frames while on its side");

      await tab.resize(390, 844);
      await waitFor(tab, () => !window.snackSprint.sideways(), null, "the page upright again");
      assert.equal((await prompt()).visible, false, "upright again: the prompt is gone");
      await waitForFrames(tab, waiting + 20);
      const size = await tab.evaluate(() => [document.getElementById("canvas").clientWidth, window.innerWidth]);
      assert.equal(size[0], size[1], "the canvas fills the upright view's width");
      assertNoErrors(tab);
      await closeTab(tab);
    });

    test(named("a player's race recorded with ?record=1 replays natively to the same trace"), { skip: noNative }, async () => {
      // No seed and the page's own clock: the recording keeps the seed and the frame times.
      const tab = await openTab("/?record=1&trace=1");
      await waitForFrames(tab, 20);
      const from = await dragStart(tab);
      await tab.touch("start", from.x, from.y, 1);
      for (let step = 1; step <= 15; ++step) {
        await tab.touch("move", from.x + (step % 8) * 15 - 50, from.y, 1);
        await sleep(40);
      }
      await tab.touch("end", from.x, from.y, 1);
      for (let i = 0; i < 10; ++i) await sleep(40);
      const { script, traced } = await tab.evaluate(() => ({ script: window.snackSprintReplay(), traced: window.snackSprintTrace.slice() }));
      assertNoErrors(tab);
      await closeTab(tab);
      const recording = JSON.parse(script);
      assert.ok(Number.isInteger(recording.seed), "the recording keeps the clock's seed");
      assert.equal(recording.person, true);
      assert.ok(recording.events.some((e) => e.type === "move"), "the drag is in the recording");
      const lastFrame = JSON.parse(traced.findLast((line) => line.startsWith('{"t":"frame"'))).f;
      assert.equal(recording.frameTimes.length, lastFrame, "one frame time for every frame played");

      const dataDir = mkdtempSync(resolve(tmpdir(), `snacksprint-${engine.name}-replay-`));
      try {
        writeFileSync(resolve(dataDir, "replay.json"), script);
        execFileSync(nativeApp, ["--headless", "--quiet", "--input", resolve(dataDir, "replay.json"), "--levels", "99",
          "--data-dir", dataDir, "--trace", resolve(dataDir, "trace.jsonl"), "assets/scenes/level.json"], { cwd: root });
        const native = readFileSync(resolve(dataDir, "trace.jsonl"), "utf8").trimEnd().split("\n");
        assert.equal(firstDifference(traced, native), "");
        // The native run ends by writing the food records of pieces still in flight.
        assert.ok(native.slice(traced.length).every((line) => line.startsWith('{"t":"food"')));
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    });

    test(named("the trace of a seeded autoplay run is the native program's, byte for byte"), { skip: noNative }, async () => {
      const dataDir = mkdtempSync(resolve(tmpdir(), `snacksprint-${engine.name}-trace-`));
      try {
        execFileSync(nativeApp, ["--headless", "--autoplay", "--quiet", "--seed", "4", "--levels", "2",
          "--data-dir", dataDir, "--trace", resolve(dataDir, "trace.jsonl"), "assets/scenes/level.json"], { cwd: root });
        const native = readFileSync(resolve(dataDir, "trace.jsonl"), "utf8");
        const tab = await openTab("/?seed=4&autoplay=1&levels=2&trace=1&speed=20");
        await waitForOver(tab, 120000);
        const traced = await tab.evaluate(() => window.snackSprintTrace);
        await closeTab(tab);
        assert.equal(firstDifference(native.trimEnd().split("\n"), traced), "");
        assert.ok(traced.some((line) => line.includes('"t":"screen"')), "the trace reaches an end screen");
        assert.ok(Buffer.from(traced.join("\n") + "\n").equals(readFileSync(resolve(dataDir, "trace.jsonl"))), "byte for byte");
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    });
  });
}

// The touches WebKit's page cannot be given by its driver, made in the page as a phone's browser
// would send them: touchstart, touchmove and touchend on the canvas, with the fingers down in
// `touches` and the one that changed in `changedTouches`.
export function scriptedTouch({ type, x, y, id }) {
  const canvas = document.getElementById("canvas");
  const down = (window.snackTestFingers ||= new Map());
  const point = { identifier: id, target: canvas, clientX: x, clientY: y, pageX: x + window.scrollX, pageY: y + window.scrollY, screenX: x, screenY: y };
  if (type === "end") down.delete(id);
  else down.set(id, point);
  const event = new Event(`touch${type}`, { bubbles: true, cancelable: true });
  const fingers = [...down.values()];
  Object.defineProperties(event, {
    touches: { value: fingers },
    targetTouches: { value: fingers },
    changedTouches: { value: [point] },
  });
  canvas.dispatchEvent(event);
}
