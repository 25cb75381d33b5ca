// PatchReset: the one place that lists the patch system's process-wide state for tests; it resets
// that state, then the resource layer's and everything below (ResetResourcesForTests). The bundle
// update path calls it last from its own entry; a test holds test::ResetScope rather than calling it
// by hand. Main thread only, outside a frame, with the player's objects already gone
// (engine::Player::Reset first) and no download still running.
// Does not reset the Application state or the player (see engine/EngineReset.h), and does not touch
// the preferences file or the lists on disk: each test owns its folders.
#pragma once

namespace angler {

// The facade's start-up state and tunables with its operations and downloads, the proxy's update
// state, the patch updater with its state machines, the asset updater, the event bus's listeners;
// then the resource layer and below.
void ResetPatchForTests();

}  // namespace angler
