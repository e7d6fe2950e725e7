#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/SettingsStorage.h"

namespace platform {

// Persistent integer key-value store, kept as one JSON file in the data folder (or as the same
// text in another storage).
// Writes are atomic (temporary file, then rename). A file that cannot be read is set
// aside under a new name, reported once through the log, and the store starts empty.
class Settings {
public:
    explicit Settings(std::string path);  // an empty path keeps the store in memory only
    explicit Settings(std::unique_ptr<SettingsStorage> storage);  // kept there instead of a file

    int GetInt(const std::string& key, int defaultValue) const;
    bool HasKey(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    bool Flush();  // writes the file; false (and a log line) when it cannot be written
    const std::string& Path() const { return _path; }
    const std::string& SetAsidePath() const { return _setAsidePath; }  // empty unless corrupt

    // The folder for the player's data: $SNACKSPRINT_DATA_DIR, else $XDG_DATA_HOME/snacksprint,
    // else ~/.local/share/snacksprint. The folder is created when missing.
    static std::string DefaultDataDir();
    static void EnsureDir(const std::string& dir);

private:
    void Load();
    void LoadStored();
    void SetAside(const std::string& problem);  // moves the unreadable file out of the way
    bool WriteTemporary(const std::string& tmpPath) const;

    std::string _path;
    std::string _setAsidePath;
    std::unique_ptr<SettingsStorage> _storage;
    std::map<std::string, int> _values;
};

}  // namespace platform
