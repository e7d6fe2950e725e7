/*
 * Runs the library's event-driven parse through BoundedParser, which builds the document and
 * meanwhile counts nesting, remembers the current keys and notes where an error occurred. When the
 * parse stops early, ParseJsonText resets the document to null and turns those notes into one
 * message: too deep, number too large, or plain invalid JSON. FitsFloat is a separate range check.
 */
#include "platform/text/JsonText.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/text/TextPosition.h"

namespace platform {

namespace {

using nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<json>;

// The library's own document builder, with a bound on nesting and a record of where a failure
// happened and in which field.
class BoundedParser : public DomParser {
public:
    // Passing false makes the base class report errors by return value instead of throwing.
    explicit BoundedParser(json& doc) : DomParser(doc, false) {}

    bool start_object(std::size_t size) {
        if (!Deeper()) return false;
        // Each open object has its own slot, so key() can rely on back(). Arrays add none: a
        // number in an array is reported under the key that holds the array.
        _keys.emplace_back();
        return DomParser::start_object(size);
    }
    bool end_object() {
        --_depth;
        _keys.pop_back();
        return DomParser::end_object();
    }
    bool start_array(std::size_t size) {
        if (!Deeper()) return false;
        return DomParser::start_array(size);
    }
    bool end_array() {
        --_depth;
        return DomParser::end_array();
    }
    bool key(std::string& name) {
        _keys.back() = name;
        return DomParser::key(name);
    }
    template <class Exception>
    bool parse_error(std::size_t byte, const std::string& token, const Exception& error) {
        _failed = true;
        _byte = byte;
        // The library uses id 406 for a number out of range, such as 1e999, as opposed to bad
        // syntax.
        _overflow = error.id == 406;
        _token = token;
        return DomParser::parse_error(byte, token, error);
    }

    bool TooDeep() const { return _tooDeep; }
    bool Failed() const { return _failed; }
    bool Overflow() const { return _overflow; }
    std::size_t Byte() const { return _byte; }
    const std::string& Token() const { return _token; }
    std::string Field() const {
        // Searches from the innermost object outwards, past slots with no key read yet.
        for (auto it = _keys.rbegin(); it != _keys.rend(); ++it)
            if (!it->empty()) return *it;
        return "";
    }

private:
    bool Deeper() {
        if (++_depth <= MaxJsonDepth) return true;
        _tooDeep = true;
        return false;
    }

    int _depth = 0;
    bool _tooDeep = false;
    bool _failed = false;
    bool _overflow = false;
    std::size_t _byte = 0;
    std::string _token;
    std::vector<std::string> _keys;  // the key being read in each open object
};

// The first bracket that opens one level more than MaxJsonDepth, strings skipped.
size_t TooDeepAt(const std::string& text) {
    // The parser gets no byte position when Deeper stops it, so the text is scanned again to find
    // the bracket.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MaxJsonDepth) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

bool ParseJsonText(const std::string& text, json& doc, std::string& problem) {
    doc = json();
    BoundedParser parser(doc);
    const bool parsed = json::sax_parse(text, &parser);
    if (parsed && !parser.Failed()) return true;
    doc = json();
    if (parser.TooDeep()) {
        problem = LineAndColumn(text, TooDeepAt(text)) + ": arrays and objects nest more than " +
                  std::to_string(MaxJsonDepth) + " levels deep";
        return false;
    }
    // Byte() counts the characters read, so the last one is at offset Byte() - 1; zero is kept
    // from wrapping.
    size_t byte = parser.Byte() == 0 ? 0 : parser.Byte() - 1;
    if (parser.Overflow()) {
        // Steps back to the start of the number: in {"x": 1e999} the count is 11 and the token has
        // 5 characters, giving offset 6.
        if (parser.Byte() >= parser.Token().size()) byte = parser.Byte() - parser.Token().size();
        const std::string field = parser.Field();
        problem = LineAndColumn(text, byte) + ": " +
                  (field.empty() ? std::string() : "field '" + field + "': ") + "the number " +
                  parser.Token() + " is too large";
        return false;
    }
    problem = LineAndColumn(text, byte) + ": not valid JSON";
    return false;
}

bool FitsFloat(double value) {
    // 1e39 is finite as a double but beyond the largest float, so it is refused.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

}  // namespace platform
