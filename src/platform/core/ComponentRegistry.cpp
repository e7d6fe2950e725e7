/*
 * Keeps a factory for each registered component type, found by name or by run-time type. Add is
 * the one place that writes, and it fills both indexes; Create and Has look up by name, CreateLike
 * and NameOf by type. A failed lookup adds no entry.
 */
#include "platform/core/ComponentRegistry.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {

// A static inside the function is built at the first call, so a registration that runs during
// another source file's static initialization still finds a constructed map.
std::unordered_map<std::string, ComponentRegistry::Entry>& ComponentRegistry::ByName() {
    static std::unordered_map<std::string, Entry> byName;
    return byName;
}

std::unordered_map<std::type_index, ComponentRegistry::Entry>& ComponentRegistry::ByType() {
    static std::unordered_map<std::type_index, Entry> byType;
    return byType;
}

void ComponentRegistry::Add(const std::string& name, const std::type_info& type, Factory factory) {
    ByName()[name] = Entry{name, factory};
    ByType()[std::type_index(type)] = Entry{name, factory};
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    auto it = ByName().find(name);
    if (it == ByName().end()) return nullptr;
    return it->second.factory();
}

std::unique_ptr<Component> ComponentRegistry::CreateLike(const Component& prototype) {
    // typeid on a polymorphic reference gives the object's dynamic type, so the copy is of the
    // most derived class.
    auto it = ByType().find(std::type_index(typeid(prototype)));
    if (it == ByType().end())
        throw std::logic_error(std::string("component type not registered: ") +
                               typeid(prototype).name());
    return it->second.factory();
}

const std::string* ComponentRegistry::NameOf(const std::type_info& type) {
    auto it = ByType().find(std::type_index(type));
    return it == ByType().end() ? nullptr : &it->second.name;
}

bool ComponentRegistry::Has(const std::string& name) {
    return ByName().count(name) != 0;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : ByName()) names.push_back(name);
    // An unordered_map has no fixed order; sorting keeps the listing stable.
    std::sort(names.begin(), names.end());
    return names;
}

const char* ComponentTypeName(const std::type_info& type) {
    const std::string* name = ComponentRegistry::NameOf(type);
    return name ? name->c_str() : "component";
}

}  // namespace platform
