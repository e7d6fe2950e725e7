#pragma once

#include "app/runner/AppError.h"

namespace app {

// The program's exit codes: 0 when all went as asked, 2 when the run was refused what it was
// asked for (or a screenshot's frame never came), 1 when something failed.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitRefused = 2;

int ExitCodeOf(ErrorKind kind);
int ExitCodeOf(const AppErrors& errors);    // of the weightiest; ExitOk when there is none
void Say(const AppErrors& errors);          // every message on stderr, in order
int ReportErrors(const AppErrors& errors);  // says them; the exit code

}  // namespace app
