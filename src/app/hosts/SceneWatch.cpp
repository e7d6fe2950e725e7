#include "app/hosts/SceneWatch.h"

#include <cstdio>

#include "app/runner/GameRunner.h"
#include "platform/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"
#include "session/GameController.h"

namespace app {

using namespace platform;

SceneWatch::SceneWatch(std::string path, std::vector<std::string> sets)
    : _path(std::move(path)), _sets(std::move(sets)), _stamp(FileStamp::Of(_path)) {
    std::string text, error;
    if (ReadSceneText(_path, text, error)) _good = std::make_shared<std::string>(std::move(text));
}

std::function<void(Scene&)> SceneWatch::Builder() const {
    if (!_good) return SceneFileBuilder(_path, _sets);
    return SceneTextBuilder(_good, _path, _sets);
}

SceneWatch::Change SceneWatch::Poll(double now) {
    if (_looked && now - _lastLook < PollSeconds) return Change::None;
    _looked = true;
    _lastLook = now;
    const FileStamp stamp = FileStamp::Of(_path);
    if (stamp == _stamp || !_good) return Change::None;
    _stamp = stamp;
    return ReadAndCheck();
}

SceneWatch::Change SceneWatch::ReadAndCheck() {
    auto text = std::make_shared<std::string>();
    std::string error;
    if (!ReadSceneText(_path, *text, error)) {
        _problems = {error};
        return Change::Refused;
    }
    // Saved again as it was: nothing to do, unless it undoes a refused edit, whose notice goes.
    if (*text == *_good && _problems.empty()) return Change::None;
    _problems.clear();
    try {
        // Built as each level would build it, into a scene of its own that is never played.
        Scene trial(_path);
        SceneTextBuilder(text, _path, _sets)(trial);
    } catch (const SceneError& e) {
        _problems = e.Problems();
        if (_problems.empty()) _problems = {e.what()};
    }
    // Its components took over what the running scene's publish as they joined (the level's
    // singletons, say): the running scene has them back, for as long as it plays on.
    if (Engine* engine = Engine::CurrentOrNull())
        if (Scene* running = engine->ActiveScene()) running->AnnounceAgain();
    if (!_problems.empty()) return Change::Refused;
    *_good = std::move(*text);
    _problems.clear();
    return Change::Taken;
}

SceneWatch::Change FollowSceneEdits(GameRunner& runner, SceneWatch& watch, double now,
                                    std::vector<std::string>& notice) {
    const SceneWatch::Change change = watch.Poll(now);
    if (change == SceneWatch::Change::None) return change;
    if (change == SceneWatch::Change::Refused) {
        std::fprintf(stderr,
                     "snacksprint: %s changed, but the scene check refuses it; the last "
                     "good scene plays on:\n",
                     watch.Path().c_str());
        for (const std::string& p : watch.Problems()) std::fprintf(stderr, "%s\n", p.c_str());
        notice = NoticeLines(
            watch.Path() + " is refused; the last good scene plays on:", watch.Problems(), 52);
        return change;
    }
    Engine& engine = runner.GetEngine();
    // A won level has stored the next one's number: the edited level is played again instead.
    if (const Ref<game::GameController>& game = game::GameController::Instance()) {
        Store::SetInt(game::GameController::LevelNumKey, game->LevelNum());
        Store::Flush();
    }
    try {
        engine.LoadScene(engine.ActiveSceneIndex());  // between frames: at once
    } catch (const SceneError& e) {
        // Checked as it was built: only a scene that builds differently a second time ends here.
        std::fprintf(stderr, "snacksprint: %s\n", e.what());
        notice = NoticeLines(watch.Path() + " could not be loaded:", e.Problems(), 52);
        if (Scene* running = engine.ActiveScene()) running->AnnounceAgain();
        return SceneWatch::Change::Refused;
    }
    std::fprintf(stderr, "snacksprint: %s changed: the level starts again from it\n",
                 watch.Path().c_str());
    notice.clear();
    return change;
}

std::vector<std::string> NoticeLines(const std::string& heading,
                                     const std::vector<std::string>& problems, size_t columns) {
    std::vector<std::string> lines;
    auto wrap = [&](const std::string& text) {
        std::string line;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(at, end - at);
            at = end + 1;
            while (word.size() > columns) {  // a path longer than a line is cut where it must
                if (!line.empty()) lines.push_back(line), line.clear();
                lines.push_back(word.substr(0, columns));
                word = word.substr(columns);
            }
            if (!line.empty() && line.size() + 1 + word.size() > columns)
                lines.push_back(line), line.clear();
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) lines.push_back(line);
    };
    wrap(heading);
    for (const std::string& p : problems) wrap(p);
    return lines;
}

}  // namespace app
