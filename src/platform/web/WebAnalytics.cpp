#ifdef __EMSCRIPTEN__

#include "platform/web/WebAnalytics.h"

#include <emscripten.h>

namespace platform {

namespace {

// The queue lives in local storage, one line each; q.n lines at its head are on their way. A
// batch leaves every 5 s, at once at a level's end, and after a failure only when its wait
// (1, 2, 4 ... 60 s) is over. The beacon takes what is not on its way already.
// clang-format off
EM_JS(void, StartDelivery, (const char* url, const char* key, int most), {
    const K = UTF8ToString(key), U = UTF8ToString(url), ls = window.localStorage;
    let q = [];
    try { q = (ls.getItem(K) || "").split("\n").filter((l) => l); } catch (e) {}
    const a = Module.snackAnalytics = { q: q, n: 0, fails: 0, next: 0, dropped: 0 };
    a.save = () => { try { ls.setItem(K, a.q.join("\n")); } catch (e) {} };
    a.push = (line) => {
        if (a.q.length >= most) { a.q.shift(); a.dropped++; if (a.n) a.n--; }
        a.q.push(line);
        a.save();
    };
    if (!U) return;
    const body = (from, to) => a.q.slice(from, to).join("\n") + "\n";
    a.send = () => {
        if (a.n || !a.q.length || Date.now() < a.next) return;
        const n = a.n = Math.min(a.q.length, 100);
        fetch(U, { method: "POST", body: body(0, n), keepalive: true,
                   headers: { "Content-Type": "text/plain" } })
            .then((r) => { if (!r.ok) throw r.status; a.q.splice(0, a.n); a.fails = 0; a.save(); })
            .catch(() => { a.next = Date.now() + Math.min(60, 1 << a.fails++) * 1000; })
            .finally(() => { a.n = 0; });
    };
    const beacon = () => {
        if (a.q.length > a.n && navigator.sendBeacon(U, new Blob([body(a.n)], { type: "text/plain" }))) {
            a.q.length = a.n;
            a.save();
        }
    };
    setInterval(a.send, 5000);
    a.send();
    document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && beacon());
    window.addEventListener("pagehide", beacon);
});

// A throwing hook of the embedding page must not stop the game.
EM_JS(void, SendLine, (const char* json, int levelOver), {
    const line = UTF8ToString(json), a = Module.snackAnalytics || {};
    console.log(line);
    if (typeof window.snackSprintAnalytics === "function") {
        try {
            window.snackSprintAnalytics(JSON.parse(line));
        } catch (e) {
            console.error(e);
        }
    }
    if (a.send) {
        a.push(line);
        if (levelOver) a.send();
    }
});

EM_JS(void, ForgetQueue, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// clang-format on

}  // namespace

WebAnalytics::WebAnalytics(const std::string& url) : _url(url) {}

// Started with the first event, so that a page whose player has turned analytics off never
// sends what an earlier visit left queued.
void WebAnalytics::Take(const std::string& line, bool levelOver) {
    if (!_started) StartDelivery(_url.c_str(), QueueKey, MaxQueued);
    _started = true;
    SendLine(line.c_str(), levelOver);
}

void WebAnalytics::Forget() {
    ForgetQueue(QueueKey);
}

}  // namespace platform

#endif
