/*
 * Pins down how Event treats its subscribers: in what order a raise calls them, when a
 * subscription ends, and what happens when callbacks change the list or raise again. A
 * subscription is bound either to an owner object, through Subscribe, or to a Connection handle,
 * through Connect, and the tests mix both kinds on one event. The callbacks write into a local
 * list or counter that is then compared with the exact calls expected. They capture locals by
 * reference, so those locals have to outlive the raises that use them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

using namespace platform;

namespace {

class Listener : public Component {};

TEST(EventTest, SubscribersRunInSubscriptionOrderWhateverTheirKind) {
    Event<> event;
    Object owner;
    std::vector<std::string> calls;
    event.Subscribe(owner, [&] { calls.push_back("owned 1"); });
    Connection first = event.Connect([&] { calls.push_back("connected 2"); });
    event.Subscribe(owner, [&] { calls.push_back("owned 3"); });
    Connection second = event.Connect([&] { calls.push_back("connected 4"); });
    // Raised twice to show that the order is kept from one raise to the next and not used up by
    // the first.
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"owned 1", "connected 2", "owned 3", "connected 4",
                                        "owned 1", "connected 2", "owned 3", "connected 4"}));
}

// Each subscriber gets the raise's own arguments, a reference one included, whichever way it
// subscribed; one that ends on the way gets none.
TEST(EventTest, ArgumentsReachEverySubscriberOfTheirRaise) {
    Event<const std::string&, int> event;
    Object owner;
    std::vector<std::string> calls;
    event.Subscribe(owner, [&](const std::string& what, int n) {
        calls.push_back("owned " + what + " " + std::to_string(n));
    });
    Connection connection = event.Connect([&](const std::string& what, int n) {
        calls.push_back("connected " + what + " " + std::to_string(n));
    });
    // The literal becomes a temporary string that lives until this statement ends, so the
    // reference the subscribers receive is good only during the raise.
    event.Raise("bite", 1);
    connection.Disconnect();
    event.Raise(std::string("bump"), 2);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"owned bite 1", "connected bite 1", "owned bump 2"}));
}

TEST(EventTest, AnOwnersSubscriptionEndsWithTheOwner) {
    Event<> event;
    auto gone = std::make_unique<Object>();
    Object stays;
    std::vector<std::string> calls;
    event.Subscribe(*gone, [&] { calls.push_back("gone"); });
    event.Subscribe(stays, [&] { calls.push_back("stays"); });
    gone.reset();
    event.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"stays"});
    EXPECT_TRUE(event.HasSubscribers());
}

TEST(EventTest, ASubscriptionOfAnObjectWithNothingElseLeftCountsAsNone) {
    Event<> event;
    auto owner = std::make_unique<Object>();
    event.Subscribe(*owner, [] {});
    EXPECT_TRUE(event.HasSubscribers());
    // No raise happens between the owner's end and the check, so the answer may not depend on a
    // raise having cleared out the dead entry first.
    owner.reset();
    EXPECT_FALSE(event.HasSubscribers());
}

// A component destroyed in the scene answers until the destroy takes effect at the end of the
// frame, exactly as long as a handle to it tests present.
TEST(EventTest, AComponentsSubscriptionEndsWhenItsDestroyTakesEffect) {
    Listener* listener = nullptr;
    // The pointer is set while the world builds its scene, so it can be used as soon as the
    // constructor returns.
    testing_support::TestWorld world(
        [&](Scene& s) { listener = s.CreateObject("listener")->AddComponent<Listener>(); });
    Event<> event;
    int calls = 0;
    event.Subscribe(*listener, [&] { ++calls; });
    const Ref<Listener> handle(listener);
    world.Scene().Destroy(listener->Owner());
    event.Raise();
    EXPECT_EQ(calls, 1) << "still there until the flush";
    world.Frames(1);
    // Checked through the handle because the raw listener pointer may no longer be followed after
    // the flush.
    ASSERT_FALSE(handle);
    event.Raise();
    EXPECT_EQ(calls, 1);
}

TEST(EventTest, AConnectionEndsWhenDestroyedOrDisconnected) {
    Event<> event;
    int calls = 0;
    {
        Connection scoped = event.Connect([&] { ++calls; });
        event.Raise();
    }
    event.Raise();
    EXPECT_EQ(calls, 1);

    // Adds 10 instead of 1 so that a wrong total tells which subscription was called: 2 would
    // point to the scoped one, 11 to this one.
    Connection kept = event.Connect([&] { calls += 10; });
    EXPECT_TRUE(kept.Connected());
    kept.Disconnect();
    EXPECT_FALSE(kept.Connected());
    kept.Disconnect();  // twice is harmless
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(event.HasSubscribers());
}

TEST(EventTest, AMovedConnectionKeepsItsSubscriptionAndAnAssignedOneEndsTheOld) {
    Event<> event;
    std::vector<std::string> calls;
    Connection a = event.Connect([&] { calls.push_back("a"); });
    Connection moved(std::move(a));
    EXPECT_FALSE(a.Connected());
    EXPECT_TRUE(moved.Connected());
    a.Disconnect();  // the moved-from connection no longer ends anything
    event.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});

    Connection b = event.Connect([&] { calls.push_back("b"); });
    moved = std::move(b);  // ends "a", keeps "b"
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"b"});

    // Assigning an empty connection ends the subscription held so far, just as destroying the
    // handle would.
    moved = Connection();
    calls.clear();
    event.Raise();
    EXPECT_TRUE(calls.empty());
}

TEST(EventTest, AConnectionMayOutliveItsEvent) {
    Connection connection;
    {
        Event<> event;
        connection = event.Connect([] {});
        EXPECT_TRUE(connection.Connected());
    }
    EXPECT_FALSE(connection.Connected());
    connection.Disconnect();  // and must not reach the event that is gone
    // Moving from a handle whose event is gone must work too, and both handles are then destroyed
    // without an event to unsubscribe from.
    Connection later = std::move(connection);
}

// What a callback does to the subscriber list during a raise, by whom it is removed.
TEST(EventTest, ASubscriberRemovedDuringARaiseIsNotCalledAndOneAddedWaits) {
    struct Case {
        const char* what;
        bool removeSelf;
        bool removeLater;
        std::vector<std::string> first;
    };
    const std::vector<Case> cases = {
        {"removes itself", true, false, {"remover", "later"}},
        {"removes a later one", false, true, {"remover"}},
        {"removes both", true, true, {"remover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Event<> event;
        std::vector<std::string> calls;
        // Both handles are declared before the subscriptions are made, because the first callback
        // refers to them by name and is called only once both are filled.
        Connection remover;
        Connection later;
        remover = event.Connect([&] {
            calls.push_back("remover");
            // The callback goes on reading its captures after ending its own subscription, so the
            // callable has to stay intact until it returns. The "removes both" case relies on
            // this.
            if (c.removeSelf) remover.Disconnect();
            if (c.removeLater) later.Disconnect();
        });
        later = event.Connect([&] { calls.push_back("later"); });
        event.Raise();
        EXPECT_EQ(calls, c.first);
        calls.clear();
        event.Raise();
        // What is left for the second raise follows from the flags: "removes itself" leaves only
        // "later", and "removes both" leaves nobody.
        std::vector<std::string> second;
        if (!c.removeSelf) second.push_back("remover");
        if (!c.removeLater) second.push_back("later");
        EXPECT_EQ(calls, second);
    }
}

TEST(EventTest, AnOwnerDestroyedDuringARaiseIsNotCalledAgain) {
    Event<> event;
    auto owner = std::make_unique<Object>();
    std::vector<std::string> calls;
    // Subscribed before the owner's callback, so the owner is gone by the time the raise would get
    // to it.
    Connection killer = event.Connect([&] {
        calls.push_back("killer");
        owner.reset();
    });
    event.Subscribe(*owner, [&] { calls.push_back("owned"); });
    event.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"killer"});
}

TEST(EventTest, ASubscriberAddedDuringARaiseRunsFromTheNextOne) {
    Event<> event;
    std::vector<std::string> calls;
    std::vector<Connection> added;
    Connection adder = event.Connect([&] {
        calls.push_back("adder");
        // The new connection is stored outside the callback, since a temporary one would end its
        // subscription at once. The check for empty keeps the second raise from adding another.
        if (added.empty()) added.push_back(event.Connect([&] { calls.push_back("added"); }));
    });
    event.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"adder"});
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "added"}));
}

// A callback may raise the event again: the inner raise calls everyone still there, and what
// ends in it, or before it, is not called by the outer raise either.
TEST(EventTest, ARaiseFromACallbackSeesWhatTheOuterRaiseSees) {
    Event<> event;
    std::vector<std::string> calls;
    auto owner = std::make_unique<Object>();
    Connection a, b, c, d;
    std::vector<Connection> added;
    bool nested = false;
    a = event.Connect([&] {
        calls.push_back("a");
        if (nested) return;
        nested = true;
        owner.reset();  // its subscription ends before the inner raise starts
        event.Raise();
    });
    b = event.Connect([&] {
        calls.push_back("b");
        c.Disconnect();
    });
    c = event.Connect([&] { calls.push_back("c"); });
    event.Subscribe(*owner, [&] { calls.push_back("owned"); });
    d = event.Connect([&] {
        calls.push_back("d");
        if (added.empty()) added.push_back(event.Connect([&] { calls.push_back("e"); }));
    });
    event.Raise();
    // The outer raise calls a, which starts the inner one: a, b, d. There b ends c, the owned one
    // is already gone, and e, added by d, has to wait. The outer raise then goes on with b and d,
    // and does not call e either, since e was added after it began.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b", "d", "b", "d"}));
    calls.clear();
    event.Raise();
    // The nested flag is still set, so a returns at once and no inner raise happens; e now takes
    // its turn at the end.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d", "e"}));
    d.Disconnect();
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "e"}));
}

// Subscriptions ended out of order, between raises and during one, leave the others in order.
TEST(EventTest, SubscriptionsEndedOutOfOrderLeaveTheRestInOrder) {
    Event<> event;
    std::vector<int> calls;
    // Sized up front so that the handles are never moved while callbacks refer to them by index.
    std::vector<Connection> connections(6);
    for (int i = 0; i < 6; ++i) {
        connections[i] = event.Connect([&, i] {
            calls.push_back(i);
            if (i == 0) {
                connections[5].Disconnect();
                connections[2].Disconnect();
            }
        });
    }
    connections[3].Disconnect();
    connections[1].Disconnect();
    event.Raise();
    // Ending 3 and 1 leaves 0, 2, 4 and 5. During the raise 0 ends 5 and 2, so only 4 is still to
    // be called.
    EXPECT_EQ(calls, (std::vector<int>{0, 4}));
    Connection later = event.Connect([&] { calls.push_back(6); });
    connections[4].Disconnect();
    calls.clear();
    event.Raise();
    // Callback 0 disconnects 5 and 2 a second time here, which must change nothing, and the late
    // subscriber 6 comes after the survivors.
    EXPECT_EQ(calls, (std::vector<int>{0, 6}));
}

// A subscriber may destroy whatever holds the event, in the middle of its raise.
TEST(EventTest, AnEventDestroyedByItsOwnSubscriberStopsTheRaise) {
    auto event = std::make_unique<Event<>>();
    std::vector<std::string> calls;
    Connection first = event->Connect([&] {
        calls.push_back("first");
        // Destroys the event while its Raise is still on the call stack, so once this callback
        // returns the raise may neither call second nor touch the event's members.
        event.reset();
    });
    Connection second = event->Connect([&] { calls.push_back("second"); });
    event->Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    // Both handles are destroyed after the event, so they have to know that it is gone.
    EXPECT_FALSE(second.Connected());
}

}  // namespace
