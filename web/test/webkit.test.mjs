// The page's checks in WebKitGTK's MiniBrowser under Xvfb (WebKit, the engine on iOS).
import { pageChecks } from "./page-checks.mjs";
import { webkitEngine } from "./driver-webkit.mjs";

pageChecks(webkitEngine());
