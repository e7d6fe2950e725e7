// Debian's Chromium, headless, through playwright-core: a phone's context for every tab (touch,
// a pixel ratio of 2), touches sent as the DevTools protocol's touch events.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    return "/usr/bin/chromium";
  }
}

export const chromiumArgs = [
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-default-apps",
  "--disable-domain-reliability",
  "--disable-sync",
  "--metrics-recording-only",
  "--no-default-browser-check",
  "--no-first-run",
  "--no-pings",
  ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
];

export function chromiumEngine() {
  let browser;
  return {
    name: "chromium",
    touch: "the DevTools protocol's touch events",
    async start() {
      browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
    },
    stop: () => browser?.close(),
    async open(url) {
      const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      await page.goto(url);
      const cdp = await context.newCDPSession(page);
      const fingers = new Map();
      return {
        errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        goto: (to) => page.goto(to),
        reload: () => page.reload(),
        async mouse(type, x, y) {
          await page.mouse.move(x, y);
          if (type !== "move") await page.mouse[type]();
        },
        touch(type, x, y, id) {
          if (type === "end") fingers.delete(id);
          else fingers.set(id, { x, y, id });
          const kind = { start: "touchStart", move: "touchMove", end: "touchEnd" }[type];
          return cdp.send("Input.dispatchTouchEvent", { type: kind, touchPoints: [...fingers.values()] });
        },
        // Headless Chromium keeps a page visible behind another tab and in a minimised window:
        // its hiding is told to the page by a script, as the browser would tell it.
        hide: () => page.evaluate(() => {
          Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
          Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
          document.dispatchEvent(new Event("visibilitychange"));
        }),
        show: () => page.evaluate(() => {
          delete document.visibilityState;
          delete document.hidden;
          document.dispatchEvent(new Event("visibilitychange"));
        }),
        resize: (width, height) => page.setViewportSize({ width, height }),
        close: () => context.close(),
      };
    },
  };
}
