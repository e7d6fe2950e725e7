/*
 * Passes log lines to one replaceable function held for the whole process. LogDiagnostic checks a
 * shared flag first and then goes through Log, so both kinds of line end in the same sink.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

void WriteToStandardError(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Function-local so that code logging during static initialisation finds the sink ready.
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink = WriteToStandardError;
    return sink;
}

bool& DiagnosticsShown() {
    static bool shown = false;
    return shown;
}

}  // namespace

void LogDiagnostic(const std::string& line) {
    if (DiagnosticsShown()) Log(line);
}

void ShowDiagnostics(bool shown) {
    DiagnosticsShown() = shown;
}

void Log(const std::string& line) {
    const std::function<void(const std::string&)>& sink = Sink();
    // Calling an empty std::function throws, so this test is what makes an empty sink silent.
    if (sink) sink(line);
}

void SetLogSink(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}

void ResetLogSink() {
    Sink() = WriteToStandardError;
    DiagnosticsShown() = false;
}

}  // namespace platform
