/*
 * Calls new directly because std::make_shared cannot reach the private constructor.
 */
#include "common/ProcessHandler.h"

namespace game {

std::shared_ptr<ProcessHandler> ProcessHandler::New() {
    return std::shared_ptr<ProcessHandler>(new ProcessHandler());
}

}  // namespace game
