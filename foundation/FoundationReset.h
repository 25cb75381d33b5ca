// FoundationReset: the one place that lists the foundation's process-wide state for tests; it
// resets that state, then the engine's (engine::ResetForTests). The layers above call it last from
// their own entry; a test holds test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first), and with no worker still running a Loom action.
// Does not reset the Application state or the player (see engine/EngineReset.h).
#pragma once

namespace angler {

// The main-thread dispatcher (made again on next use) and its queues, every reference pool, the
// console and debug appenders' prompt and input, the log (no appenders, default file settings,
// unhooked from the engine log); then the engine.
void ResetFoundationForTests();

}  // namespace angler
