#ifdef __EMSCRIPTEN__

#include "platform/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

namespace platform {

namespace {

// Local storage throws when the page's storage is blocked; that reads as nothing stored.
// clang-format off
EM_JS(char*, ReadLocalItem, (const char* key), {
    let text = null;
    try {
        text = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
    }
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

// The number of the newest set-aside copy of a key: "<prefix>" is 0, "<prefix>.N" is N; -1
// when there is none.
EM_JS(int, NewestAsideNumber, (const char* prefix), {
    const base = UTF8ToString(prefix);
    let newest = -1;
    try {
        for (let i = 0; i < window.localStorage.length; ++i) {
            const name = window.localStorage.key(i);
            if (name === base) newest = Math.max(newest, 0);
            else if (name.startsWith(base + ".") && /^[0-9]{1,9}$/.test(name.slice(base.length + 1)))
                newest = Math.max(newest, Number(name.slice(base.length + 1)));
        }
    } catch (e) {
    }
    return newest;
});

// Removes the set-aside copies numbered below `lowest`.
EM_JS(void, RemoveAsidesBelow, (const char* prefix, int lowest), {
    const base = UTF8ToString(prefix);
    try {
        const names = [];
        for (let i = 0; i < window.localStorage.length; ++i) names.push(window.localStorage.key(i));
        for (const name of names) {
            let n = -1;
            if (name === base) n = 0;
            else if (name.startsWith(base + ".") && /^[0-9]{1,9}$/.test(name.slice(base.length + 1)))
                n = Number(name.slice(base.length + 1));
            if (n >= 0 && n < lowest) window.localStorage.removeItem(name);
        }
    } catch (e) {
    }
});

// 1 when written, -1 when the storage is full, 0 when the page may keep nothing (or the storage
// refuses for another reason).
EM_JS(int, WriteLocalItem, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return e && (e.name === "QuotaExceededError" || e.code === 22) ? -1 : 0;
    }
});

// Moves an item to another key, as it is, character for character: 1 when moved, 0 when it
// stays where it was, -1 when there is no such item. Without room for a second copy, the first
// one's room is given to the copy, and the item is put back if even that is not enough; all in
// one task of the page, so no other page's write comes in between.
EM_JS(int, MoveLocalItem, (const char* from, const char* to), {
    const storage = window.localStorage;
    const fromKey = UTF8ToString(from);
    const toKey = UTF8ToString(to);
    try {
        const text = storage.getItem(fromKey);
        if (text === null) return -1;
        try {
            storage.setItem(toKey, text);
        } catch (e) {
            storage.removeItem(fromKey);
            try {
                storage.setItem(toKey, text);
            } catch (e) {
                storage.setItem(fromKey, text);
                return 0;
            }
        }
        storage.removeItem(fromKey);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

WebStorage::WebStorage(std::string key, ProblemHandler onProblem)
    : _key(std::move(key)), _onProblem(onProblem) {}

std::optional<std::string> WebStorage::Read() const {
    char* text = ReadLocalItem(_key.c_str());
    if (text == nullptr) return std::nullopt;
    std::string copy(text);
    std::free(text);
    return copy;
}

bool WebStorage::Write(const std::string& text) {
    // The player's unreadable progress is never written over: first it goes aside, if there is
    // room for that by now.
    if (_unreadableKept) {
        const std::string asideName = MoveAside();
        if (_unreadableKept) {
            Report(Problem::UnreadableKept);
            return false;
        }
        if (!asideName.empty())
            Log("WebStorage: " + Name() + " could not be read; now kept as " + asideName);
    }
    const int written = WriteLocalItem(_key.c_str(), text.c_str());
    Report(written > 0 ? Problem::None : written < 0 ? Problem::Full : Problem::Blocked);
    return written > 0;
}

std::string WebStorage::SetAside(const std::string&) {
    const std::string asideName = MoveAside();
    if (_unreadableKept) Report(Problem::UnreadableKept);
    return asideName;
}

std::string WebStorage::MoveAside() {
    // Numbered like the set-aside files: above every earlier copy, the oldest beyond the last
    // few removed.
    const std::string prefix = _key + ".corrupt";
    const int next = NewestAsideNumber(prefix.c_str()) + 1;
    const std::string asideKey = next == 0 ? prefix : prefix + "." + std::to_string(next);
    const int moved = MoveLocalItem(_key.c_str(), asideKey.c_str());
    _unreadableKept = moved == 0;
    if (moved <= 0) return std::string();
    RemoveAsidesBelow(prefix.c_str(), next - (Settings::MaxSetAside - 1));
    return "local storage item " + asideKey;
}

void WebStorage::Report(Problem problem) {
    if (problem == _problem) return;
    _problem = problem;
    if (_onProblem) _onProblem(problem);
}

std::string WebStorage::Name() const {
    return "local storage item " + _key;
}

}  // namespace platform

#endif
