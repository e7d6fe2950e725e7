#include "session/GameComponents.h"

#include "platform/ComponentRegistry.h"

namespace game {

void RegisterGameComponents() {}

}  // namespace game
