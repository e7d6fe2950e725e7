/*
 * Checks how pointer events reach game code from two sources, one fed by a JSON script and one
 * driven by direct calls. InputWorld gives a source to a test engine and puts a PointerLog into
 * its scene; running frames makes the log record what the static Input calls report in each
 * update. The tests compare that record with the frames they expect, so entry i belongs to frame i
 * + 1. Rejected scripts need no world: ScriptError turns the loader's exception into text that can
 * be searched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Support.h"
#include "platform/input/ManualInput.h"
#include "platform/input/ScriptedInput.h"

using namespace platform;

namespace {

// What the game saw of the pointer in each frame's update.
class PointerLog : public Component {
public:
    // down and up mark a change within the frame, while held is the state the frame ends in. A
    // press and a release in one frame therefore give down and up true with held false.
    struct Seen {
        bool down, held, up;
        Vector2 position;
    };
    void Update() override {
        // The values are placed by position, so this order must match the fields of Seen; swapping
        // two of the bools would still compile.
        seen.push_back({Input::PointerDown(), Input::PointerHeld(), Input::PointerUp(),
                        Input::PointerPosition()});
    }
    std::vector<Seen> seen;
};

class InputWorld {
public:
    // The setup callback has filled in log by the time the world is built, and the source goes in
    // afterwards, before a test runs its first frame.
    explicit InputWorld(std::unique_ptr<InputSource> source)
        : world([this](Scene& s) { log = s.CreateObject("log")->AddComponent<PointerLog>(); }) {
        world.engine.SetInputSource(std::move(source));
    }
    // Must stay declared above world. Members are initialized in declaration order, so below it
    // this nullptr would overwrite the pointer that the setup callback stored.
    PointerLog* log = nullptr;
    testing_support::TestWorld world;
};

// Only InputScriptError is caught, so a loader that throws some other type fails the test instead
// of having its message compared.
std::string ScriptError(const std::string& text) {
    try {
        ScriptedInput::FromText(text, "in.json");
    } catch (const InputScriptError& e) {
        return e.what();
    }
    return "";
}

TEST(InputScript, ReportsDownHeldAndUpInTheFramesTheEventsAreDue) {
    // 0.02 s frames: frame 5 ends at 0.0999999977 s, which the 0.1 s event must still catch.
    InputWorld w(ScriptedInput::FromText(R"({"screen": [720, 1280], "events": [
        {"frame": 2, "type": "down", "x": 100, "y": 200},
        {"time": 0.1, "type": "move", "x": 150, "y": 250},
        {"frame": 7, "type": "up"},
        {"time": 0.16, "type": "move", "x": 10, "y": 20},
        {"frame": 9, "type": "down", "x": 30, "y": 40},
        {"frame": 9, "type": "up", "x": 35, "y": 45},
        {"frame": 11, "type": "down", "x": 1, "y": 2}]})",
                                         "in.json"));
    w.world.Frames(12, 0.02f);
    struct Row {
        bool down, held, up;
        Vector2 position;
    };
    // The release in frame 7 gives no place, so the pointer stays at {150, 250}. The move at 0.16
    // s falls in frame 8 (8 x 0.02) and shifts the pointer although it is not held. Frame 9 holds
    // both a press at {30, 40} and a release at {35, 45}, and only the later place is seen.
    const Row expected[] = {
        {false, false, false, {0, 0}},    {true, true, false, {100, 200}},
        {false, true, false, {100, 200}}, {false, true, false, {100, 200}},
        {false, true, false, {150, 250}}, {false, true, false, {150, 250}},
        {false, false, true, {150, 250}}, {false, false, false, {10, 20}},
        {true, false, true, {35, 45}},    {false, false, false, {35, 45}},
        {true, true, false, {1, 2}},      {false, true, false, {1, 2}},
    };
    // Stops the test on a wrong count, since the loop below indexes the log by the expected rows.
    ASSERT_EQ(w.log->seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PointerLog::Seen& s = w.log->seen[i];
        const Row& e = expected[i];
        EXPECT_EQ(s.down, e.down) << "frame " << i + 1;
        EXPECT_EQ(s.held, e.held) << "frame " << i + 1;
        EXPECT_EQ(s.up, e.up) << "frame " << i + 1;
        EXPECT_EQ(s.position, e.position) << "frame " << i + 1;
    }
    EXPECT_EQ(Input::ScreenWidth(), 720);
    EXPECT_EQ(Input::ScreenHeight(), 1280);
    // The cast is unchecked and holds because this test itself passed in a ScriptedInput.
    const auto* script = static_cast<const ScriptedInput*>(w.world.engine.GetInputSource());
    EXPECT_TRUE(script->Finished());
}

// Events are taken in list order, not sorted by when they are due. The loader refuses an event
// earlier than one before it with the same key, but accepts a frame followed by an earlier time,
// as here.
TEST(InputScript, AnEventWaitsForTheOneBeforeItAndTheScreenHasADefault) {
    // The time-keyed release is long due at frame 3 but comes after the frame-3 press.
    InputWorld w(ScriptedInput::FromText(R"({"events": [
        {"frame": 3, "type": "down", "x": 1, "y": 1}, {"time": 0, "type": "up"}]})",
                                         "in.json"));
    w.world.Frames(3);
    EXPECT_FALSE(w.log->seen[1].up);
    // Both events land in frame 3, the press by its own key and the release as soon as the press
    // no longer blocks it.
    EXPECT_TRUE(w.log->seen[2].down && w.log->seen[2].up);
    EXPECT_EQ(Input::ScreenWidth(), 1080);
    EXPECT_EQ(Input::ScreenHeight(), 1920);
}

TEST(InputScript, BrokenScriptsNameTheFileTheEventLineAndTheField) {
    struct Case {
        std::string text;
        // A part of the message, not the whole: some cases stop early so that the rest of the
        // wording stays free to change.
        std::string expected;
    };
    const std::string ok = R"({"frame": 1, "type": "down", "x": 1, "y": 2})";
    // Line 1 opens the list, so the n-th event line below is line n + 1.
    auto script = [](const std::vector<std::string>& events) {
        std::string text = "{\"events\": [\n";
        // The line break goes before each event but the first, so a one-line event never shares
        // its line with another.
        for (size_t i = 0; i < events.size(); ++i) text += (i ? ",\n" : "") + events[i];
        return text + "\n]}";
    };
    // Columns count from 1: in the second line of the "not valid JSON" case the stray brace is
    // character 12. In the nesting case 24 characters come before the brackets and the outer
    // object is level 1, so bracket 512, at column 536, opens level 513. The number 1e999
    // overflows even a double and is reported with a column, while -1e39 fits a double but not a
    // float and is reported by event and field.
    const Case cases[] = {
        {script({ok, R"({"frame": 2, "type": "move", "x": "left", "y": 2})"}),
         "in.json: line 3: event 2: field 'x': expected a number"},
        {script({ok, ok, R"({"frame": 2, "type": "down", "x": 1})"}),
         "in.json: line 4: event 3: field 'y': missing"},
        {script({R"({"frame": 2, "type": "up", "y": 1})"}), "line 2: event 1: field 'x': missing"},
        {script({R"({"frame": 2, "type": "down"})"}), "line 2: event 1: field 'x': missing"},
        {script({R"({"frame": 2, "x": 1, "y": 1})"}), "line 2: event 1: field 'type': missing"},
        {script({R"({"frame": 2, "type": "tap", "x": 1, "y": 1})"}),
         "line 2: event 1: field 'type': expected \"down\", \"move\" or \"up\""},
        {script({R"({"frame": 2, "type": 3, "x": 1, "y": 1})"}), "field 'type': expected"},
        {script({R"({"frame": 2, "type": "down", "x": 1, "y": 1, "z": 0})"}),
         "line 2: event 1: field 'z': no such field"},
        {script({R"({"frame": 2, "time": 1, "type": "up"})"}), "event 1: field 'time': an event"},
        {script({R"({"type": "up"})"}), "event 1: field 'frame': missing"},
        {script({R"({"frame": -3, "type": "up"})"}), "event 1: field 'frame': expected a whole"},
        {script({R"({"frame": 0, "type": "up"})"}), "event 1: field 'frame': expected a whole"},
        {script({R"({"frame": 2.5, "type": "up"})"}), "event 1: field 'frame': expected a whole"},
        {script({R"({"time": -1, "type": "up"})"}), "event 1: field 'time': expected a number"},
        {script({R"({"time": "soon", "type": "up"})"}), "event 1: field 'time': expected"},
        {script({R"({"frame": 5, "type": "up"})", R"({"frame": 4, "type": "up"})"}),
         "line 3: event 2: field 'frame': earlier than frame 5"},
        {script({R"({"time": 2, "type": "up"})", R"({"time": 1, "type": "up"})"}),
         "line 3: event 2: field 'time': earlier"},
        {script({"5"}), "line 2: event 1: expected an object"},
        // Brackets inside texts and an event spread over lines must not throw the lines off.
        {script({"{\"frame\": 1,\n \"type\": \"up\", \"note\": \"}],{\\\"[\"}",
                 R"({"frame": 1, "type": "move", "x": true, "y": 1})"}),
         "line 2: event 1: field 'note': no such field\nin.json: line 4: event 2: field 'x': "
         "expected a number"},
        {"{\"events\": [],\n \"screen\": [1080]}", "in.json: line 2: field 'screen': expected"},
        {"{\"events\": [],\n \"screen\": [0, 100]}", "line 2: field 'screen': expected"},
        {"{\"events\": [],\n \"speed\": 3}", "in.json: line 2: field 'speed': no such field"},
        {"{\"events\": {}}", "in.json: line 1: field 'events': expected an array"},
        {"{}", "in.json: line 1: field 'events': missing"},
        {"[]", "in.json: line 1: expected an object"},
        {"{\"events\": [\n {\"frame\": }]}", "in.json: line 2, column 12: not valid JSON"},
        {script({ok, R"({"frame": 2, "type": "move", "x": 1e999, "y": 2})"}),
         "in.json: line 3, column 35: field 'x': the number 1e999 is too large"},
        {script({R"({"frame": 2, "type": "move", "x": 1, "y": -1e39})"}),
         "in.json: line 2: event 1: field 'y': expected a number within 3.4e38"},
        {script({R"({"frame": 1e999, "type": "up"})"}), "field 'frame': the number 1e999 is too"},
        {"{\"events\": [], \"extra\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
         "in.json: line 1, column 536: arrays and objects nest more than 512 levels deep"},
    };
    for (const Case& c : cases) {
        const std::string error = ScriptError(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << "script:\n"
            << c.text << "\nexpected: " << c.expected << "\n     got: " << error;
    }
}

TEST(InputScript, ScriptFilesAreReadAndAMissingOneIsNamed) {
    const std::string path = ::testing::TempDir() + "input_script_test.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(path) << R"({"events": [{"frame": 1, "type": "down", "x": 3, "y": 4}]})";
    EXPECT_EQ(ScriptedInput::FromFile(path)->EventCount(), 1u);
    // Deleting the file just loaded gives a path that is known to be missing for the second half.
    std::remove(path.c_str());
    try {
        ScriptedInput::FromFile(path);
        ADD_FAILURE() << "a missing script loaded";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(InputManual, EventsTakeEffectAtTheNextFrame) {
    auto owned = std::make_unique<ManualInput>();
    // Stays valid after the move below, because moving the unique_ptr hands over ownership without
    // relocating the object.
    ManualInput& input = *owned;
    InputWorld w(std::move(owned));
    input.SetScreen(640, 960);
    input.Press(10, 20);
    EXPECT_FALSE(w.world.engine.Pointer().held) << "nothing changes before the next frame";
    // Two frames, to show that down lasts for the first only while held carries on into the
    // second.
    w.world.Frames(2);
    input.Move(30, 40);
    input.Release();
    w.world.Frames(1);
    // Both calls come before the next frame, so frame 4 must report the whole tap, and the frame
    // after it must show all three flags cleared.
    input.Press(50, 60);
    input.Release();
    w.world.Frames(2);
    const auto& seen = w.log->seen;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up);
    EXPECT_EQ(seen[0].position, Vector2(10, 20));
    EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].up);
    EXPECT_TRUE(!seen[2].down && !seen[2].held && seen[2].up);
    EXPECT_EQ(seen[2].position, Vector2(30, 40));
    EXPECT_TRUE(seen[3].down && !seen[3].held && seen[3].up);
    EXPECT_EQ(seen[3].position, Vector2(50, 60));
    EXPECT_TRUE(!seen[4].down && !seen[4].held && !seen[4].up);
    EXPECT_EQ(Input::ScreenWidth(), 640);
    EXPECT_EQ(Input::ScreenHeight(), 960);
}

}  // namespace
