/*
 * Builds an error whose message carries the program's prefix and line break.
 */
#include "app/runner/AppError.h"

namespace app {

AppError AppError::Said(ErrorKind kind, const std::string& what) {
    return {kind, "snacksprint: " + what + "\n"};
}

}  // namespace app
