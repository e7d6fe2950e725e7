/*
 * Copies a component's fields by running its field list twice: one visitor appends each value to a
 * tape, the other assigns the values back in the same order. The tape holds no names, so both runs
 * must visit the same kinds of field in the same sequence. References are kept as plain pointers,
 * so their targets must still exist when the tape is played.
 */
#include "platform/core/FieldTape.h"

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {

namespace {

using Value = FieldTape::Value;

class TapeRecorder : public FieldVisitor {
public:
    explicit TapeRecorder(std::vector<Value>& tape) : _tape(tape) {}
    void Visit(const char*, float& v) override { _tape.emplace_back(v); }
    void Visit(const char*, int& v) override { _tape.emplace_back(v); }
    void Visit(const char*, bool& v) override { _tape.emplace_back(v); }
    void Visit(const char*, std::string& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Vector2& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Vector3& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Quaternion& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Color& v) override { _tape.emplace_back(v); }
    void VisitEnum(const char*, int& v, const EnumNames&) override { _tape.emplace_back(v); }
    void VisitRef(const char*, RefSlot& r) override { _tape.emplace_back(r.Target()); }
    void VisitRecord(const char*, Record& r) override { r.Fields(*this); }
    // The size goes first, so that the player can resize before it visits elements: an int array
    // {7, 9} is taped as 2, 7, 9.
    void VisitArray(const char*, ArraySlot& a) override {
        _tape.emplace_back(a.Size());
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(*this, i);
    }

private:
    std::vector<Value>& _tape;
};

class TapePlayer : public FieldVisitor {
public:
    TapePlayer(const std::vector<Value>& tape, const FieldTape::Redirects& redirects)
        : _tape(tape), _redirects(redirects) {}
    void Visit(const char*, float& v) override { v = Next<float>(); }
    void Visit(const char*, int& v) override { v = Next<int>(); }
    void Visit(const char*, bool& v) override { v = Next<bool>(); }
    void Visit(const char*, std::string& v) override { v = Next<std::string>(); }
    void Visit(const char*, Vector2& v) override { v = Next<Vector2>(); }
    void Visit(const char*, Vector3& v) override { v = Next<Vector3>(); }
    void Visit(const char*, Quaternion& v) override { v = Next<Quaternion>(); }
    void Visit(const char*, Color& v) override { v = Next<Color>(); }
    void VisitEnum(const char*, int& v, const EnumNames&) override { v = Next<int>(); }
    void VisitRef(const char*, RefSlot& r) override { r.PointAt(Redirect(Next<Object*>())); }
    void VisitRecord(const char*, Record& r) override { r.Fields(*this); }
    void VisitArray(const char*, ArraySlot& a) override {
        a.Resize(Next<size_t>());
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(*this, i);
    }

private:
    // T must be the kind recorded at this place: std::get throws on another kind, and at() throws
    // past the end of the tape.
    template <class T>
    T Next() {
        return std::get<T>(_tape.at(_index++));
    }
    // A target without a redirect, such as an object outside the copied tree, is returned as it
    // is, so original and copy then share it.
    Object* Redirect(Object* target) const {
        for (const auto& [from, to] : _redirects)
            if (from == target) return to;
        return target;
    }

    const std::vector<Value>& _tape;
    const FieldTape::Redirects& _redirects;
    size_t _index = 0;
};

}  // namespace

FieldTape::FieldTape(Component& source) {
    TapeRecorder recorder(_values);
    source.Fields(recorder);
}

// Each call makes a player that starts at the first value, so one tape can fill several copies.
void FieldTape::PlayInto(Component& copy, const Redirects& redirects) const {
    TapePlayer player(_values, redirects);
    copy.Fields(player);
}

}  // namespace platform
