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

    // Every type's factory is a function of one signature, so that all of them share one kind
    // of std::function (a lambda would give each type a kind, and its type name, of its own).
    template <class T>
    static void Register(const std::string& name) {
        Add(name, typeid(T), &Made<T>);
    }
    static void Add(const std::string& name, const std::type_info& type, Factory factory);
    static std::unique_ptr<Component> Create(const std::string& name);  // null when unknown
    static std::unique_ptr<Component> CreateLike(const Component& prototype);
    static const std::string* NameOf(const std::type_info& type);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();

private:
    template <class T>
    static std::unique_ptr<Component> Made() {
        return Component::Make<T>();
    }

    struct Entry {
        std::string name;
        Factory factory;
    };
    static std::unordered_map<std::string, Entry>& ByName();
    static std::unordered_map<std::type_index, Entry>& ByType();
};

}  // namespace platform
