#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/FileStamp.h"

namespace platform {
class Scene;
}  // namespace platform

namespace app {

class GameRunner;

// The scene file a window plays, watched for edits (--watch): a look at its size and time of
// change a few times a second, and on a change the file read and checked as a run would play it,
// --set values included. A scene the check takes becomes the one every level loads from then
// on; one it refuses leaves the last good scene playing.
class SceneWatch {
public:
    static constexpr double PollSeconds = 0.25;  // between two looks at the file
    enum class Change { None, Taken, Refused };

    SceneWatch(std::string path, std::vector<std::string> sets);
    const std::string& Path() const { return _path; }
    // What the engine builds each level from: the last good text (the file itself, failing at
    // once as without --watch, when it could not be read at the start).
    std::function<void(platform::Scene&)> Builder() const;
    Change Poll(double now);  // now: seconds on any steady clock
    const std::vector<std::string>& Problems() const { return _problems; }  // of the last refusal

private:
    Change ReadAndCheck();

    std::string _path;
    std::vector<std::string> _sets;
    std::shared_ptr<std::string> _good;  // null when the first read failed
    platform::FileStamp _stamp;
    double _lastLook = 0;
    bool _looked = false;
    std::vector<std::string> _problems;
};

// One look for the window's loop: on a good edit the level starts again at once from the new
// scene, under the level number it had (a won level's stored next number is taken back); what
// happened is said on stderr. The notice to show on screen, empty when all is well, is left in
// `notice` (kept as it was when nothing changed).
SceneWatch::Change FollowSceneEdits(GameRunner& runner, SceneWatch& watch, double now,
                                    std::vector<std::string>& notice);

// Problems as lines of at most `columns` characters, broken between words, after a heading.
std::vector<std::string> NoticeLines(const std::string& heading,
                                     const std::vector<std::string>& problems, size_t columns);

}  // namespace app
