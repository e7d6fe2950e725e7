#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform {

// Parses the JSON files people edit by hand (scenes, input scripts). On failure it returns false
// and says what is wrong and where ("line 3, column 9: field 'x': the number 1e999 is too
// large"), never throwing. Values may nest at most MaxJsonDepth arrays and objects deep, so that
// no later walk over the document can run out of stack.
constexpr int MaxJsonDepth = 512;
bool ParseJsonText(const std::string& text, nlohmann::json& doc, std::string& problem);

// Whether a number read from such a file fits a float: finite and no larger than the largest.
bool FitsFloat(double value);

}  // namespace platform
