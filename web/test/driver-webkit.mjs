// WebKitGTK's MiniBrowser (the engine of every browser on iOS) through Debian's WebKitWebDriver,
// spoken to over the W3C WebDriver protocol with fetch, on an X display of its own (Xvfb). One
// session, one MiniBrowser, for all the checks (the driver keeps one session at a time, and a
// MiniBrowser started again and again under load now and then never answers): each tab starts
// from an empty storage of the page's origin instead.
//
// WebKit's driver turns touch actions into mouse events, and its page has no touch points: the
// touches are made by a script in the page (scriptedTouch) instead.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { scriptedTouch } from "./page-checks.mjs";
import { startXvfb } from "./xvfb.mjs";

const miniBrowser = process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
// GTK keeps the window at least this wide; the page still gets a portrait view.
const windowSize = { width: 360, height: 640 };

const freePort = () =>
  new Promise((done, fail) => {
    const probe = createServer().once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });

export function webkitEngine() {
  let xvfb;
  let driver;
  let base;
  let session;
  let said = "";

  async function call(method, path, body) {
    const response = await fetch(`${base}${path}`, {
      method,
      // A call the driver never answers fails the check within a minute, saying which it was.
      signal: AbortSignal.timeout(60000),
      headers: { "content-type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebKitWebDriver: ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  return {
    name: "webkit",
    touch: "touch events made by a script in the page",
    async start() {
      xvfb = await startXvfb();
      const port = await freePort();
      driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: { ...process.env, DISPLAY: xvfb.display }, stdio: ["ignore", "pipe", "pipe"] });
      driver.stdout.on("data", (chunk) => (said += chunk));
      driver.stderr.on("data", (chunk) => (said += chunk));
      const failed = new Promise((_, fail) => {
        driver.on("error", (e) => fail(new Error(`WebKitWebDriver does not start (scripts/setup web installs it): ${e.message}`)));
        driver.on("exit", (code) => fail(new Error(`WebKitWebDriver ended (exit ${code}): ${said}`)));
      });
      failed.catch(() => {});
      base = `http://127.0.0.1:${port}`;
      for (let tries = 0; ; ++tries) {
        const ready = await Promise.race([failed, call("GET", "/status").then((status) => status.ready, () => false)]);
        if (ready) break;
        if (tries > 100) throw new Error(`WebKitWebDriver does not answer on ${base}: ${said}`);
        await new Promise((done) => setTimeout(done, 100));
      }
      const created = await call("POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] } } },
      });
      session = `/session/${created.sessionId}`;
    },
    async stop() {
      if (session) await call("DELETE", session).catch(() => {});
      if (driver && driver.exitCode === null) {
        driver.removeAllListeners("exit");
        await new Promise((done) => {
          driver.on("exit", done);
          driver.kill("SIGTERM");
        });
      }
      await xvfb?.stop();
    },
    async open(url) {
      const at = session;
      await call("POST", `${at}/window/rect`, windowSize);
      await call("POST", `${at}/url`, { url: new URL("/blank", url).href });
      await call("POST", `${at}/execute/sync`, { script: "window.localStorage.clear();", args: [] });
      await call("POST", `${at}/url`, { url });
      // The protocol's JSON has no undefined and no NaN: both come back as null.
      // Under load the driver now and then fails to read back a result it was given: such a
      // call is made again, three times at most.
      const evaluate = async (fn, arg) => {
        for (let tries = 1; ; ++tries) {
          try {
            return await call("POST", `${at}/execute/sync`, { script: `return (${fn}).apply(null, arguments);`, args: [arg ?? null] });
          } catch (e) {
            if (tries === 3 || !e.message.includes("Could not parse script result")) throw e;
          }
        }
      };
      const pointer = (actions) => call("POST", `${at}/actions`, { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
      return {
        errors: null,
        evaluate,
        goto: (to) => call("POST", `${at}/url`, { url: to }),
        reload: () => call("POST", `${at}/refresh`, {}),
        mouse(type, x, y) {
          const move = { type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y), duration: 0 };
          return pointer(type === "move" ? [move] : [move, { type: type === "down" ? "pointerDown" : "pointerUp", button: 0 }]);
        },
        touch: (type, x, y, id) => evaluate(scriptedTouch, { type, x, y, id }),
        hide: () => call("POST", `${at}/window/minimize`, {}),
        show: () => call("POST", `${at}/window/rect`, windowSize),
        // The window's size: the page's view is a little lower, for the window's frame.
        resize: (width, height) => call("POST", `${at}/window/rect`, { width, height }),
        close: () => call("POST", `${at}/url`, { url: "about:blank" }),
      };
    },
  };
}
