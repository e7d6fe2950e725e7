/*
 * Loads a set of named integers at construction, from a file or from a SettingsStorage, and writes
 * the whole set back on Flush. Two maps carry the state: SetInt changes _values, while _stored
 * follows after a successful load or write, so they differ by what has not been saved. Both
 * loaders pass the text through ReadValues, which refuses it as a whole if one entry is bad.
 * Refused text is set aside and the maps stay empty, so the next Flush starts afresh.
 */
#include "platform/storage/Settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/os/OutputFile.h"
#include "platform/os/Paths.h"
#include "platform/text/JsonText.h"
#include "platform/text/TextFile.h"

namespace platform {

namespace {

using Json = nlohmann::json;

std::string Reason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : "";
}

// A variable set to an empty string counts as unset, so DefaultDataDir goes on to its next choice.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Empty when every value is an integer that fits an int, otherwise what is wrong with the file.
std::string ReadValues(const std::string& text, std::map<std::string, int>& values) {
    // On a problem, values may already hold the entries read before the bad one, so the map is of
    // use only when the result is empty.
    Json doc;
    std::string problem;
    if (!ParseJsonText(text, doc, problem)) return "is not valid JSON (" + problem + ")";
    if (!doc.is_object()) return "is not a JSON object";
    for (const auto& [key, value] : doc.items()) {
        // The library keeps a parsed non-negative integer as unsigned and a negative one as
        // signed, and is_number_integer is true of both, hence the exclusion in the second half.
        // 2147483647 passes, 2147483648 does not, and 3.0 is refused because it is held as a
        // float.
        const bool fits =
            (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t{INT_MAX}) ||
            (value.is_number_integer() && !value.is_number_unsigned() &&
             value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX);
        if (fits) {
            values[key] = value.get<int>();
            continue;
        }
        // Arrays and objects are named, not printed: they may nest deeply.
        const std::string shown = value.is_array() ? "an array"
                                  : value.is_object()
                                      ? "an object"
                                      : value.dump(-1, ' ', false, Json::error_handler_t::replace);
        return "holds " + shown + " for \"" + key + "\", which is not an integer";
    }
    return "";
}

// The number of a set-aside copy: ".corrupt" is 0, ".corrupt.N" is N; -1 for other names.
long SetAsideNumber(const std::string& name, const std::string& base) {
    // For base s.json, the name s.json.corrupt.12 gives 12, while s.json.corrupt. and
    // s.json.corrupt.1x give -1, so SetAside neither counts nor removes them.
    const std::string prefix = base + ".corrupt";
    if (name.compare(0, prefix.size(), prefix) != 0) return -1;
    if (name.size() == prefix.size()) return 0;
    if (name[prefix.size()] != '.' || name.size() == prefix.size() + 1) return -1;
    long n = 0;
    for (size_t i = prefix.size() + 1; i < name.size(); ++i) {
        // The bound is tested before the multiplication: n is at most 100000000 by then, so the
        // next value is at most 1000000009, which fits a 32-bit long.
        if (name[i] < '0' || name[i] > '9' || n > 100000000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::string ValuesText(const std::map<std::string, int>& values) {
    Json doc = Json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    // With the replace handler, a key that is not valid UTF-8 does not make dump throw.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Settings::Settings(std::string path) : _path(std::move(path)) {
    if (!_path.empty()) Load();
}

Settings::Settings(std::unique_ptr<SettingsStorage> storage) : _storage(std::move(storage)) {
    if (_storage) LoadStored();
}

int Settings::StoredInt(const std::string& key, int defaultValue) const {
    const auto found = _stored.find(key);
    return found != _stored.end() ? found->second : defaultValue;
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

// A storage takes precedence over the path. When a write fails, _stored keeps its old contents, so
// StoredInt still answers with what was last saved, and _values keeps the changes for a later
// Flush.
bool Settings::Flush() {
    if (_storage) {
        if (_storage->Write(ValuesText(_values))) {
            _stored = _values;
            return true;
        }
        Log("Settings: cannot write " + _storage->Name());
        return false;
    }
    if (_path.empty()) {  // a store kept in memory only holds what it was last given
        _stored = _values;
        return true;
    }
    std::string ignored;  // a folder that cannot be made fails the write, which says so
    MakeFolders(ParentOf(_path), ignored);

    std::string problem;
    if (!OutputFile::WriteWhole(_path, ValuesText(_values) + '\n', problem,
                                OutputFile::Sync::Disk)) {
        Log("Settings: cannot write " + problem + "; the file keeps its previous contents");
        return false;
    }
    _stored = _values;
    return true;
}

std::string Settings::DefaultDataDir() {
    std::string dir;
    if (const char* own = NonEmptyEnv("SNACKSPRINT_DATA_DIR")) {
        dir = own;
    } else if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        dir = JoinPath(xdg, "snacksprint");
    } else if (const char* home = NonEmptyEnv("HOME")) {
        dir = JoinPath(home, ".local/share/snacksprint");
    } else {
        dir = "snacksprint";
    }
    EnsureDir(dir);
    return dir;
}

void Settings::EnsureDir(const std::string& dir) {
    std::string error;
    if (!MakeFolders(dir, error)) Log("Settings: cannot create the folder " + dir + ": " + error);
}

void Settings::Load() {
    OutputFile::RemoveStaleTemporaries(_path);
    struct stat status;
    // lstat describes a link itself; stat would follow it, so the S_ISLNK test below could never
    // hold and a dangling link would pass for a missing file.
    if (lstat(_path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            Log("Settings: cannot look at " + _path + ": " + std::strerror(errno) +
                "; starting with empty settings");
        }
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        // Someone's folder: not ours to move. Play on; saving will fail and say so.
        Log("Settings: " + _path +
            " is a folder, not a settings file; starting with empty settings, and progress "
            "cannot be saved until it is moved away");
        return;
    }
    // A link, a FIFO or a device is moved aside as it is, whatever it leads to: saving puts a
    // file of the store's own in its place, and never writes through it.
    if (S_ISLNK(status.st_mode)) {
        SetAside("is a symbolic link, not a settings file");
        return;
    }

    std::string text;
    std::string problem;
    if (!ReadTextFile(_path, text, problem, MaxFileBytes)) {
        // SetAside puts the path in front again, so "/data/s.json: is a FIFO, not a file" is cut
        // to "is a FIFO, not a file".
        const std::string named = _path + ": ";  // the reader names the file; so does SetAside
        SetAside(problem.compare(0, named.size(), named) == 0 ? problem.substr(named.size())
                                                              : problem);
        return;
    }
    std::map<std::string, int> values;
    problem = ReadValues(text, values);
    if (!problem.empty()) {
        SetAside(problem);
        return;
    }
    _values = std::move(values);
    _stored = _values;
}

void Settings::LoadStored() {
    const std::optional<std::string> text = _storage->Read();
    if (!text) return;
    std::map<std::string, int> values;
    const std::string problem = ReadValues(*text, values);
    if (problem.empty()) {
        _values = std::move(values);
        _stored = _values;
        return;
    }
    const std::string name = _storage->Name();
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
    // The new copy is numbered above every earlier one; the oldest beyond MaxSetAside go.
    const std::string parent = ParentOf(_path);
    const std::string folder = parent.empty() ? std::string(".") : parent;
    const std::string base = FileNameOf(_path);
    // Pairs sort by number first, so .corrupt.10 comes after .corrupt.9; sorted by name it would
    // come before, and the wrong copy would count as the oldest.
    std::vector<std::pair<long, std::string>> earlier;
    for (const std::string& name : FolderEntries(folder)) {
        const long n = SetAsideNumber(name, base);
        if (n >= 0) earlier.push_back({n, JoinPath(folder, name)});
    }
    std::sort(earlier.begin(), earlier.end());
    long next = earlier.empty() ? 0 : earlier.back().first + 1;
    // The loop below steps past names in use, because rename would silently replace a file already
    // there.
    std::string asidePath =
        next == 0 ? _path + ".corrupt" : _path + ".corrupt." + std::to_string(next);
    while (PathTaken(asidePath)) asidePath = _path + ".corrupt." + std::to_string(++next);

    if (std::rename(_path.c_str(), asidePath.c_str()) != 0) {
        // Saved at once, because building the message may change errno. After a failed move
        // _setAsidePath stays empty and no earlier copy is removed.
        const int renameError = errno;
        Log("Settings: " + _path + " " + problem + "; moving it to " + asidePath + " failed" +
            Reason(renameError) + "; starting with empty settings");
        return;
    }
    _setAsidePath = asidePath;
    Log("Settings: " + _path + " " + problem + "; moved it to " + asidePath +
        " and started with empty settings");
    // With MaxSetAside at 5, keep is 4: of six earlier copies the first two go, and the four left
    // plus the new one make five. Adding keep to i, not subtracting it from the size, avoids an
    // unsigned wrap when there are fewer than four.
    const size_t keep = MaxSetAside - 1;  // and the one just made
    for (size_t i = 0; i + keep < earlier.size(); ++i) RemovePath(earlier[i].second);
}

}  // namespace platform
