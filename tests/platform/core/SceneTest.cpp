#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "Support.h"
#include "platform/core/ComponentRegistry.h"

using namespace platform;

namespace {

class Linker : public Component {
public:
    float speed = 0;
    std::string caption;
    Ref<GameObject> inner;
    Ref<GameObject> outer;
    Ref<Linker> sibling;
    std::vector<Ref<GameObject>> list;
    int createdCalls = 0;
    void Fields(FieldVisitor& v) override {
        Field(v, "speed", speed);
        Field(v, "caption", caption);
        Field(v, "inner", inner);
        Field(v, "outer", outer);
        Field(v, "sibling", sibling);
        Field(v, "list", list);
    }
    void Created() override { ++createdCalls; }
};

class Marker : public Component {};

TEST(Scene, CopyRedirectsInnerReferencesAndKeepsOuterOnes) {
    ComponentRegistry::Register<Linker>("Linker");
    GameObject* outside = nullptr;
    GameObject* templ = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        outside = s.CreateObject("outside");
        templ = s.CreateTemplate("food");
        GameObject* child = s.CreateObject("child", templ);
        auto* root = templ->AddComponent<Linker>();
        auto* other = child->AddComponent<Linker>();
        root->speed = 2.5f;
        root->caption = "x2";
        root->inner = child;
        root->outer = outside;
        root->sibling = other;
        root->list = {Ref<GameObject>(child), Ref<GameObject>(outside)};
    });
    Linker* original = templ->GetComponent<Linker>();
    EXPECT_EQ(original->createdCalls, 0) << "templates are not live";

    GameObject* copy = w.Scene().Instantiate(*templ, {1, 2, 3}, Quaternion::Yaw(90));
    Linker* copied = copy->GetComponent<Linker>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->speed, 2.5f);
    EXPECT_EQ(copied->caption, "x2");
    EXPECT_TRUE(copied->inner == Ref<GameObject>(copy->Child(0)));
    EXPECT_TRUE(copied->outer == Ref<GameObject>(outside));
    EXPECT_TRUE(copied->sibling == Ref<Linker>(copy->Child(0)->GetComponent<Linker>()));
    ASSERT_EQ(copied->list.size(), 2u);
    EXPECT_TRUE(copied->list[0] == Ref<GameObject>(copy->Child(0)));
    EXPECT_TRUE(copied->list[1] == Ref<GameObject>(outside));
    EXPECT_EQ(copied->createdCalls, 1);
    EXPECT_EQ(copy->Position(), Vector3(1, 2, 3));
    EXPECT_FALSE(copy->IsTemplate());

    // A copy of a live copy keeps the values the copy has now.
    copied->speed = 7;
    GameObject* second = w.Scene().Instantiate(*copy);
    EXPECT_EQ(second->GetComponent<Linker>()->speed, 7);
    EXPECT_TRUE(second->GetComponent<Linker>()->inner == Ref<GameObject>(second->Child(0)));
}

TEST(Scene, LookupsOnChildrenAncestorsAndTheWholeScene) {
    GameObject *root = nullptr, *hidden = nullptr, *leaf = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        root = s.CreateObject("root");
        hidden = s.CreateObject("hidden", root);
        hidden->SetActive(false);
        hidden->AddComponent<Marker>();
        leaf = s.CreateObject("leaf", hidden);
        leaf->AddComponent<Marker>();
        s.CreateObject("other")->AddComponent<Marker>();
    });
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), hidden->GetComponent<Marker>());
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leaf->GetComponent<Marker>());
    EXPECT_EQ(w.Scene().FindAll<Marker>().size(), 1u) << "only active objects count";
    EXPECT_EQ(w.Scene().Find("root/hidden/leaf"), leaf);
    EXPECT_EQ(w.Scene().Find("root/nope"), nullptr);
}

template <class T>
std::vector<const Component*> Found(Scene& scene) {
    const std::vector<T*> all = scene.FindAll<T>();
    std::vector<T*> visited;
    scene.Each<T>([&](T& c) { visited.push_back(&c); });
    EXPECT_EQ(visited, all) << "Each visits what FindAll gives, in its order";
    return std::vector<const Component*>(all.begin(), all.end());
}

