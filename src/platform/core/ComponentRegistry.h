#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

// Component types by name: scene files create them by name, copies by type.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static void Register(const std::string& name) {
        Add(name, typeid(T), [] { return Component::Make<T>(); });
    }
    static void Add(const std::string& name, const std::type_info& type, Factory factory);
    static std::unique_ptr<Component> Create(const std::string& name);  // null when unknown
    static std::unique_ptr<Component> CreateLike(const Component& prototype);
    static const std::string* NameOf(const std::type_info& type);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();

private:
    struct Entry {
        std::string name;
        Factory factory;
    };
    static std::unordered_map<std::string, Entry>& ByName();
    static std::unordered_map<std::type_index, Entry>& ByType();
};

}  // namespace platform
