#pragma once

#include <optional>
#include <string>

namespace platform {

// Where the settings' text lives between runs when it is not a file of the data folder (the
// browser's local storage). Writes replace the whole text at once.
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    virtual std::optional<std::string> Read() const = 0;  // none when nothing is stored yet
    virtual bool Write(const std::string& text) = 0;
    // Keeps unreadable text under another name and returns that name; empty when it cannot.
    virtual std::string SetAside(const std::string& text) = 0;
    virtual std::string Name() const = 0;  // where the text is, for log lines
};

}  // namespace platform
