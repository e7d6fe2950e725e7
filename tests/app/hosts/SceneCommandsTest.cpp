// --describe and --check-scene: what a designer reads of a scene without opening its file.
#include "app/hosts/SceneCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Support.h"
#include "app/hosts/ExitCode.h"
#include "app/runner/GameComponents.h"
#include "app/runner/RunOptions.h"

namespace {

namespace fs = std::filesystem;

// The object, component and reference counts expected of --check-scene below are this level's own,
// so adding to the level or taking from it changes those numbers.
const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

// A template with a child, a bar whose slider points at its fill, a second root of the same
// name (which no path reaches) and a slider that points nowhere.
const char* const Fixture = R"({"name": "fixture",
 "templates": [{"name": "Crumb", "components": [{"type": "MeshRenderer", "_mesh": "Food1"}],
                "children": [{"name": "Bit"}]}],
 "objects": [{"name": "Bar", "components": [{"type": "RectTransform"},
                                            {"type": "Slider", "_fillRect": "Bar/Fill"}],
              "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]},
             {"name": "Bar", "tag": "Second"},
             {"name": "Empty", "components": [{"type": "Slider", "_fillRect": null}]}]})";

// Runs the commands in-process, on a small scene written anew for each test. The tests keep the
// scene's path as the string they pass in, because the reports open with that same text and the
// expected output is built from it.
class SceneCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types are registered before any scene is read: the files give them only as
        // text, such as "Slider" or "MeshRenderer".
        app::RegisterGameComponents();
        _dir = testing_support::FreshTestFolder("snack-scene-commands");
        _fixture = (_dir / "fixture.json").string();
        testing_support::WriteAll(_fixture, Fixture);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path _dir;
    std::string _fixture;
};

