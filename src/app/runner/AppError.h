#pragma once

#include <string>
#include <vector>

namespace app {

// What kept a run from going as asked, from the weightiest down: the entry point says every
// error's message and chooses its exit code by the weightiest kind among them.
enum class ErrorKind {
    Refused,         // asked for what cannot be played: an argument, a scene, an input script
    Failed,          // an output not written, a level that never ended, a race not started
    ShotNotReached,  // a screenshot asked of a frame the run never reached
    ShotNotWritten,  // a screenshot that could not be written
};

// One error, with its message as it is said on stderr, line breaks and all.
struct AppError {
    ErrorKind kind;
    std::string message;

    static AppError Said(ErrorKind kind, const std::string& what);  // "snacksprint: WHAT\n"
};

using AppErrors = std::vector<AppError>;  // in the order they are said; empty: none

}  // namespace app
