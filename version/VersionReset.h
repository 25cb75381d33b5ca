// VersionReset: the one place that lists the bundle update path's process-wide state for tests; it
// resets that state, then resource loading's and everything below (ResetResourcesForTests): the two
// update paths are siblings, so a program that links both resets each (see bench/BenchBoot.h). A test
// holds test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first) and no download still running.
// The version layer's one file worker is process-wide and is not stopped: a job still running ends
// on its own and its result is dropped, since the manager that asked for it is gone.
// Does not reset the Application state or the player (see engine/EngineReset.h), nor the download
// tunables of DownloadDef (a test that changes one puts it back).
#pragma once

namespace angler {

// The bundle download manager (disposed, so the next use makes a new one), the download clock (the
// engine's again); then resource loading and below.
void ResetVersionForTests();

}  // namespace angler
