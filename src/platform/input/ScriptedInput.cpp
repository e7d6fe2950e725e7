/*
 * Turns a JSON script into pointer events and plays them back frame by frame. FromFile reads the
 * text for FromText, which parses it, checks its fields and gathers the problems, so that one
 * InputScriptError can list them together with the lines ScriptLayout found. A script is returned
 * only when there are none. Sample then takes the events in file order behind the _next cursor,
 * which does not go back, so frames are to be sampled in ascending order. FrameTime looks up the
 * recorded length of a frame.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/text/JsonText.h"
#include "platform/text/TextFile.h"

namespace platform {

namespace {

using nlohmann::json;

// Summed frame times carry rounding; an event due within this margin is seen now.
constexpr double TimeEpsilon = 1e-6;

// Where the parts of a script start in its text, so that errors can name their lines. Only
// ever run on text that has already parsed as JSON.
class ScriptLayout {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the layout. The line
    // ends are gathered in ascending order, which the binary search in LineOf needs.
    explicit ScriptLayout(const std::string& text) : _text(text) {
        for (size_t i = 0; i < _text.size(); ++i)
            if (_text[i] == '\n') _lineEnds.push_back(i);
        ScanTop();
    }

    size_t LineOf(size_t offset) const {
        return 1 +
               static_cast<size_t>(std::lower_bound(_lineEnds.begin(), _lineEnds.end(), offset) -
                                   _lineEnds.begin());
    }
    size_t Start() const { return _start; }
    // A key that was not found falls back to the start of the script, so an error can still name a
    // line.
    size_t MemberStart(const std::string& key) const {
        auto it = _members.find(key);
        return it == _members.end() ? _start : it->second;
    }
    size_t EventStart(size_t index) const {
        return index < _events.size() ? _events[index] : MemberStart("events");
    }

private:
    size_t SkipSpace(size_t i) const {
        while (i < _text.size() &&
               (_text[i] == ' ' || _text[i] == '\t' || _text[i] == '\n' || _text[i] == '\r'))
            ++i;
        return i;
    }

    // Takes the index of the opening quote and returns the one past the closing quote. A backslash
    // takes the next character with it, so an escaped quote does not end the string.
    size_t SkipString(size_t i) const {
        for (++i; i < _text.size() && _text[i] != '"'; ++i)
            if (_text[i] == '\\') ++i;
        return i + 1;
    }

    size_t SkipValue(size_t i) const {
        if (i >= _text.size()) return i;
        if (_text[i] == '"') return SkipString(i);
        // A number, true, false or null has no closing mark: it ends before a comma, a closing
        // bracket or white space, which is where SkipSpace would move on.
        if (_text[i] != '{' && _text[i] != '[') {
            while (i < _text.size() && _text[i] != ',' && _text[i] != '}' && _text[i] != ']' &&
                   SkipSpace(i) == i)
                ++i;
            return i;
        }
        // One depth serves both kinds of bracket, as they are known to be paired. Strings are
        // skipped whole, so that brackets in them do not count: in [1,"]"] the string ends at 6,
        // the bracket there brings the depth to 0, and 7 is returned.
        int depth = 0;
        while (i < _text.size()) {
            const char c = _text[i];
            if (c == '"') {
                i = SkipString(i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            ++i;
            if (depth == 0) break;
        }
        return i;
    }

    void ScanTop() {
        // A UTF-8 byte order mark is stepped over; otherwise the test for '{' would fail on it.
        size_t i = _text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        _start = i = SkipSpace(i);
        if (i >= _text.size() || _text[i] != '{') return;
        i = SkipSpace(i + 1);
        while (i < _text.size() && _text[i] == '"') {
            const size_t keyEnd = SkipString(i);
            // The key as the parser decoded it, escapes and all.
            const std::string key = json::parse(_text.substr(i, keyEnd - i)).get<std::string>();
            // The inner skip reaches the colon, the 1 passes it and the outer skip reaches the
            // value: for "a" : 1 the key ends at 3, the colon is at 4 and the value at 6.
            i = SkipSpace(SkipSpace(keyEnd) + 1);
            _members[key] = i;
            if (key == "events") ScanEvents(i);
            i = SkipSpace(SkipValue(i));
            if (i < _text.size() && _text[i] == ',') i = SkipSpace(i + 1);
        }
    }

    void ScanEvents(size_t i) {
        // A later "events" key replaces an earlier one, as it does in the parsed document.
        _events.clear();
        if (_text[i] != '[') return;
        i = SkipSpace(i + 1);
        while (i < _text.size() && _text[i] != ']') {
            // One entry for each element, objects or not, so that an index here is the same as in
            // the parsed array.
            _events.push_back(i);
            i = SkipSpace(SkipValue(i));
            if (i < _text.size() && _text[i] == ',') i = SkipSpace(i + 1);
        }
    }

    const std::string& _text;
    std::vector<size_t> _lineEnds;  // where each '\n' is
    size_t _start = 0;
    std::map<std::string, size_t> _members;
    std::vector<size_t> _events;
};

// The parser holds 3 as unsigned, -3 as signed and 3.0 as floating point, so only the first
// passes. The upper limit keeps the later read as int64_t from wrapping.
bool IsFrameNumber(const json& j) {
    return j.is_number_unsigned() && j.get<uint64_t>() >= 1 &&
           j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

bool IsSeconds(const json& j) {
    return j.is_number() && std::isfinite(j.get<double>()) && j.get<double>() >= 0;
}

bool IsPixels(const json& j) {
    return j.is_number() && FitsFloat(j.get<double>());
}

// Exactly two sides, each from 1 to the largest int, since they are read as int afterwards.
bool IsScreen(const json& j) {
    if (!j.is_array() || j.size() != 2) return false;
    for (const json& side : j)
        if (!side.is_number_unsigned() || side.get<uint64_t>() < 1 ||
            side.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return false;
    return true;
}

// What a recorded race adds to a script, kept apart from the events.

bool IsRecordingKey(const std::string& key) {
    return key == "seed" || key == "frameTimes" || key == "person";
}

struct Recording {
    std::optional<uint64_t> seed;
    std::vector<float> frameTimes;
    bool byPerson = false;
};

// Adds what is wrong to `problems` and returns what could be read. The caller refuses the script
// if anything was added, so a half-filled result is not played.
Recording ReadRecording(const json& doc, const std::string& where,
                        std::vector<std::string>& problems) {
    Recording r;
    if (doc.contains("seed")) {
        if (doc["seed"].is_number_unsigned())
            r.seed = doc["seed"].get<uint64_t>();
        else
            problems.push_back(where + "field 'seed': expected a whole number from 0");
    }
    if (doc.contains("person")) {
        if (doc["person"].is_boolean())
            r.byPerson = doc["person"].get<bool>();
        else
            problems.push_back(where + "field 'person': expected true or false");
    }
    if (!doc.contains("frameTimes")) {
        // A person's replay ends where the person stopped, and only the frame times say where.
        if (r.byPerson)
            problems.push_back(where +
                               "field 'person': a person's race needs its frame times "
                               "('frameTimes'), which say where it ends");
        return r;
    }
    const json& times = doc["frameTimes"];
    if (!times.is_array()) {
        problems.push_back(where + "field 'frameTimes': expected an array of seconds");
        return r;
    }
    for (size_t i = 0; i < times.size(); ++i) {
        const json& t = times[i];
        if (!t.is_number() || !FitsFloat(t.get<double>()) || t.get<double>() <= 0) {
            problems.push_back(where + "field 'frameTimes': frame " + std::to_string(i + 1) +
                               ": expected a number of seconds above 0, within 3.4e38");
            // The first bad time ends the reading, so a long array of them gives one problem and
            // not thousands.
            return r;
        }
        r.frameTimes.push_back(t.get<float>());
    }
    return r;
}

}  // namespace

// A person's hour of play records about 15 MB of moves and frame times.
constexpr size_t MaxScriptBytes = 64u << 20;

std::unique_ptr<ScriptedInput> ScriptedInput::FromFile(const std::string& path) {
    std::string text, error;
    if (!ReadTextFile(path, text, error, MaxScriptBytes)) throw InputScriptError(error);
    return FromText(text, path);
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromText(const std::string& text,
                                                       const std::string& fileName) {
    json doc;
    std::string parseProblem;
    if (!ParseJsonText(text, doc, parseProblem))
        throw InputScriptError(fileName + ": " + parseProblem);
    // Made after the parse has succeeded, because the scans count on closed strings and paired
    // brackets.
    const ScriptLayout layout(text);
    std::vector<std::string> problems;
    auto at = [&](size_t offset) {
        return fileName + ": line " + std::to_string(layout.LineOf(offset)) + ": ";
    };

    std::unique_ptr<ScriptedInput> script(new ScriptedInput());
    // Thrown at once: the lookups by key below need an object.
    if (!doc.is_object()) throw InputScriptError(at(layout.Start()) + "expected an object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "screen" && it.key() != "events" && !IsRecordingKey(it.key()))
            problems.push_back(at(layout.MemberStart(it.key())) + "field '" + it.key() +
                               "': no such field");
    if (doc.contains("screen")) {
        if (IsScreen(doc["screen"])) {
            script->_screenWidth = doc["screen"][0].get<int>();
            script->_screenHeight = doc["screen"][1].get<int>();
        } else {
            problems.push_back(at(layout.MemberStart("screen")) +
                               "field 'screen': expected [width, height] in whole pixels");
        }
    }
    Recording recording = ReadRecording(doc, at(layout.Start()), problems);
    script->_seed = recording.seed;
    script->_frameTimes = std::move(recording.frameTimes);
    script->_byPerson = recording.byPerson;
    if (!doc.contains("events")) {
        problems.push_back(at(layout.Start()) + "field 'events': missing");
    } else if (!doc["events"].is_array()) {
        problems.push_back(at(layout.MemberStart("events")) + "field 'events': expected an array");
    } else {
        static const std::set<std::string> known = {"frame", "time", "type", "x", "y"};
        // Frames and times are each held to their own order and not compared with each other. An
        // event by time may stand between two by frame, and Sample will still take them in file
        // order.
        int64_t lastFrame = 0;
        double lastTime = 0;
        const json& events = doc["events"];
        for (size_t i = 0; i < events.size(); ++i) {
            const json& e = events[i];
            // Built only for an event that has a problem: a long script must load in linear time.
            auto where = [&] {
                return at(layout.EventStart(i)) + "event " + std::to_string(i + 1) + ": ";
            };
            auto problem = [&](const std::string& field, const std::string& what) {
                problems.push_back(where() + "field '" + field + "': " + what);
            };
            if (!e.is_object()) {
                problems.push_back(where() + "expected an object");
                continue;
            }
            // The count before this event's checks; if it has grown by the end, the event is left
            // out and the next one is still checked.
            const size_t before = problems.size();
            for (auto it = e.begin(); it != e.end(); ++it)
                if (!known.count(it.key())) problem(it.key(), "no such field");

            ScriptEvent event{Kind::Move, false, 0, 0, false, {}};
            bool knownType = true;
            if (!e.contains("type")) {
                knownType = false;
                problem("type", "missing");
            } else if (e["type"] == "down") {
                event.kind = Kind::Down;
            } else if (e["type"] == "move") {
                event.kind = Kind::Move;
            } else if (e["type"] == "up") {
                event.kind = Kind::Up;
            } else {
                knownType = false;
                problem("type", "expected \"down\", \"move\" or \"up\"");
            }

            const bool hasFrame = e.contains("frame"), hasTime = e.contains("time");
            if (hasFrame && hasTime) {
                problem("time", "an event has a \"frame\" or a \"time\", not both");
            } else if (hasFrame) {
                if (!IsFrameNumber(e["frame"])) {
                    problem("frame", "expected a whole number from 1");
                } else {
                    event.frame = e["frame"].get<int64_t>();
                    if (event.frame < lastFrame)
                        problem("frame", "earlier than frame " + std::to_string(lastFrame) +
                                             " of an event before it");
                    // The highest frame so far is kept, not the last one: after 10 and 5, a 7 is
                    // reported against 10 as well.
                    lastFrame = std::max(lastFrame, event.frame);
                }
            } else if (hasTime) {
                if (!IsSeconds(e["time"])) {
                    problem("time", "expected a number of seconds, at least 0");
                } else {
                    event.byTime = true;
                    event.time = e["time"].get<double>();
                    if (event.time < lastTime)
                        problem("time", "earlier than the time of an event before it");
                    lastTime = std::max(lastTime, event.time);
                }
            } else {
                problem("frame", "missing: an event has a \"frame\" or a \"time\"");
            }

            const bool hasX = e.contains("x"), hasY = e.contains("y");
            // An "up" may leave out its position. An event of unknown type is not asked for one,
            // as its type has already been reported.
            const bool needsPosition = knownType && event.kind != Kind::Up;
            if (hasX && !IsPixels(e["x"])) problem("x", "expected a number within 3.4e38");
            if (hasY && !IsPixels(e["y"])) problem("y", "expected a number within 3.4e38");
            // Half a position is refused for every type, even where none is needed.
            if (!hasX && (hasY || needsPosition)) problem("x", "missing");
            if (!hasY && (hasX || needsPosition)) problem("y", "missing");

            if (problems.size() != before) continue;
            // Looking at x is enough: an event with only one of the two has been dropped above.
            event.hasPosition = hasX;
            if (hasX) event.position = {e["x"].get<float>(), e["y"].get<float>()};
            script->_events.push_back(event);
        }
    }
    if (!problems.empty()) {
        std::string message;
        for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + p;
        throw InputScriptError(message);
    }
    return script;
}

// An event due at 0.5 is seen at 0.4999995, as the margin brings that to 0.5000005, but not at
// 0.499998.
bool ScriptedInput::IsDue(const ScriptEvent& e, int64_t frame, double time) const {
    return e.byTime ? time + TimeEpsilon >= e.time : frame >= e.frame;
}

// Clears `down` and `up` but leaves `held` and the position as passed in, so the caller must hand
// back the same state each frame. A press and a release due in one frame give `down` and `up` both
// true and `held` false.
void ScriptedInput::Sample(int64_t frame, double time, PointerState& state) {
    state.down = state.up = false;
    // Stops at the first event not yet due, so a later one waits behind it even if its own frame
    // or time has come.
    while (_next < _events.size() && IsDue(_events[_next], frame, time)) {
        const ScriptEvent& e = _events[_next++];
        if (e.hasPosition) state.position = e.position;
        switch (e.kind) {
            case Kind::Down:
                state.down = state.held = true;
                break;
            case Kind::Move:
                break;
            case Kind::Up:
                state.up = true;
                state.held = false;
                break;
        }
    }
}

float ScriptedInput::FrameTime(int64_t frame, float otherwise) const {
    // Frames count from 1: with three recorded times, frame 3 reads index 2, while frames 0 and 4
    // give `otherwise`. Testing before the cast keeps frame 0 from becoming a huge index.
    if (frame < 1 || frame > static_cast<int64_t>(_frameTimes.size())) return otherwise;
    return _frameTimes[static_cast<size_t>(frame - 1)];
}

}  // namespace platform
