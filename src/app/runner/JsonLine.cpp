/*
 * Appends fields to _body, which holds the inside of the object without its braces; Text puts
 * those on. Key goes first for each field, writing the comma, the quoted name and the colon, and
 * the value is then added to the same string. Repeated names are not noticed.
 */
#include "app/runner/JsonLine.h"

#include <cmath>
#include <cstdio>

namespace app {

std::string JsonLine::Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                // Where char is signed, a UTF-8 byte such as 0xC3 is negative and without the cast
                // would be escaped as a control character. With it, such bytes are copied through
                // unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string JsonLine::Number(double value) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string s = buffer;
    // Trim trailing zeros so that whole numbers read as such: 2.5000 -> 2.5, 3.0000 -> 3.
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    // The point stops the loop above before it eats a whole number's own zeros: 100.0000 shrinks
    // to "100." and here to 100.
    if (s.back() == '.') s.pop_back();
    // For example, -0.00001 prints as -0.0000 and has been trimmed to -0.
    if (s == "-0") s = "0";
    return s;
}

JsonLine& JsonLine::Key(const char* key) {
    if (!_body.empty()) _body += ",";
    _body.append(Quote(key)).append(":");
    return *this;
}

JsonLine& JsonLine::Add(const char* key, const std::string& text) {
    Key(key)._body += Quote(text);
    return *this;
}

JsonLine& JsonLine::Add(const char* key, int value) {
    Key(key)._body += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Add(const char* key, int64_t value) {
    Key(key)._body += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Add(const char* key, double value) {
    Key(key)._body += Number(value);
    return *this;
}

JsonLine& JsonLine::Add(const char* key, bool value) {
    Key(key)._body += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Add(const char* key, const platform::Vector3& v) {
    Key(key)._body.append("[").append(Number(v.x)).append(",").append(Number(v.y));
    _body.append(",").append(Number(v.z)).append("]");
    return *this;
}

JsonLine& JsonLine::AddNull(const char* key) {
    Key(key)._body += "null";
    return *this;
}

JsonLine& JsonLine::AddRaw(const char* key, const std::string& json) {
    Key(key)._body += json;
    return *this;
}

}  // namespace app