// The lines of a text that start with a prefix (after their indentation).
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline gives npos here: substr then takes the rest of the text,
        // and the loop ends below. After a final newline, at equals the text's size, so no empty
        // line is added.
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t first = line.find_first_not_of(' ');
        // A blank line has no first character and is skipped. compare stops at the line's end, so
        // a line shorter than the prefix does not match, but a longer name that begins with the
        // prefix does.
        if (first != std::string::npos && line.compare(first, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(first));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

TEST_F(SceneCommands, TheTreeNamesEveryObjectByItsPathTemplatesFirst) {
    const app::SceneCommandOutput said = app::DescribeSceneCommand(_fixture, {}, "");
    EXPECT_EQ(said.exitCode, app::ExitOk) << said.err;
    // The 6 objects are Crumb, Crumb/Bit, Bar, Bar/Fill, the second Bar and Empty; Bit counts as
    // an object but not as a template. Of the two sliders only Bar's holds a reference, since
    // Empty's _fillRect is null. The whole text is compared, so order and indentation matter too.
    EXPECT_EQ(said.out, _fixture +
                            ": 6 objects (1 template), 5 components, 1 reference\n"
                            "templates:\n"
                            "  Crumb  MeshRenderer\n"
                            "    Crumb/Bit\n"
                            "objects:\n"
                            "  Bar  RectTransform, Slider\n"
                            "    Bar/Fill  RectTransform\n"
                            "  Bar  (not reachable: an earlier object has its path)\n"
                            "  Empty  Slider\n");
}

TEST_F(SceneCommands, CheckSceneSaysWhatItCheckedAndCountsOnlyReferencesThatPointSomewhere) {
    app::SceneCommandOutput said = app::CheckSceneCommand(_fixture, {});
    EXPECT_EQ(said.exitCode, app::ExitOk) << said.err;
    EXPECT_EQ(said.out, _fixture + ": ok: 6 objects (1 template), 5 components, 1 reference\n");

    // The level: both racers' settings records and the arcs' arrays hold references too.
    said = app::CheckSceneCommand(LevelPath, {"Level:LevelController._startOffset=40"});
    EXPECT_EQ(said.exitCode, app::ExitOk) << said.err;
    EXPECT_EQ(said.out, LevelPath +
                            ": ok with 1 --set value: 156 objects (2 templates), 249 components, "
                            "85 references\n");

    // A value from --set is checked like one in the file: 0 is below the least _chainMinLenght
    // allowed, which is 1. The refusal names the field on the error side and leaves the normal
    // output empty.
    said = app::CheckSceneCommand(LevelPath, {"Level:LevelController._chainMinLenght=0"});
    EXPECT_EQ(said.exitCode, app::ExitRefused);
    EXPECT_EQ(said.out, "");
    EXPECT_NE(said.err.find("_chainMinLenght"), std::string::npos) << said.err;
}

TEST_F(SceneCommands, AnObjectShowsEachFieldWithTypeValueUnitAndMeaning) {
    const app::SceneCommandOutput said =
        app::DescribeSceneCommand(LevelPath, {"Level:LevelController._startOffset=40.5"}, "Level");
    ASSERT_EQ(said.exitCode, app::ExitOk) << said.err;
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // with these two lines. The same idiom is used for the other headings below.
    EXPECT_EQ(said.out.rfind("Level\n  active, layer \"Default\"\n", 0), 0u) << said.out;
    // The value as --set left it, the unit and the meaning from the component's field list.
    EXPECT_EQ(LinesStarting(said.out, "_startOffset"),
              std::vector<std::string>{"_startOffset             float      40.5    units of z: "
                                       "from the start marker to the first row"});
    EXPECT_EQ(LinesStarting(said.out, "_foodTemplate"),
              std::vector<std::string>{"_foodTemplate            ref object Food    the template "
                                       "every food item is copied from"});
    // Exactly one line: the field is listed, and nothing else on Level has a field that starts
    // this way.
    EXPECT_EQ(LinesStarting(said.out, "_chainMaxLenght").size(), 1u);

    // A record's fields follow its name, one deeper, as --set joins them with a dot; a field
    // with no note shows its type and value only; a template says it is one.
    const std::string bot = app::DescribeSceneCommand(LevelPath, {}, "Racers/BotLeft").out;
    // The dot is part of the record's heading, which is printed once, however many fields the
    // record has.
    EXPECT_EQ(LinesStarting(bot, "_fakeControlSettings.").size(), 1u) << bot;
    const std::vector<std::string> rubber = LinesStarting(bot, "_rubberBandMultiplier");
    // An assertion rather than an expectation, because rubber[0] is read next and must exist.
    ASSERT_EQ(rubber.size(), 1u) << bot;
    EXPECT_NE(rubber[0].find("float"), std::string::npos) << rubber[0];
    EXPECT_NE(rubber[0].find("per unit of z: "), std::string::npos) << rubber[0];
    // A field with fixed choices shows them as its type. The 55 characters cover the name, type,
    // value and the space after it, so the wording of the note that follows is left free.
    EXPECT_EQ(LinesStarting(bot, "_controlType")[0].substr(0, 55),
              "_controlType                   Real|Fake        \"Fake\" ");
    // The padding is compared as well, and it differs between components: _isTrigger is followed
    // by one space here, _drag below by twelve.
    EXPECT_EQ(LinesStarting(bot, "_isTrigger"),
              std::vector<std::string>{"_isTrigger bool      false"});
    EXPECT_EQ(LinesStarting(bot, "_drag"),
              std::vector<std::string>{
                  "_drag            float 0      1/s: each step v <- v / (1 + drag * dt)"});
    EXPECT_EQ(app::DescribeSceneCommand(_fixture, {}, "Crumb").out.rfind("Crumb  (template)\n", 0),
              0u);
}

TEST_F(SceneCommands, AnUnknownObjectIsNamedWithTheNearestPaths) {
    struct Case {
        std::string asked;
        std::string says;
    };
    // Each text is looked for inside the error message. "level" differs from Level only in case
    // and still gets a hint. Star2 has several near paths, joined by a comma and a final "or"; the
    // last of them is left open here. Quux is near nothing, so the message points to plain
    // --describe instead of guessing.
    const std::vector<Case> cases = {
        {"Racers/Playr",
         "no object 'Racers/Playr' in " + LevelPath + "; did you mean Racers/Player?"},
        {"level", "no object 'level' in " + LevelPath + "; did you mean Level?"},
        {"Racers/Player/Star2", "did you mean Racers/Player/Star0, Racers/Player/Star1 or "},
        {"Quux", "no object 'Quux' in " + LevelPath + "; --describe alone lists every object\n"},
    };
    for (const Case& c : cases) {
        const app::SceneCommandOutput said = app::DescribeSceneCommand(LevelPath, {}, c.asked);
        EXPECT_EQ(said.exitCode, app::ExitRefused) << c.asked;
        // A refusal writes nothing to the normal output, so a script reading it does not take an
        // error for a description.
        EXPECT_EQ(said.out, "") << c.asked;
        EXPECT_NE(said.err.find(c.says), std::string::npos) << said.err;
    }
}

TEST(DescribeAndWatchOptions, TheObjectAfterDescribeIsOptionalAndWatchWantsAWindow) {
    struct Case {
        std::vector<const char*> args;
        std::string object, scene;
    };
    // The argument after --describe may be an object or a scene: Racers/Player is taken as an
    // object, my.json as a scene. In the last row an option, --set, follows --describe, so no
    // object is taken and the scene given earlier stands.
    const std::vector<Case> cases = {
        {{"--describe"}, "", ""},
        {{"--describe", "Racers/Player"}, "Racers/Player", ""},
        {{"--describe", "my.json"}, "", "my.json"},
        {{"--describe", "Level", "my.json"}, "Level", "my.json"},
        {{"my.json", "--describe", "--set", "Level:LevelController._startOffset=2"}, "", "my.json"},
    };
    for (const Case& c : cases) {
        // The first entry is the program's name, as main receives it; the counts 2 and 3 passed
        // further down include it too.
        std::vector<const char*> argv = {"snacksprint"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh options for each case, so that an object or scene from one row cannot linger into
        // the next.
        app::RunOptions options;
        std::string error;
        ASSERT_TRUE(
            app::ParseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << error;
        EXPECT_TRUE(options.describe);
        EXPECT_EQ(options.describeObject, c.object);
        EXPECT_EQ(options.scenePath, c.scene);
    }
    app::RunOptions options;
    std::string error;
    const char* watch[] = {"snacksprint", "--watch"};
    EXPECT_TRUE(app::ParseRunOptions(2, watch, options, error));
    EXPECT_TRUE(options.watch);
    const char* headless[] = {"snacksprint", "--headless", "--watch"};
    EXPECT_FALSE(app::ParseRunOptions(3, headless, options, error));
    EXPECT_EQ(error,
              "--watch needs a window: a headless run reads its scene once (leave out --headless)");
}

// The same requests made to the built program through a shell, which adds what the in-process
// tests go round: reading the arguments, printing, and the process's exit code. The 2>&1 joins the
// error stream to the text read back, so that messages can be compared.
TEST_F(SceneCommands, TheProgramTakesAnObjectOrASceneAfterDescribeAndRefusesWatchWithoutAWindow) {
    const std::string app = SNACK_APP_PATH;
    // None of the runs below should end with -1, so a code that was not filled in fails the check.
    int code = -1;
    std::string out =
        testing_support::CommandOutput(app + " --describe Bar/Fill " + _fixture + " 2>&1", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out.rfind("Bar/Fill\n", 0), 0u) << out;
    out = testing_support::CommandOutput(app + " --describe " + _fixture + " 2>&1", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out.rfind(_fixture + ": 6 objects", 0), 0u) << out;
    out = testing_support::CommandOutput(app + " --describe Nothing " + _fixture + " 2>&1", code);
    // 2 is the exit code of a refused request, as opposed to 1 for a run that failed.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out, "--describe: no object 'Nothing' in " + _fixture +
                       "; --describe alone lists every object\n");

    out = testing_support::CommandOutput(app + " --watch --headless 2>&1", code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("--watch needs a window"), std::string::npos) << out;
    // Both display variables are removed, so the program is not led to the display of whoever runs
    // the tests. Should a window open all the same, --frames 5 ends the run instead of leaving the
    // test waiting.
    out = testing_support::CommandOutput(
        "env -u DISPLAY -u WAYLAND_DISPLAY " + app + " --watch --frames 5 2>&1", code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("--watch needs a window, and none could be opened"), std::string::npos)
        << out;
}

}  // namespace
