/*
 * Builds small object trees and checks how a scene copies, searches and positions them. Linker
 * carries references of several kinds, so a copy shows which ones are redirected into the new tree
 * and which still point outside it. Marker has no content and only gives the lookups something to
 * find. The trees are built in the function given to TestWorld, and the checks then run on the
 * live scene without advancing a frame.
 */
#include <gtest/gtest.h>

#include "Support.h"
#include "platform/scenefile/ComponentRegistry.h"

using namespace platform;

namespace {

// Holds one case of each kind a copy must handle: plain values, an object inside the copied tree,
// one outside it, a component, and a list mixing both sorts of object.
class Linker : public Component {
public:
    float speed = 0;
    std::string caption;
    Ref<GameObject> inner;
    Ref<GameObject> outer;
    Ref<Linker> sibling;
    std::vector<Ref<GameObject>> list;
    int createdCalls = 0;
    // createdCalls is not listed here, as it counts what happened to this instance and is no part
    // of its settings.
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
    // Child(0) of the copy is the counterpart of the template's child, so an inner reference must
    // land there and not on the template.
    EXPECT_TRUE(copied->inner == Ref<GameObject>(copy->Child(0)));
    EXPECT_TRUE(copied->outer == Ref<GameObject>(outside));
    EXPECT_TRUE(copied->sibling == Ref<Linker>(copy->Child(0)->GetComponent<Linker>()));
    ASSERT_EQ(copied->list.size(), 2u);
    EXPECT_TRUE(copied->list[0] == Ref<GameObject>(copy->Child(0)));
    EXPECT_TRUE(copied->list[1] == Ref<GameObject>(outside));
    // No frame has run since Instantiate, so Created was called before it returned.
    EXPECT_EQ(copied->createdCalls, 1);
    EXPECT_EQ(copy->Position(), Vector3(1, 2, 3));
    EXPECT_FALSE(copy->IsTemplate());

    // A copy of a live copy keeps the values the copy has now.
    copied->speed = 7;
    GameObject* second = w.Scene().Instantiate(*copy);
    EXPECT_EQ(second->GetComponent<Linker>()->speed, 7);
    // Redirection is relative to the object being copied: the reference moves from the first
    // copy's child to the second's.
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
    // hidden is inactive, which also hides leaf below it although leaf itself was never switched
    // off. Passing true includes them both.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), hidden->GetComponent<Marker>());
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    // The search upwards begins with the object itself, and finds leaf's own Marker even under an
    // inactive parent.
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leaf->GetComponent<Marker>());
    EXPECT_EQ(w.Scene().FindAll<Marker>().size(), 1u) << "only active objects count";
    EXPECT_EQ(w.Scene().Find("root/hidden/leaf"), leaf);
    EXPECT_EQ(w.Scene().Find("root/nope"), nullptr);
}

// Three Markers are ruled out for different reasons: own object inactive, parent inactive,
// destruction pending. The valid one is created last, so returning it shows that the others were
// passed over.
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
    EXPECT_EQ(w.Scene().FindAll<Marker>(), std::vector<Marker*>{first});
    found->SetActive(false);
    EXPECT_EQ(w.Scene().FindFirst<Marker>(), nullptr);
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
    // Scale, then rotate, then move: (0, 0, 1) becomes (0, 0, 2), the yaw of 90 turns it to (2, 0,
    // 0), and the parent's position makes it (12, 0, 0).
    EXPECT_TRUE(Equal(child->Position(), Vector3(12, 0, 0)));
    EXPECT_EQ(child->LossyScale(), Vector3(2, 2, 2));
    child->SetPosition({10, 4, 0});
    // The same steps undone: (10, 4, 0) less the parent's position is (0, 4, 0), the yaw leaves
    // the y axis alone, and halving gives (0, 2, 0).
    EXPECT_TRUE(Equal(child->LocalPosition(), Vector3(0, 2, 0)));
    child->SetRotation(Quaternion::Identity());
    EXPECT_TRUE(Equal(child->Rotation(), Quaternion::Identity()));
}

}  // namespace
