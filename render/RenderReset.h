// RenderReset: the one place that lists the render layer's process-wide state for tests; it resets
// that state, then the shell's and everything below (ResetShellForTests). A test holds
// test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first). Does not reset the Application state or the player (see engine/EngineReset.h).
#pragma once

namespace angler {

// The quality switch's stored pipeline assets and the swapping renderer's shared flag; then the
// shell and below.
void ResetRenderForTests();

}  // namespace angler
