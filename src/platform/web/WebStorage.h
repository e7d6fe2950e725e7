#pragma once

#include <string>

#include "platform/storage/SettingsStorage.h"

namespace platform {

// The settings' text as one item of the browser's local storage, which is written at once and
// survives reloads. Text there that cannot be read is moved aside, as an unreadable settings
// file is; while there is no room to move it, it stays where it is and nothing is written over
// it. Only the browser build has it.
class WebStorage : public SettingsStorage {
public:
    static constexpr const char* DefaultKey = "snacksprint.settings";

    // Why the settings are not being saved; None once a write lands again.
    enum class Problem { None, Full, Blocked, UnreadableKept };
    using ProblemHandler = void (*)(Problem problem);  // told each time the problem changes

    explicit WebStorage(std::string key = DefaultKey, ProblemHandler onProblem = nullptr);
    std::optional<std::string> Read() const override;
    bool Write(const std::string& text) override;  // refused while unreadable text holds the key
    // Moves the key's text (the `text` read) to key + ".corrupt", ".corrupt.1", ...; the last
    // Settings::MaxSetAside are kept. Empty, and the text kept in place, when there is no room.
    std::string SetAside(const std::string& text) override;
    std::string Name() const override;

private:
    std::string MoveAside();  // the key's text to the next set-aside name; empty if not moved
    void Report(Problem problem);

    std::string _key;
    ProblemHandler _onProblem;
    Problem _problem = Problem::None;
    bool _unreadableKept = false;  // the key holds text that could not be read nor moved aside
};

}  // namespace platform
