#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class GameObject;
class Component;
class FieldVisitor;

// A plain record of fields inside a component (a settings record, say).
class Record {
public:
    virtual ~Record() = default;
    virtual void Fields(FieldVisitor& v) = 0;
};

// A reference field seen without its type: what it points at and how to point it elsewhere.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    virtual Object* Target() const = 0;
    virtual bool PointAt(Object* target) = 0;            // false when the type does not fit
    virtual bool PointAtObject(GameObject* object) = 0;  // the object, or its component of the type
    virtual const char* TypeName() const = 0;
};

// An array field seen without its element type.
class ArraySlot {
public:
    virtual ~ArraySlot() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(FieldVisitor& v, size_t i) = 0;
};

// What a field means and in which unit, said beside it in its component's field list (for a
// designer reading --describe); only a listing reads it, loading and copying pass it by. The
// page has no --describe: its build sets SNACK_FIELD_NOTES to 0, and there a note is taken and
// dropped, so that its text stays out of the page's program.
#ifndef SNACK_FIELD_NOTES
#define SNACK_FIELD_NOTES 1
#endif
#if SNACK_FIELD_NOTES
struct FieldNote {
    const char* unit;  // "units per second"; "" where the value has none
    const char* meaning;
};
#else
struct FieldNote {
    constexpr FieldNote(const char*, const char*) {}
};
#endif

struct EnumNames {
    const char* const* names;
    int count;
};

// One field list per component serves loading a scene file, changing its values with `--set`,
// copying objects and listing them (`--describe`); the trace reads the game through its
// accessors, not through this list.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const char* name, float& v) = 0;
    virtual void Visit(const char* name, int& v) = 0;
    virtual void Visit(const char* name, bool& v) = 0;
    virtual void Visit(const char* name, std::string& v) = 0;
    virtual void Visit(const char* name, Vector2& v) = 0;
    virtual void Visit(const char* name, Vector3& v) = 0;
    virtual void Visit(const char* name, Quaternion& v) = 0;
    virtual void Visit(const char* name, Color& v) = 0;
    virtual void VisitEnum(const char* name, int& v, const EnumNames& names) = 0;
    virtual void VisitRef(const char* name, RefSlot& r) = 0;
    virtual void VisitRecord(const char* name, Record& r) = 0;
    virtual void VisitArray(const char* name, ArraySlot& a) = 0;
    virtual void Note(const FieldNote&) {}  // about the field visited next
};

// A visitor that passes every field by: one that looks for a few fields (a reference, a mesh's
// name) derives from it and overrides only the kinds it reads.
class FieldPasser : public FieldVisitor {
public:
    void Visit(const char*, float&) override {}
    void Visit(const char*, int&) override {}
    void Visit(const char*, bool&) override {}
    void Visit(const char*, std::string&) override {}
    void Visit(const char*, Vector2&) override {}
    void Visit(const char*, Vector3&) override {}
    void Visit(const char*, Quaternion&) override {}
    void Visit(const char*, Color&) override {}
    void VisitEnum(const char*, int&, const EnumNames&) override {}
    void VisitRef(const char*, RefSlot&) override {}
    void VisitRecord(const char*, Record&) override {}
    void VisitArray(const char*, ArraySlot&) override {}
};

template <class T>
class RefSlotOf : public RefSlot {
public:
    explicit RefSlotOf(Ref<T>& ref) : _ref(ref) {}
    Object* Target() const override { return _ref.Get(); }
    bool PointAt(Object* target) override {
        if (!target) {
            _ref = Ref<T>();
            return true;
        }
        T* typed = dynamic_cast<T*>(target);
        if (!typed) return false;
        _ref = Ref<T>(typed);
        return true;
    }
    bool PointAtObject(GameObject* object) override;
    const char* TypeName() const override;

private:
    Ref<T>& _ref;
};

template <class T>
void Field(FieldVisitor& v, const char* name, T& value);

template <class T>
class ArraySlotOf : public ArraySlot {
public:
    explicit ArraySlotOf(std::vector<T>& items) : _items(items) {}
    size_t Size() const override { return _items.size(); }
    void Resize(size_t n) override { _items.resize(n); }
    void VisitElement(FieldVisitor& v, size_t i) override { Field(v, "", _items[i]); }

private:
    std::vector<T>& _items;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
void Field(FieldVisitor& v, const char* name, T& value) {
    if constexpr (IsRef<T>::value) {
        RefSlotOf<std::remove_pointer_t<decltype(value.Get())>> slot(value);
        v.VisitRef(name, slot);
    } else if constexpr (IsVector<T>::value) {
        ArraySlotOf<typename T::value_type> slot(value);
        v.VisitArray(name, slot);
    } else if constexpr (std::is_base_of_v<Record, T>) {
        v.VisitRecord(name, value);
    } else {
        v.Visit(name, value);
    }
}

// A field with what it means and its unit.
template <class T>
void Field(FieldVisitor& v, const char* name, T& value, [[maybe_unused]] const FieldNote& note) {
#if SNACK_FIELD_NOTES
    v.Note(note);
#endif
    Field(v, name, value);
}

// An enumeration stored by the names of its values ("Real", "Fake").
template <class E, int N>
void EnumField(FieldVisitor& v, const char* name, E& value, const char* const (&names)[N]) {
    int raw = static_cast<int>(value);
    v.VisitEnum(name, raw, EnumNames{names, N});
    value = static_cast<E>(raw);
}

template <class E, int N>
void EnumField(FieldVisitor& v, const char* name, E& value, const char* const (&names)[N],
               [[maybe_unused]] const FieldNote& note) {
#if SNACK_FIELD_NOTES
    v.Note(note);
#endif
    EnumField(v, name, value, names);
}

}  // namespace platform
