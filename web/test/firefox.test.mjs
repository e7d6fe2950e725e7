// The page's checks in Firefox ESR (Gecko) under Xvfb, and in headless Firefox, which has no
// WebGL2 without a GPU, the message that tells the player so.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { pageChecks, root, shownMessage, waitFor } from "./page-checks.mjs";
import { firefoxEngine, launchFirefox } from "./driver-firefox.mjs";
import { servePage } from "./page-server.mjs";
import { resolve } from "node:path";

pageChecks(firefoxEngine());

describe("[firefox] headless", () => {
  test("[firefox] headless, with no WebGL2, the page says so in words a player understands", async () => {
    const server = await servePage(process.env.SNACK_WEB_PAGE || resolve(root, "build/web/snacksprint.html"));
    const firefox = await launchFirefox({ headless: true });
    try {
      const page = await firefox.browser.newPage();
      assert.equal(await page.evaluate(() => document.createElement("canvas").getContext("webgl2")), null, "headless Firefox has no WebGL2 here");
      await page.goto(`${server.origin}/?seed=3`);
      const tab = { evaluate: (fn, arg) => page.evaluate(fn, arg) };
      await waitFor(tab, () => getComputedStyle(document.getElementById("message")).display !== "none", null, "the message");
      const shown = await shownMessage(tab);
      assert.ok(shown.visible, "the message shows");
      assert.match(shown.text, /browser cannot show the game's 3D graphics/);
      assert.match(shown.text, /Try another browser/);
    } finally {
      await firefox.close();
      await server.close();
    }
  });
});
