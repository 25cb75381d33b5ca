// EngineReset: the one place that lists the engine's process-wide state for tests, so a test (or a
// benchmark boot) starts from what a fresh process would have. The layers above each have their own
// entry that ends by calling this one; a test holds test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first: their OnDestroy still sees the state they were made with).
// Does not reset the player itself or the Application state (folders, platform, main thread, log
// callbacks): those are each test's set-up (test::SteppedPlayer owns them), so a reset may run after
// the folders are set. Does not drop Lua class registrations (they add up once per process).
#pragma once

namespace engine {

// Built-in assets, registered scenes, the loaded preferences (read again from the file on next
// use), tweens and their settings, the Java runtime (the null one again) and its message queue, the
// Windows shell fake's records, shader warm-up counts, the render pipeline's state (back buffer,
// temporary targets, command lists, global shader properties, render and graphics settings, screen
// size), console output on, the physics query settings and the layer names, the shared random
// stream at its default seed, the media player seam back to the null backend.
void ResetForTests();

}  // namespace engine
