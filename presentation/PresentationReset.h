// PresentationReset: the one place that lists the presentation parts' process-wide state for tests;
// it resets that state, then the shell's and everything below (ResetShellForTests). A test holds
// test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first). Does not reset the Application state or the player (see engine/EngineReset.h).
#pragma once

namespace angler {

// The fish paths read so far, the physics helpers' colliders and result tables (before the shell
// drops the Lua environment they point into), the layer rows of SceneObjectAlign; then the shell
// and below.
void ResetPresentationForTests();

}  // namespace angler
