#pragma once

#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace app {

// Builds one JSON object on one line, fields in the order they are added. Numbers are written
// with a fixed number of decimals so that a replay gives the same bytes.
class JsonLine {
public:
    JsonLine& Add(const char* key, const std::string& text);
    JsonLine& Add(const char* key, const char* text) { return Add(key, std::string(text)); }
    JsonLine& Add(const char* key, int value);
    JsonLine& Add(const char* key, int64_t value);
    JsonLine& Add(const char* key, double value);
    JsonLine& Add(const char* key, float value) { return Add(key, static_cast<double>(value)); }
    JsonLine& Add(const char* key, bool value);
    JsonLine& Add(const char* key, const platform::Vector3& v);
    JsonLine& AddNull(const char* key);
    JsonLine& AddRaw(const char* key, const std::string& json);  // already JSON
    std::string Text() const { return "{" + _body + "}"; }

    static std::string Quote(const std::string& text);
    static std::string Number(double value);

private:
    JsonLine& Key(const char* key);
    std::string _body;
};

}  // namespace app
