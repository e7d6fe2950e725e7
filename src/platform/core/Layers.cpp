/*
 * Numbers physics layers by their place in one shared list of names. Mask goes through IndexOf, so
 * building a mask also registers new names. Entries are never removed or moved, so a number stays
 * good once given.
 */
#include "platform/core/Layers.h"

#include <vector>

namespace platform {

namespace {
std::vector<std::string>& Names() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

int Layers::Find(const std::string& name) {
    const std::vector<std::string>& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

int Layers::IndexOf(const std::string& name) {
    const int known = Find(name);
    if (known >= 0) return known;
    std::vector<std::string>& names = Names();
    if (names.size() >= MaxLayers) return -1;
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
}

const std::string& Layers::NameOf(int index) {
    static const std::string unknown;
    const std::vector<std::string>& names = Names();
    if (index < 0 || index >= static_cast<int>(names.size())) return unknown;
    return names[index];
}

uint32_t Layers::Mask(std::initializer_list<const char*> names) {
    uint32_t mask = 0;
    // A name that finds the list full gives -1, which Bit turns into 0 and so adds nothing.
    // "Default" and a new second name give 1 | 2 = 3.
    for (const char* name : names) mask |= Bit(IndexOf(name));
    return mask;
}

}  // namespace platform
