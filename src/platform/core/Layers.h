#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace platform {

// Physics layers by name. "Default" is layer 0; other names take the next free layer on first use.
class Layers {
public:
    static constexpr int MaxLayers = 32;
    static int IndexOf(const std::string& name);  // registers the name when new; -1 when full
    static int Find(const std::string& name);     // -1 for a name never registered
    static const std::string& NameOf(int index);
    static uint32_t Mask(std::initializer_list<const char*> names);
    static uint32_t Bit(int index) { return index < 0 ? 0u : (1u << index); }
};

}  // namespace platform
