// The page's checks in Chromium, headless (the engine of Chrome and Android's browsers).
import { pageChecks } from "./page-checks.mjs";
import { chromiumEngine } from "./driver-chromium.mjs";

pageChecks(chromiumEngine());
