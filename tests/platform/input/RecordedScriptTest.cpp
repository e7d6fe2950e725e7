// What a recorded race adds to an input script: the seed, the frame times, whether a person
// played; read back exactly, and refused by name when malformed.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/ScriptedInput.h"

using platform::InputScriptError;
using platform::ScriptedInput;

namespace {

// Feeds small JSON scripts to ScriptedInput::FromText and checks both outcomes. A well-formed text
// comes back as a script whose seed, person flag and frame times are compared exactly. A malformed
// one must throw InputScriptError, whose message is searched for the place and the field.
TEST(RecordedScript, KeepsSeedFrameTimesAndWhoPlayed) {
    const auto script = ScriptedInput::FromText(
        R"({"screen": [540, 960], "seed": 9007199254740991, "person": true,
            "frameTimes": [0.0450000018, 0.00800000038, 0.333333343], "events": []})",
        "race.json");
    // The seed is 2^53 - 1, the top of the range in which a double still tells each whole number
    // from its neighbours.
    EXPECT_EQ(script->Seed(), 9007199254740991u);
    EXPECT_TRUE(script->ByPerson());
    EXPECT_EQ(script->RecordedFrames(), 3);
    // Frames count from 1. Nine significant digits are enough to restore a float exactly, so
    // 0.333333343 must equal 1.0f / 3.0f with no tolerance.
    EXPECT_EQ(script->FrameTime(1, 0), 0.045f);
    EXPECT_EQ(script->FrameTime(3, 0), 1.0f / 3.0f);
    // The second argument comes back for a frame outside the recording: 4 is past the three
    // recorded, and 0 lies before the first.
    EXPECT_EQ(script->FrameTime(4, 0.5f), 0.5f) << "past the recording, the host's own";
    EXPECT_EQ(script->FrameTime(0, 0.5f), 0.5f);

    const auto plain = ScriptedInput::FromText(R"({"events": []})", "plain.json");
    EXPECT_FALSE(plain->Seed().has_value());
    EXPECT_FALSE(plain->ByPerson());
    EXPECT_EQ(plain->RecordedFrames(), 0);
}

TEST(RecordedScript, RefusesMalformedRecordingFieldsByName) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"seed": -1, "events": []})", "field 'seed': expected a whole number from 0"},
        {R"({"seed": 1.5, "events": []})", "field 'seed': expected a whole number from 0"},
        {R"({"person": 1, "events": []})", "field 'person': expected true or false"},
        {R"({"frameTimes": 0.016, "events": []})", "field 'frameTimes': expected an array"},
        {R"({"frameTimes": [0.016, 0], "events": []})",
         "field 'frameTimes': frame 2: expected a number of seconds above 0"},
        {R"({"frameTimes": [0.016, "x"], "events": []})", "frame 2: expected a number"},
        {R"({"frameTimes": [1e300], "events": []})",
         "frame 1: expected a number of seconds above 0, within 3.4e38"},
        // Only its frame times say where a person's race ended.
        {R"({"person": true, "events": []})",
         "field 'person': a person's race needs its frame times"},
    };
    for (const Case& c : cases) {
        try {
            ScriptedInput::FromText(c.text, "race.json");
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const InputScriptError& e) {
            // Reached only when the text was refused; an accepted text has already failed at
            // ADD_FAILURE.
            const std::string message = e.what();
            EXPECT_NE(message.find("race.json: line 1: "), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

}  // namespace
