#pragma once

namespace platform {
class Renderer;
}  // namespace platform

namespace game {
class FrameFacts;
}  // namespace game

namespace app {

// The drawing's own looks of what happened in a frame, asked of the renderer once it has
// observed the frame: crumbs and a squash where a racer ate, a shudder of the view when the
// player's racer burst an item, a lit arc's glow and its caption on the screen, and a clean
// start for a new level.
void ShowFrameFacts(platform::Renderer& renderer, const game::FrameFacts& facts);

}  // namespace app
