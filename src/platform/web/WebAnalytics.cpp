#ifdef __EMSCRIPTEN__

#include "platform/web/WebAnalytics.h"

#include <emscripten.h>

namespace platform {

namespace {

// The queue lives in local storage, one line each. A batch leaves every 5 s, at once at a
// level's end, and after a failure only when its wait (1, 2, 4 ... 60 s) is over; a line leaves
// the queue once the collector has answered 2xx for it. The beacon, whose answer no one reads,
// takes every line not yet beaconed by this page; those stay queued for the next visit, so that
// a beacon to a collector that is down loses nothing (the collector drops repeats by event_id).
// clang-format off
EM_JS(void, StartDelivery, (const char* url, const char* key, int most), {
    const K = UTF8ToString(key), U = UTF8ToString(url), ls = window.localStorage;
    let q = [];
    try { q = (ls.getItem(K) || "").split("\n").filter((l) => l); } catch (e) {}
    const a = Module.snackAnalytics = { q: q, h: new Set(), n: 0, fails: 0, next: 0, dropped: 0 };
    a.save = () => { try { ls.setItem(K, a.q.join("\n")); } catch (e) {} };
    a.push = (line) => {
        if (a.q.length >= most) { a.h.delete(a.q.shift()); a.dropped++; }
        a.q.push(line);
        a.save();
    };
    if (!U) return;
    const body = (lines) => lines.join("\n") + "\n";
    a.send = () => {
        const lines = a.n || Date.now() < a.next ? [] : a.q.filter((l) => !a.h.has(l)).slice(0, 100);
        if (!lines.length) return;
        a.n = 1;
        fetch(U, { method: "POST", body: body(lines), keepalive: true,
                   headers: { "Content-Type": "text/plain" } })
            .then((r) => {
                if (!r.ok) throw r.status;
                a.q = a.q.filter((l) => !lines.includes(l));
                a.fails = 0;
                a.save();
            })
            .catch(() => { a.next = Date.now() + Math.min(60, 1 << a.fails++) * 1000; })
            .finally(() => { a.n = 0; });
    };
    const beacon = () => {
        const lines = a.q.filter((l) => !a.h.has(l));
        if (lines.length && navigator.sendBeacon(U, new Blob([body(lines)], { type: "text/plain" })))
            lines.forEach((l) => a.h.add(l));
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
