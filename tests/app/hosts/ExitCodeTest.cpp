#include <gtest/gtest.h>

#include "app/hosts/ExitCode.h"

namespace {

using app::AppError;
using app::ErrorKind;

// The weightiest error chooses the exit code, whatever the order they are said in.
TEST(ExitCode, TheWeightiestErrorChooses) {
    const AppError refused{ErrorKind::Refused, ""};
    const AppError failed{ErrorKind::Failed, ""};
    const AppError notReached{ErrorKind::ShotNotReached, ""};
    const AppError notWritten{ErrorKind::ShotNotWritten, ""};
    struct Case {
        app::AppErrors errors;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 0},
        {{refused}, 2},
        {{failed}, 1},
        {{notWritten}, 1},
        {{notReached}, 2},
        {{notWritten, notReached}, 2},  // a frame never reached outweighs a file not written
        {{notReached, failed}, 1},      // a failed run outweighs its screenshots
        {{failed, refused}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ExitCodeOf(c.errors), c.exitCode);
}

TEST(ExitCode, AnErrorSaysWhatTheProgramSays) {
    EXPECT_EQ(AppError::Said(ErrorKind::Failed, "--trace t.jsonl: disk full").message,
              "snacksprint: --trace t.jsonl: disk full\n");
}

}  // namespace
