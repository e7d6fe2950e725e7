#pragma once

#include <functional>
#include <string>

namespace platform {

// The engine log: one function. The sink defaults to standard error.
void Log(const std::string& line);
void SetLogSink(std::function<void(const std::string&)> sink);  // empty sink: silent
void ResetLogSink();

}  // namespace platform
