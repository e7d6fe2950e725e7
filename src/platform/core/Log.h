#pragma once

#include <functional>
#include <string>

namespace platform {

// The engine log. The sink defaults to standard error. Problems always reach it; diagnostics
// (the generator's per-row lines) only while they are shown, as --verbose asks.
void Log(const std::string& line);
void LogDiagnostic(const std::string& line);
void ShowDiagnostics(bool shown);                               // hidden by default
void SetLogSink(std::function<void(const std::string&)> sink);  // empty sink: silent
void ResetLogSink();  // standard error, diagnostics hidden

}  // namespace platform
