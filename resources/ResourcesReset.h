// ResourcesReset: the one place that lists the resource layer's process-wide state for tests; it
// resets that state, then the shell's and everything below (ResetShellForTests). The update paths
// call it last from their own entry; a test holds test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first) and no bundle still opening on a worker.
// Does not reset the Application state or the player (see engine/EngineReset.h).
#pragma once

namespace angler {

// Both resource facades (their loaders, catalogues and script tables), the bundle loader (out of the
// game stage, its instance forgotten so the next use makes a new one); then the shell and below.
void ResetResourcesForTests();

}  // namespace angler
