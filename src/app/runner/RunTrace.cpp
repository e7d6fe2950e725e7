/*
 * Reports a run to the sink as JSON lines, each built in a JsonLine and passed on when complete.
 * What happened in a frame comes from the FrameFacts passed in, while the racers, the leader and
 * the food count are read from the live game objects. New food goes through _unsized, the one list
 * kept between frames, until its size is known. Finish has to be called after the last Frame, or
 * food still waiting in that list leaves no record.
 */
#include "app/runner/RunTrace.h"

#include "app/runner/JsonLine.h"
#include "common/FrameFacts.h"
#include "hud/UIProgressController.h"
#include "level/FoodController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"
#include "session/GemlarkAnalyticsHandler.h"

namespace app {

using namespace platform;
using game::FoodController;
using game::FrameFacts;
using game::PlayerController;
using game::PlayerControlType;

namespace {

const char* NewsText(FrameFacts::LevelNews news) {
    switch (news) {
        case FrameFacts::LevelNews::Started:
            return "started";
        case FrameFacts::LevelNews::Failed:
            return "failed";
        case FrameFacts::LevelNews::Complete:
            return "complete";
    }
    return "";
}

}  // namespace

void RunTrace::Run(uint64_t seed, const std::string& scene) {
    JsonLine run;
    run.Add("t", "run");
    run.AddRaw("seed", std::to_string(seed));  // all 64 bits; the clock's, when none was given
    run.Add("scene", scene);
    _sink(run.Text());
}

// NewItems must come before SizedItems: it queues this frame's food, and SizedItems writes at once
// what already has a size. The other way round, those records would slip to the next frame's
// lines.
void RunTrace::Frame(const Engine& engine, const FrameFacts& facts) {
    const int64_t frame = engine.FrameCount();
    Racers(engine);
    Contacts(frame, facts);
    NewItems(frame, facts);
    SizedItems(false);
    Arrivals(frame, facts);
    Arcs(frame, facts);
    Reports(frame, facts);
}

void RunTrace::Finish() {
    // Passing true also writes the pieces whose full size is still 0, with their current scale as
    // the size.
    SizedItems(true);
}

void RunTrace::Racers(const Engine& engine) {
    std::string racers = "[";
    for (const Ref<PlayerController>& racer : PlayerController::Players()) {
        if (!racer) continue;
        JsonLine r;
        r.Add("name", racer->Name())
            .Add("kind", racer->ControlType() == PlayerControlType::Real ? "Real" : "Fake")
            .Add("pos", racer->Owner().Position())
            .Add("scale", racer->Owner().LocalScale().z)
            .Add("target", racer->TargetScale().z);
        // The text starts as "[", so a length above 1 means a racer is already in it and a comma
        // is due. Counting the loop's turns would not do, as empty references are skipped.
        racers += (racers.size() > 1 ? "," : "") + r.Text();
    }
    racers += "]";
    JsonLine line;
    line.Add("t", "frame").Add("f", engine.FrameCount()).Add("time", engine.Time());
    line.AddRaw("racers", racers);
    // The leader is written as null both when there is no progress controller and when it has no
    // leader, so the field is present in each frame line.
    const game::UIProgressController* progress = game::UIProgressController::Instance().Get();
    if (progress && progress->Leader())
        line.Add("leader", progress->Leader()->Name());
    else
        line.AddNull("leader");
    line.Add("foods", static_cast<int>(FoodController::GetAllFoods().size()));
    _sink(line.Text());
}

void RunTrace::Contacts(int64_t frame, const FrameFacts& facts) {
    for (const FrameFacts::FoodContact& contact : facts.contacts) {
        JsonLine line;
        line.Add("t", contact.eaten ? "eat" : "bump")
            .Add("f", frame)
            .Add("racer", contact.racer)
            .Add("size", contact.size);
        _sink(line.Text());
    }
}

void RunTrace::NewItems(int64_t frame, const FrameFacts& facts) {
    for (const FrameFacts::NewItem& made : facts.newItems) {
        // Templates, and items gone again in their own frame, are not in play.
        const GameObject* item = made.item.Get();
        FoodController* food = item ? item->GetComponent<FoodController>() : nullptr;
        if (!food || !item->ActiveInHierarchy() || item->IsDestroying()) continue;
        // Frame and position are stored now, because the record may be written frames later, when
        // the item can be somewhere else.
        _unsized.push_back({Ref<FoodController>(food), frame, item->Position(), made.piece});
    }
}

// A food record gives the size the eat test will compare: an item's full size, not the start of
// its grow-in, and a piece's size from its throw, which comes a physics step after its burst. So
// a piece's record may follow a later frame's, still naming the frame the piece appeared in.
void RunTrace::SizedItems(bool all) {
    for (auto it = _unsized.begin(); it != _unsized.end();) {
        FoodController* food = it->food.Get();
        // Only a piece waits for its size. Other food with a full size of 0 is written at once
        // with its scale, and a reference that has become empty falls through to the erase without
        // a record.
        if (!all && food && it->piece && food->FullSize() == 0) {
            ++it;
            continue;
        }
        if (food) {
            // Items laid out in the scene itself do not grow in: their size is their scale.
            const float size =
                food->FullSize() > 0 ? food->FullSize() : food->Owner().LocalScale().z;
            JsonLine line;
            line.Add("t", "food")
                .Add("f", it->frame)
                .Add("pos", it->position)
                .Add("size", size)
                .Add("piece", it->piece);
            _sink(line.Text());
        }
        it = _unsized.erase(it);
    }
}

void RunTrace::Arrivals(int64_t frame, const FrameFacts& facts) {
    for (const FrameFacts::Arrival& arrival : facts.arrivals) {
        JsonLine line;
        line.Add("t", "finish").Add("f", frame);
        line.Add("racer", arrival.racer).Add("place", arrival.place);
        _sink(line.Text());
    }
}

void RunTrace::Arcs(int64_t frame, const FrameFacts& facts) {
    for (const FrameFacts::ArcLit& arc : facts.arcsLit) {
        JsonLine line;
        line.Add("t", "arc").Add("f", frame).Add("threshold", arc.threshold);
        _sink(line.Text());
    }
}

void RunTrace::Reports(int64_t frame, const FrameFacts& facts) {
    for (const FrameFacts::LevelReport& report : facts.levelReports) {
        // A level's end gives two lines, the screen before the report; a start gives only the
        // report. News other than Started and Complete counts as a loss here.
        if (report.news != FrameFacts::LevelNews::Started) {
            JsonLine screen;
            screen.Add("t", "screen").Add("f", frame);
            screen.Add("screen", report.news == FrameFacts::LevelNews::Complete ? "win" : "lose");
            const game::GameController* game = game::GameController::Instance().Get();
            screen.Add("caption", game ? game->EndCaption() : std::string());
            _sink(screen.Text());
        }
        JsonLine line;
        line.Add("t", "report").Add("f", frame);
        line.Add("kind", NewsText(report.news))
            .Add("level", game::GemlarkAnalyticsHandler::GetLevelId(report.level));
        _sink(line.Text());
    }
}

}  // namespace app
