// Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, in a profile of its own and on
// an X display of its own (Xvfb): headless Firefox has no WebGL2 without a GPU. Each tab is a
// private browser context, its window a phone's 360 x 640 at a pixel ratio of 2; touches are the
// protocol's touch actions, with the page's touch events turned on.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { resolve } from "node:path";
import puppeteer from "puppeteer-core";
import { startXvfb } from "./xvfb.mjs";

export const firefoxPath = process.env.FIREFOX || "/usr/bin/firefox-esr";

// Firefox as these tests run it: nothing fetched from outside, touch events on.
export async function launchFirefox({ headless, display }) {
  const profile = mkdtempSync(resolve(tmpdir(), "snacksprint-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: firefoxPath,
    headless,
    userDataDir: profile,
    env: display ? { ...process.env, DISPLAY: display } : process.env,
    extraPrefsFirefox: { "dom.w3c_touch_events.enabled": 1 },
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function firefoxEngine() {
  let xvfb;
  let firefox;
  return {
    name: "firefox",
    touch: "WebDriver BiDi touch actions",
    async start() {
      xvfb = await startXvfb();
      firefox = await launchFirefox({ headless: false, display: xvfb.display });
    },
    async stop() {
      await firefox?.close();
      await xvfb?.stop();
    },
    async open(url) {
      const context = await firefox.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2 });
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      await page.goto(url);
      let other;
      return {
        errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        goto: (to) => page.goto(to),
        reload: () => page.reload(),
        async mouse(type, x, y) {
          await page.mouse.move(x, y);
          if (type !== "move") await page.mouse[type]();
        },
        touch(type, x, y) {
          return type === "start" ? page.touchscreen.touchStart(x, y) : type === "move" ? page.touchscreen.touchMove(x, y) : page.touchscreen.touchEnd();
        },
        async hide() {
          other = await context.newPage();
          await other.bringToFront();
        },
        async show() {
          await page.bringToFront();
          await other?.close();
        },
        resize: (width, height) => page.setViewport({ width, height, deviceScaleFactor: 2 }),
        close: () => context.close(),
      };
    },
  };
}
