/*
 * Stores text under one key of the browser's local storage, in Emscripten builds only. Small
 * script functions do the access and turn exceptions into a null or zero result, which the class
 * passes on as nullopt, false or an empty string.
 */
#ifdef __EMSCRIPTEN__

#include "platform/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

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

// Setting an item throws when storage is blocked or its quota is full; both come back as 0.
EM_JS(int, WriteLocalItem, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

WebStorage::WebStorage(std::string key) : _key(std::move(key)) {}

std::optional<std::string> WebStorage::Read() const {
    // The script allocates this copy with the module's malloc, terminating zero included, so it
    // must be freed here once the string has its own copy.
    char* text = ReadLocalItem(_key.c_str());
    if (text == nullptr) return std::nullopt;
    std::string copy(text);
    std::free(text);
    return copy;
}

bool WebStorage::Write(const std::string& text) {
    return WriteLocalItem(_key.c_str(), text.c_str()) != 0;
}

std::string WebStorage::SetAside(const std::string& text) {
    // There is a single aside item, so a later bad text replaces an earlier one.
    const std::string asideKey = _key + ".corrupt";
    return WriteLocalItem(asideKey.c_str(), text.c_str()) != 0 ? "local storage item " + asideKey
                                                               : std::string();
}

std::string WebStorage::Name() const {
    return "local storage item " + _key;
}

}  // namespace platform

#endif
