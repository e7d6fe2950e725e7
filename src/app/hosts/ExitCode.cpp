/*
 * Turns a run's errors into messages on stderr and one exit code, chosen by the weightiest error
 * alone.
 */
#include "app/hosts/ExitCode.h"

#include <algorithm>
#include <cstdio>

namespace app {

int ExitCodeOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Refused:
        case ErrorKind::ShotNotReached:
            return ExitRefused;
        case ErrorKind::Failed:
        case ErrorKind::ShotNotWritten:
            break;
    }
    return ExitFailed;
}

int ExitCodeOf(const AppErrors& errors) {
    if (errors.empty()) return ExitOk;
    // The order of ErrorKind's values is the ranking, the lowest weighing most, so reordering them
    // changes which exit code a run with mixed errors ends with.
    const auto weightiest =
        std::min_element(errors.begin(), errors.end(),
                         [](const AppError& a, const AppError& b) { return a.kind < b.kind; });
    return ExitCodeOf(weightiest->kind);
}

void Say(const AppErrors& errors) {
    for (const AppError& error : errors) std::fputs(error.message.c_str(), stderr);
    std::fflush(stderr);
}

int ReportErrors(const AppErrors& errors) {
    Say(errors);
    return ExitCodeOf(errors);
}

}  // namespace app