TEST(Scene, FindFirstSkipsWhatFindAllSkips) {
    GameObject *inactive = nullptr, *going = nullptr, *found = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        inactive = s.CreateObject("inactive");
        inactive->AddComponent<Marker>();
        inactive->SetActive(false);
        GameObject* hiddenParent = s.CreateObject("hiddenParent");
        s.CreateObject("underHidden", hiddenParent)->AddComponent<Marker>();
        hiddenParent->SetActive(false);
        going = s.CreateObject("going");
        going->AddComponent<Marker>();
        found = s.CreateObject("found");
        found->AddComponent<Marker>();
    });
    w.Scene().Destroy(*going);  // still there until the flush, but no longer findable
    Marker* first = w.Scene().FindFirst<Marker>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->Owner(), found);
    EXPECT_EQ(Found<Marker>(w.Scene()), std::vector<const Component*>{first});
    found->SetActive(false);
    EXPECT_EQ(w.Scene().FindFirst<Marker>(), nullptr);
}

// A marker of a kind of its own, which notes its updates: FindAll<Marker> counts it too.
class Ticker : public Marker {
public:
    std::vector<const Component*>* updates = nullptr;
    std::function<void()> onUpdate;
    void Update() override {
        if (updates) updates->push_back(this);
        if (onUpdate) onUpdate();
    }
};

class Other : public Component {};

// Components join and go in every frame, whole objects and single components, and objects are
// switched off and on again: exactly the destroyed objects go, and the type lists and the update
// list stay in the order in which the components joined, as a list kept by hand says, whether a
// type was first asked for before the removals or only after them.
TEST(Scene, TypeListsAndUpdatesKeepTheJoinOrderThroughRemovalsAndAdditions) {
    testing_support::TestWorld w([](Scene&) {});
    Scene& scene = w.Scene();
    std::mt19937 random(7);
    auto pick = [&random](size_t n) {
        return std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    std::vector<GameObject*> objects;  // those not yet destroyed
    std::vector<Component*> joined;    // in join order, those not yet destroyed
    std::vector<const Component*> updates;
    auto add = [&](GameObject& object) {
        Component* c = nullptr;
        switch (pick(3)) {
            case 0:
                c = object.AddComponent<Marker>();
                break;
            case 1:
                c = object.AddComponent<Ticker>();
                static_cast<Ticker*>(c)->updates = &updates;
                break;
            default:
                c = object.AddComponent<Other>();
                break;
        }
        joined.push_back(c);
    };
    auto forget = [&](GameObject& root) {
        std::vector<GameObject*> tree{&root};
        for (size_t i = 0; i < tree.size(); ++i)
            for (GameObject* child : tree[i]->Children()) tree.push_back(child);
        for (GameObject* o : tree) {
            objects.erase(std::remove(objects.begin(), objects.end(), o), objects.end());
            for (const auto& c : o->Components())
                joined.erase(std::remove(joined.begin(), joined.end(), c.get()), joined.end());
        }
    };
    auto expected = [&](auto* kind, bool updating) {
        using T = std::remove_pointer_t<decltype(kind)>;
        std::vector<const Component*> out;
        for (Component* c : joined)
            if (dynamic_cast<T*>(c) && c->Owner().ActiveInHierarchy() &&
                (!updating || c->Enabled()))
                out.push_back(c);
        return out;
    };
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t n = pick(4); n > 0 && !objects.empty(); --n) {
            GameObject& victim = *objects[pick(objects.size())];
            switch (pick(3)) {
                case 0:
                    forget(victim);
                    scene.Destroy(victim);
                    break;
                case 1:
                    if (!victim.Components().empty()) {
                        Component& c = *victim.Components()[pick(victim.Components().size())];
                        joined.erase(std::remove(joined.begin(), joined.end(), &c), joined.end());
                        scene.DestroyComponent(c);
                    }
                    break;
                default:
                    victim.SetActive(!victim.ActiveSelf());
                    break;
            }
        }
        w.Frames(1);  // the removals take effect
        ASSERT_EQ(scene.ObjectCount(), objects.size()) << "exactly the destroyed objects went";
        for (const GameObject* o : objects) EXPECT_FALSE(o->IsDestroying());
        for (size_t n = 1 + pick(4); n > 0; --n) {
            GameObject* object = nullptr;
            if (objects.empty() || pick(3)) {
                GameObject* parent =
                    objects.empty() || pick(2) ? nullptr : objects[pick(objects.size())];
                object = scene.CreateObject("o", parent);
                objects.push_back(object);
            } else {
                object = objects[pick(objects.size())];
            }
            add(*object);
        }
        updates.clear();
        w.Frames(1);
        EXPECT_EQ(updates, expected(static_cast<Ticker*>(nullptr), true));
        EXPECT_EQ(Found<Marker>(scene), expected(static_cast<Marker*>(nullptr), false));
        EXPECT_EQ(Found<Ticker>(scene), expected(static_cast<Ticker*>(nullptr), false));
        if (round >= 40) {  // first asked for after many removals
            EXPECT_EQ(Found<Other>(scene), expected(static_cast<Other*>(nullptr), false));
        }
    }
}

