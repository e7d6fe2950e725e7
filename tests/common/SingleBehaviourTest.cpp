/*
 * Checks which object a behaviour's shared instance names, and when a cancelled handler stops a
 * running routine. A scene with two boards is loaded twice, so the instance is tested within one
 * scene and across a reload, while a routine that counts its steps shows when a cancel takes
 * effect.
 */
#include <gtest/gtest.h>

#include "Support.h"
#include "common/ProcessHandler.h"
#include "common/SingleBehaviour.h"

using namespace platform;
using game::ProcessHandler;
using game::SingleBehaviour;

namespace {

class Board : public SingleBehaviour<Board> {
public:
    int id = 0;
    // Reads the instance during its own created hook, as readers in the game do.
    void Created() override { sawSelfAtCreation = Instance() == Ref<Board>(this); }
    bool sawSelfAtCreation = false;
};

class Mover : public Component {
public:
    int work = 0;
    Routine Move(std::shared_ptr<ProcessHandler> handler) {
        for (;;) {
            // Checked before the count, so a step resumed after a cancel ends the routine without
            // adding to work. With a null handler the loop has no way to end itself.
            if (handler && handler->Cancelled()) co_return;
            ++work;
            co_await NextFrame();
        }
    }
};

TEST(SingleBehaviour, InstanceIsTheLastConstructedAndDiesWithItsScene) {
    Engine engine;
    Board* first = nullptr;
    Board* second = nullptr;
    engine.AddScene("level", [&](Scene& s) {
        first = s.CreateObject("a")->AddComponent<Board>();
        second = s.CreateObject("b")->AddComponent<Board>();
    });
    engine.LoadScene(0);
    EXPECT_TRUE(Board::Instance() == Ref<Board>(second));
    // Both boards exist before the first one's created hook runs, so that hook already finds the
    // second.
    EXPECT_FALSE(first->sawSelfAtCreation);
    EXPECT_TRUE(second->sawSelfAtCreation);

    Ref<Board> old = Board::Instance();
    engine.LoadScene(0);  // the scene is loaded again
    // A reference kept from the earlier load turns empty once its board is gone.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Board::Instance());
    EXPECT_TRUE(Board::Instance() == Ref<Board>(second));  // the new scene's second board
    EXPECT_TRUE(second->sawSelfAtCreation);
}

TEST(ProcessHandler, CancelIsFinalAndStopsTheRoutineAtItsNextStep) {
    auto fresh = ProcessHandler::New();
    EXPECT_FALSE(fresh->Cancelled());
    fresh->Cancel();
    fresh->Cancel();
    EXPECT_TRUE(fresh->Cancelled());
    EXPECT_NE(ProcessHandler::New(), fresh);
    EXPECT_FALSE(ProcessHandler::New()->Cancelled());

    Mover* mover = nullptr;
    testing_support::TestWorld w(
        [&](Scene& s) { mover = s.CreateObject("m")->AddComponent<Mover>(); });
    auto handler = ProcessHandler::New();
    const RoutineHandle routine = mover->StartRoutine(mover->Move(handler));
    w.Frames(2);
    // One step runs inside StartRoutine and one in each of the two frames: 1 + 2 = 3.
    EXPECT_EQ(mover->work, 3);
    handler->Cancel();  // while the routine waits
    w.Frames(2);
    EXPECT_EQ(mover->work, 3);
    EXPECT_FALSE(mover->IsRoutineRunning(routine));
}

}  // namespace
