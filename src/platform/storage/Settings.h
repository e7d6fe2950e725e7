#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/storage/SettingsStorage.h"

namespace platform {

// Persistent integer key-value store, kept as one JSON file in the data folder (or as the same
// text in another storage).
// Writes are atomic and durable: through an OutputFile, synced, renamed over the file, then the
// folder synced. A file that cannot be read (not JSON of integers, larger than MaxFileBytes, a
// FIFO, a device or a symbolic link) is set aside under a new name as it is (the last
// MaxSetAside such copies are kept), reported once through the log, and the store starts
// empty. A folder where the file should be is reported and left alone.
class Settings {
public:
    explicit Settings(std::string path);  // an empty path keeps the store in memory only
    explicit Settings(std::unique_ptr<SettingsStorage> storage);  // kept there instead of a file

    static constexpr int MaxSetAside = 5;             // set-aside copies of unreadable files kept
    static constexpr size_t MaxFileBytes = 1u << 20;  // a store of a few keys holds far less

    int GetInt(const std::string& key, int defaultValue) const;
    int StoredInt(const std::string& key, int defaultValue) const;  // as last read or written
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

    std::string _path;
    std::string _setAsidePath;
    std::unique_ptr<SettingsStorage> _storage;
    std::map<std::string, int> _values;
    std::map<std::string, int> _stored;  // what the file or storage holds, as far as we know
};

}  // namespace platform