// During an update: an object destroyed is no longer found, and its components get no more
// updates; a single component destroyed is found and updated until the frame's end; one added
// is found at once, at the end, and updated from the next frame.
// Markers on objects that move every round, on their own or with a moving parent, that are
// re-parented, copied, switched off, destroyed whole or lose a marker, some off every stretch
// (at no number): a look near a stretch of z, filtered by the same test, finds what a look at
// every marker finds, in the same order, whether the moves came between looks or not.
TEST(Scene, EachNearZFindsWhatEachFindsThroughMovesAndRemovals) {
    ComponentRegistry::Register<Marker>("Marker");  // copies are made by type name
    testing_support::TestWorld w([](Scene&) {});
    Scene& scene = w.Scene();
    std::mt19937 random(11);
    auto pick = [&random](size_t n) {
        return std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    auto somewhere = [&]() {
        if (pick(40) == 0) return std::numeric_limits<float>::quiet_NaN();
        return -30.0f + 0.25f * static_cast<float>(pick(400));
    };
    std::vector<GameObject*> objects;  // those not yet destroyed
    auto forget = [&](GameObject& root) {
        std::vector<GameObject*> tree{&root};
        for (size_t i = 0; i < tree.size(); ++i)
            for (GameObject* child : tree[i]->Children()) tree.push_back(child);
        for (GameObject* o : tree)
            objects.erase(std::remove(objects.begin(), objects.end(), o), objects.end());
    };
    auto visited = [&](float zMin, float zMax, bool near) {
        std::vector<const Marker*> out;
        auto keep = [&](const Marker& m) {
            const float z = m.Owner().Position().z;
            if (std::isnan(z) || (z >= zMin && z <= zMax)) out.push_back(&m);
        };
        if (near)
            scene.EachNearZ<Marker>(zMin, zMax, keep);
        else
            scene.Each<Marker>(keep);
        return out;
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t n = 1 + pick(4); n > 0; --n) {
            GameObject* parent =
                objects.empty() || pick(3) ? nullptr : objects[pick(objects.size())];
            GameObject* o = scene.CreateObject("o", parent);
            o->SetPosition({0, 0, somewhere()});
            if (pick(4)) o->AddComponent<Marker>();
            objects.push_back(o);
        }
        for (size_t n = pick(6); n > 0 && !objects.empty(); --n) {
            GameObject& o = *objects[pick(objects.size())];
            switch (pick(7)) {
                case 0:
                    forget(o);
                    scene.Destroy(o);
                    break;
                case 1:
                    if (Marker* m = o.GetComponent<Marker>()) scene.DestroyComponent(*m);
                    break;
                case 2:
                    o.SetActive(!o.ActiveSelf());
                    break;
                case 3: {
                    GameObject* parent = pick(2) ? nullptr : objects[pick(objects.size())];
                    for (GameObject* up = parent; up; up = up->Parent())
                        if (up == &o) parent = nullptr;  // not under itself
                    o.SetParent(parent);
                    break;
                }
                case 4:
                    objects.push_back(
                        scene.Instantiate(o, {1, 0, somewhere()}, Quaternion::Identity()));
                    break;
                default:
                    o.SetLocalPosition({0, 0, somewhere()});
                    break;
            }
        }
        if (round > 0 && round % 3 != 0) continue;  // moves pile up between some looks
        for (const auto& [zMin, zMax] :
             {std::pair{-5.0f, 5.0f}, {-30.0f, -29.0f}, {0.3f, 0.3f}, {-100.0f, 100.0f}}) {
            const std::vector<const Marker*> all = visited(zMin, zMax, false);
            EXPECT_EQ(visited(zMin, zMax, true), all) << zMin << ".." << zMax;
            // The order-free look visits the same ones, and stops at the first that holds.
            auto inRange = [&](const Marker& m) {
                const float z = m.Owner().Position().z;
                return std::isnan(z) || (z >= zMin && z <= zMax);
            };
            std::vector<const Marker*> any;
            EXPECT_FALSE(scene.AnyNearZ<Marker>(zMin, zMax, [&](const Marker& m) {
                if (inRange(m)) any.push_back(&m);
                return false;
            }));
            std::vector<const Marker*> sorted = all;
            std::sort(sorted.begin(), sorted.end());
            std::sort(any.begin(), any.end());
            EXPECT_EQ(any, sorted) << zMin << ".." << zMax;
            int afterFirst = 0;
            bool held = false;
            EXPECT_EQ(scene.AnyNearZ<Marker>(zMin, zMax,
                                             [&](const Marker& m) {
                                                 afterFirst += held;
                                                 held = held || inRange(m);
                                                 return inRange(m);
                                             }),
                      !all.empty());
            EXPECT_EQ(afterFirst, 0) << "nothing is asked after the first that holds";
        }
        if (round % 2 == 0) w.Frames(1);  // removals take effect in some rounds only
    }
    EXPECT_FALSE(visited(-100, 100, false).empty());
}

