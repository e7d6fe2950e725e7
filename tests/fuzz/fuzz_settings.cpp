// Feeds arbitrary text to the settings store as its stored text. Unreadable text must be kept
// aside whole; readable text, once a level number is set, must be written so that a fresh store
// reads back exactly the same values (the same text written again). Anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

namespace {

// Local storage as a string, shared with the test below through a pointer.
class MemoryStorage : public platform::SettingsStorage {
public:
    MemoryStorage(std::optional<std::string>& text, std::string& aside)
        : _text(text), _aside(aside) {}
    std::optional<std::string> Read() const override { return _text; }
    bool Write(const std::string& text) override {
        _text = text;
        return true;
    }
    std::string SetAside(const std::string& text) override {
        _aside = text;
        return "memory.corrupt";
    }
    std::string Name() const override { return "memory"; }

private:
    std::optional<std::string>& _text;
    std::string& _aside;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetLogSink({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> text = input;
    std::string aside;
    platform::Settings first(std::make_unique<MemoryStorage>(text, aside));
    if (!first.SetAsidePath().empty()) {
        if (aside != input) std::abort();  // the unreadable text was not kept whole
        return 0;
    }
    int level = 0;
    std::memcpy(&level, data, size < sizeof level ? size : sizeof level);
    first.SetInt("LevelNum", level);
    if (!first.Flush()) std::abort();
    const std::string written = *text;

    platform::Settings second(std::make_unique<MemoryStorage>(text, aside));
    if (!second.SetAsidePath().empty()) std::abort();  // what it wrote, it cannot read
    if (!second.HasKey("LevelNum") || second.GetInt("LevelNum", 0) != level) std::abort();
    if (!second.Flush() || *text != written) std::abort();  // it read back something else
    return 0;
}
