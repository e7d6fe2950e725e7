#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

// Shared between an engine object and every handle to it; outlives the object.
struct Life {
    bool alive = true;
};

// Base of scene objects and components: what a weak handle can point at.
class Object {
public:
    Object() : _life(std::make_shared<Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { _life->alive = false; }

    const std::shared_ptr<Life>& LifeToken() const { return _life; }
    bool IsAlive() const { return _life->alive; }

private:
    std::shared_ptr<Life> _life;
};

// Weak handle. Once its object has been destroyed it tests absent and equals an empty handle.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _ptr(p), _life(p ? p->LifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : _ptr(o.Get()), _life(o.Get() ? o.Get()->LifeToken() : nullptr) {}

    T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<Life> _life;
};

}  // namespace platform