// Objects asked to go in one flush out of the order they were made (a child, then its parent,
// then an object made later): each goes once, and those made between them stay.
TEST(Scene, AChildAndThenItsParentGoInOneFlush) {
    GameObject *parent = nullptr, *child = nullptr, *after = nullptr, *last = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        s.CreateObject("before");
        parent = s.CreateObject("parent");
        child = s.CreateObject("child", parent);
        after = s.CreateObject("after");
        last = s.CreateObject("last");
    });
    const Ref<GameObject> afterRef(after), lastRef(last);
    w.Scene().Destroy(*child);
    w.Scene().Destroy(*parent);
    w.Scene().Destroy(*last);
    w.Frames(1);
    EXPECT_EQ(w.Scene().ObjectCount(), 2u);
    EXPECT_TRUE(afterRef);
    EXPECT_FALSE(lastRef);
    EXPECT_EQ(w.Scene().Find("after"), after);
    EXPECT_NE(w.Scene().Find("before"), nullptr);
}

TEST(Scene, WhatJoinsOrGoesDuringAnUpdate) {
    std::vector<const Component*> updates;
    Ticker *first = nullptr, *doomedObject = nullptr, *doomedSingle = nullptr, *last = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        for (Ticker** t : {&first, &doomedObject, &doomedSingle, &last}) {
            *t = s.CreateObject("t")->AddComponent<Ticker>();
            (*t)->updates = &updates;
        }
    });
    Scene& scene = w.Scene();
    ASSERT_EQ(Found<Ticker>(scene).size(), 4u);
    Ticker* added = nullptr;
    std::vector<const Component*> foundDuring;
    bool meddled = false;
    first->onUpdate = [&] {
        if (meddled) return;
        meddled = true;
        scene.Destroy(doomedObject->Owner());
        scene.DestroyComponent(*doomedSingle);
        added = scene.CreateObject("added")->AddComponent<Ticker>();
        added->updates = &updates;
        foundDuring = Found<Ticker>(scene);
    };
    w.Frames(1);
    EXPECT_EQ(foundDuring, (std::vector<const Component*>{first, doomedSingle, last, added}));
    EXPECT_EQ(updates, (std::vector<const Component*>{first, doomedSingle, last}));
    updates.clear();
    w.Frames(1);
    EXPECT_EQ(updates, (std::vector<const Component*>{first, last, added}));
    EXPECT_EQ(Found<Ticker>(scene), (std::vector<const Component*>{first, last, added}));
}

// Rings in one component's update and wakes the resting components it was given, one after
// another or all together.
class Bell : public UpdateWatch {
public:
    explicit Bell(Scene& scene, bool together) : _scene(scene), _together(together) {}
    bool rung = false;
    std::vector<Component*> sleepers;
    void Check() override {
        if (!rung) return;
        rung = false;
        if (_together)
            _scene.WakeUpdates(sleepers);
        else
            for (Component* c : sleepers) c->WakeUpdates();
    }

private:
    Scene& _scene;
    bool _together;
};

