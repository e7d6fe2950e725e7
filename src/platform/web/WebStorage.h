#pragma once

#include <string>

#include "platform/storage/SettingsStorage.h"

namespace platform {

// The settings' text as one item of the browser's local storage, which is written at once and
// survives reloads. Only the browser build has it.
class WebStorage : public SettingsStorage {
public:
    static constexpr const char* DefaultKey = "snacksprint.settings";

    explicit WebStorage(std::string key = DefaultKey);
    std::optional<std::string> Read() const override;
    bool Write(const std::string& text) override;
    // Under the key + ".corrupt", ".corrupt.1", ...; the last Settings::MaxSetAside are kept.
    std::string SetAside(const std::string& text) override;
    std::string Name() const override;

private:
    std::string _key;
};

}  // namespace platform
