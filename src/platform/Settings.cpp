/*
 * Keeps integers in a map and saves them as one JSON object, either in a file or through a
 * SettingsStorage. Construction loads the map; SetInt changes memory only, and nothing is saved
 * until Flush. Loading fills the map completely or not at all: content with one bad value is set
 * aside and the store starts empty. Failures are logged and reported through return values or an
 * empty _setAsidePath, so a caller can carry on without saved data.
 */
#include "platform/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Log.h"

namespace platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Reason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : "";
}

// A variable set to nothing counts as unset, so DefaultDataDir moves on to its next choice.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Looks at the link itself, not its target, so a dangling link also counts as taken and is not
// overwritten.
bool PathTaken(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Empty when every value is an integer that fits an int, otherwise what is wrong with the file.
std::string ReadValues(const std::string& text, std::map<std::string, int>& values) {
    // Parsing without exceptions yields a discarded value on bad text. The first bad entry ends
    // the loop with values partly filled, so callers pass a scratch map.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "is not valid JSON";
    if (!doc.is_object()) return "is not a JSON object";
    for (const auto& [key, value] : doc.items()) {
        // The library stores non-negative integers as unsigned, and is_number_integer() is true
        // for those as well. Each kind is compared in its own type, so a huge unsigned number
        // cannot wrap into range: 2147483648 is refused, -1 passes the second test, and 1.0 or
        // true fails both.
        const bool fits =
            (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t{INT_MAX}) ||
            (value.is_number_integer() && !value.is_number_unsigned() &&
             value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX);
        if (!fits) return "holds " + value.dump() + " for \"" + key + "\", which is not an integer";
        values[key] = value.get<int>();
    }
    return "";
}

std::string ValuesText(const std::map<std::string, int>& values) {
    Json doc = Json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    // Written compactly on one line. A key with invalid UTF-8 gets replacement characters; the
    // default handler would throw.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Settings::Settings(std::string path) : _path(std::move(path)) {
    if (!_path.empty()) Load();
}

Settings::Settings(std::unique_ptr<SettingsStorage> storage) : _storage(std::move(storage)) {
    // A null storage leaves the path empty too, so the store then lives in memory only.
    if (_storage) LoadStored();
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    const auto found = _values.find(key);
    return found != _values.end() ? found->second : defaultValue;
}

bool Settings::HasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void Settings::SetInt(const std::string& key, int value) {
    _values[key] = value;
}

bool Settings::Flush() {
    if (_storage) {
        if (_storage->Write(ValuesText(_values))) return true;
        Log("Settings: cannot write " + _storage->Name());
        return false;
    }
    if (_path.empty()) return true;  // a store kept in memory only
    const fs::path parent = fs::path(_path).parent_path();
    std::error_code error;
    // An error is not checked here, since creating the temporary file would then fail and log the
    // reason.
    if (!parent.empty()) fs::create_directories(parent, error);

    // The temporary file sits beside the real one, because a rename cannot cross file systems.
    // Until the rename succeeds the old contents stay whole.
    const std::string tmpPath = _path + ".tmp";
    if (!WriteTemporary(tmpPath)) {
        std::remove(tmpPath.c_str());
        return false;
    }
    if (std::rename(tmpPath.c_str(), _path.c_str()) != 0) {
        // Saved at once: building the message or logging could change errno.
        const int renameError = errno;
        Log("Settings: cannot write " + _path + ": replacing it with " + tmpPath + " failed" +
            Reason(renameError) + "; the file keeps its previous contents");
        std::remove(tmpPath.c_str());
        return false;
    }
    return true;
}

std::string Settings::DefaultDataDir() {
    std::string dir;
    if (const char* own = NonEmptyEnv("SNACKSPRINT_DATA_DIR")) {
        dir = own;
    } else if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        dir = (fs::path(xdg) / "snacksprint").string();
    } else if (const char* home = NonEmptyEnv("HOME")) {
        dir = (fs::path(home) / ".local" / "share" / "snacksprint").string();
    } else {
        dir = "snacksprint";
    }
    // A failure is only logged and the path is returned all the same, so a later Flush may still
    // fail.
    EnsureDir(dir);
    return dir;
}

void Settings::EnsureDir(const std::string& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) Log("Settings: cannot create the folder " + dir + ": " + error.message());
}

void Settings::Load() {
    std::error_code error;
    const fs::file_status status = fs::status(_path, error);
    if (!fs::exists(status)) {
        // A missing file is the normal first start and stays silent; other errors, such as a
        // denied folder, are logged.
        if (error && error != std::errc::no_such_file_or_directory) {
            Log("Settings: cannot look at " + _path + ": " + error.message() +
                "; starting with empty settings");
        }
        return;
    }

    std::ifstream file(_path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
        SetAside("cannot be read");
        return;
    }

    // Read into a separate map, so a file that fails halfway leaves no entries in _values.
    std::map<std::string, int> values;
    const std::string problem = ReadValues(text, values);
    if (!problem.empty()) {
        SetAside(problem);
        return;
    }
    _values = std::move(values);
}

void Settings::LoadStored() {
    const std::optional<std::string> text = _storage->Read();
    if (!text) return;
    std::map<std::string, int> values;
    const std::string problem = ReadValues(*text, values);
    if (problem.empty()) {
        _values = std::move(values);
        return;
    }
    const std::string name = _storage->Name();
    // The storage gets the bad text to keep and answers with the name it used, or with an empty
    // string when it could not keep it.
    _setAsidePath = _storage->SetAside(*text);
    if (_setAsidePath.empty()) {
        Log("Settings: " + name + " " + problem +
            "; keeping it aside failed; starting with empty settings");
        return;
    }
    Log("Settings: " + name + " " + problem + "; kept it as " + _setAsidePath +
        " and started with empty settings");
}

void Settings::SetAside(const std::string& problem) {
    std::string asidePath = _path + ".corrupt";
    // Earlier copies are kept: with .corrupt and .corrupt.1 present, this one becomes .corrupt.2.
    for (int n = 1; PathTaken(asidePath); ++n) asidePath = _path + ".corrupt." + std::to_string(n);

    // If the move fails, the file stays at _path until a Flush replaces it, and _setAsidePath
    // stays empty.
    if (std::rename(_path.c_str(), asidePath.c_str()) != 0) {
        const int renameError = errno;
        Log("Settings: " + _path + " " + problem + "; moving it to " + asidePath + " failed" +
            Reason(renameError) + "; starting with empty settings");
        return;
    }
    _setAsidePath = asidePath;
    Log("Settings: " + _path + " " + problem + "; moved it to " + asidePath +
        " and started with empty settings");
}

bool Settings::WriteTemporary(const std::string& tmpPath) const {
    // Cleared so that Reason does not report an error left by an earlier call.
    errno = 0;
    std::ofstream file(tmpPath, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        Log("Settings: cannot write " + _path + ": cannot create " + tmpPath + Reason(errno));
        return false;
    }
    file << ValuesText(_values) << '\n';
    // Buffered text may reach the disk only now, so a full disk can show up this late. The state
    // is tested after closing, and Flush renames only on true.
    file.flush();
    file.close();
    if (file.fail()) {
        Log("Settings: cannot write " + _path + ": writing " + tmpPath + " failed" + Reason(errno));
        return false;
    }
    return true;
}

}  // namespace platform