// Resting components are left out of the walk, and a wake-up brings each back into its place in
// join order: in the same frame when that place is still ahead of the walk, else in the next.
// Woken together, out of join order, they come back as if woken one after another.
TEST(Scene, RestingUpdatesComeBackInTheirPlaceInJoinOrder) {
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "woken together" : "woken one by one");
        std::vector<const Component*> updates;
        std::vector<Ticker*> t(5);
        testing_support::TestWorld w([&](Scene& s) {
            for (Ticker*& ticker : t) {
                ticker = s.CreateObject("t")->AddComponent<Ticker>();
                ticker->updates = &updates;
            }
        });
        Scene& scene = w.Scene();
        Bell* bell = new Bell(scene, together);
        scene.AddUpdateWatch(bell, std::unique_ptr<Bell>(bell));
        int frame = 0;
        auto inFrame = [&](int f, std::function<void()> act) {
            return [&frame, f, act] {
                if (frame == f) act();
            };
        };
        t[0]->onUpdate = inFrame(1, [&] { t[0]->RestUpdates(); });
        t[1]->onUpdate = [&] {
            if (frame == 3) {
                bell->sleepers = {t[3], t[0]};  // ahead of the walk and behind it
                bell->rung = true;
            }
            if (frame == 5) {
                t[4]->Owner().SetPosition({0, 0, 1});    // ahead of the walk: woken by its move
                t[0]->Owner().SetLocalScale({2, 2, 2});  // behind it
            }
        };
        t[2]->onUpdate = [&] {
            if (frame != 4) return;
            t[2]->RestUpdates();
            t[0]->RestUpdates();
            t[4]->RestUpdates();  // ahead: it rests before its place comes
        };
        t[3]->onUpdate = [&] {
            if (frame == 1) t[3]->RestUpdates();
            if (frame == 4) {
                bell->sleepers = {t[2]};
                bell->rung = true;  // rested in this walk and woken again: it keeps its place
            }
        };
        const std::vector<std::vector<const Component*>> expected{
            {t[0], t[1], t[2], t[3], t[4]},  // frame 1: t0 and t3 rest after their updates
            {t[1], t[2], t[4]},
            {t[1], t[2], t[3], t[4]},  // frame 3: woken by t1
            {t[0], t[1], t[2], t[3]},  // frame 4: t2, t0 and t4 rest, t2 is woken
            {t[1], t[2], t[3], t[4]},  // frame 5: the moves wake t4 and t0
            {t[0], t[1], t[2], t[3], t[4]}};
        for (frame = 1; frame <= static_cast<int>(expected.size()); ++frame) {
            updates.clear();
            w.Frames(1);
            EXPECT_EQ(updates, expected[static_cast<size_t>(frame - 1)]) << "frame " << frame;
        }
        EXPECT_FALSE(t[0]->UpdatesResting());
        scene.Destroy(t[2]->Owner());
        t[3]->RestUpdates();  // outside the walk
        updates.clear();
        w.Frames(1);
        EXPECT_EQ(updates, (std::vector<const Component*>{t[0], t[1], t[4]}));
    }
}

// An object whose resting components have all gone or woken is no longer watched: its moves
// then keep nothing back, and a component of it may rest at once after one.
TEST(Scene, AnObjectStopsBeingWatchedOnceNoneOfItsComponentsRest) {
    Ticker *going = nullptr, *staying = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        GameObject* o = s.CreateObject("o");
        going = o->AddComponent<Ticker>();
        staying = o->AddComponent<Ticker>();
    });
    w.Frames(1);
    going->RestUpdates();
    staying->RestUpdates();
    w.Scene().DestroyComponent(*going);  // it goes while it rests
    w.Scene().FlushDestroys();
    staying->WakeUpdates();
    staying->Owner().SetPosition({0, 0, 3});
    staying->RestUpdates();
    EXPECT_TRUE(staying->UpdatesResting());
}

TEST(Scene, WorldTransformsComposeThroughParents) {
    GameObject *parent = nullptr, *child = nullptr;
    testing_support::TestWorld w([&](Scene& s) {
        parent = s.CreateObject("p");
        child = s.CreateObject("c", parent);
    });
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Yaw(90));
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});
    EXPECT_TRUE(Equal(child->Position(), Vector3(12, 0, 0)));
    EXPECT_EQ(child->LossyScale(), Vector3(2, 2, 2));
    child->SetPosition({10, 4, 0});
    EXPECT_TRUE(Equal(child->LocalPosition(), Vector3(0, 2, 0)));
    child->SetRotation(Quaternion::Identity());
    EXPECT_TRUE(Equal(child->Rotation(), Quaternion::Identity()));
}

}  // namespace
