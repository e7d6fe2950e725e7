#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Support.h"
#include "platform/core/GameObject.h"

using namespace platform;

namespace {

// A chain root -> middle -> leaf, with values that round in every step of the walk.
struct Chain {
    GameObject* root = nullptr;
    GameObject* middle = nullptr;
    GameObject* leaf = nullptr;
    GameObject* other = nullptr;  // a second root to move the middle under
};

Chain MakeChain(Scene& s) {
    Chain c;
    c.root = s.CreateObject("root");
    c.middle = s.CreateObject("middle", c.root);
    c.leaf = s.CreateObject("leaf", c.middle);
    c.other = s.CreateObject("other");
    c.root->SetLocalPosition({1.1f, 0.3f, -7.7f});
    c.root->SetLocalRotation(Quaternion::AngleAxis(33.3f, Vector3(0.2f, 1, 0.1f).Normalized()));
    c.root->SetLocalScale({1.3f, 0.7f, 2.9f});
    c.middle->SetLocalPosition({-0.37f, 2.1f, 0.9f});
    c.middle->SetLocalRotation(Quaternion::Yaw(-71.7f));
    c.middle->SetLocalScale({0.33f, 1.7f, 1.1f});
    c.leaf->SetLocalPosition({3.3f, -0.1f, 0.45f});
    c.leaf->SetLocalRotation(Quaternion::AngleAxis(12.5f, Vector3::Right()));
    c.leaf->SetLocalScale({0.9f, 0.9f, 1.9f});
    c.other->SetLocalPosition({4, 5, 6});
    c.other->SetLocalRotation(Quaternion::Yaw(20));
    return c;
}

// The world values walked afresh from the local ones, the way they have always been derived.
Vector3 WalkedPosition(const GameObject& o) {
    Vector3 p = o.LocalPosition();
    for (const GameObject* a = o.Parent(); a; a = a->Parent())
        p = a->LocalPosition() + a->LocalRotation() * p.Scaled(a->LocalScale());
    return p;
}

Quaternion WalkedRotation(const GameObject& o) {
    std::vector<const GameObject*> chain;
    for (const GameObject* a = &o; a; a = a->Parent()) chain.push_back(a);
    Quaternion q = chain.back()->LocalRotation();
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        q = (q * (*it)->LocalRotation()).Normalized();
    return q;
}

Vector3 WalkedScale(const GameObject& o) {
    std::vector<const GameObject*> chain;
    for (const GameObject* a = &o; a; a = a->Parent()) chain.push_back(a);
    Vector3 s = chain.back()->LocalScale();
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) s = s.Scaled((*it)->LocalScale());
    return s;
}

void ExpectFresh(const GameObject& o) {
    SCOPED_TRACE(o.Name());
    EXPECT_EQ(o.Position(), WalkedPosition(o));
    EXPECT_EQ(o.Rotation(), WalkedRotation(o));
    EXPECT_EQ(o.LossyScale(), WalkedScale(o));
    EXPECT_EQ(o.Forward(), WalkedRotation(o) * Vector3::Forward());
}

struct Change {
    const char* name;
    std::function<void(Chain&)> apply;
};

// World values read (and kept) before a change above or on the object must be exactly the
// freshly walked ones after it, for the object and for everything under it. Every change here
// moves or rescales the leaf (the skew a non-uniform scale leaves moves it even where its
// parent keeps its place), so a kept value that went stale would show.
TEST(Transform, KeptWorldValuesFollowEveryChangeAboveThem) {
    const std::vector<Change> changes = {
        {"root moved",
         [](Chain& c) {
             c.root->SetLocalPosition({-2.2f, 1, 3.7f});
         }},
        {"root turned", [](Chain& c) { c.root->SetLocalRotation(Quaternion::Yaw(147)); }},
        {"root rescaled",
         [](Chain& c) {
             c.root->SetLocalScale({0.1f, 3.3f, 1});
         }},
        {"middle placed in the world",
         [](Chain& c) {
             c.middle->SetPosition({9, -1, 2});
         }},
        {"middle turned in the world",
         [](Chain& c) { c.middle->SetRotation(Quaternion::AngleAxis(80, Vector3::Up())); }},
        {"middle turned about its own axis",
         [](Chain& c) { c.middle->RotateLocal(Vector3::Forward(), 45); }},
        {"middle moved under another root, keeping its place",
         [](Chain& c) { c.middle->SetParent(c.other); }},
        {"middle moved under another root, keeping its local values",
         [](Chain& c) { c.middle->SetParent(c.other, false); }},
        {"middle taken out to the top", [](Chain& c) { c.middle->SetParent(nullptr); }},
        {"leaf rescaled",
         [](Chain& c) {
             c.leaf->SetLocalScale({2, 2, 2});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Chain c;
        testing_support::TestWorld w([&](Scene& s) { c = MakeChain(s); });
        for (const GameObject* o : {c.root, c.middle, c.leaf}) ExpectFresh(*o);
        const Vector3 positionBefore = c.leaf->Position();
        const Vector3 scaleBefore = c.leaf->LossyScale();
        change.apply(c);
        for (const GameObject* o : {c.root, c.middle, c.leaf, c.other}) ExpectFresh(*o);
        EXPECT_GT(Distance(c.leaf->Position(), positionBefore) +
                      Distance(c.leaf->LossyScale(), scaleBefore),
                  0.1f)
            << "the change reaches the leaf";
    }
}

}  // namespace
