// ShellReset: the one place that lists the shell's process-wide state for tests; it resets that
// state, then the foundation's and the engine's (ResetFoundationForTests). The layers above call it
// last from their own entry; a test holds test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first: the launcher's OnDestroy still calls the service slots it was given).
// Does not reset the Application state or the player (see engine/EngineReset.h), and does not keep
// a test's service slots alive: a slot that captures a test's locals is emptied here, after them.
#pragma once

namespace angler {

// The launcher's script host, service slots, load-type slots, instance and state, the environment,
// the application helper's statics and channel configuration (and where its text comes from), the
// memory cache, the Android bridges' waits, the resource, game and bundle-name configuration, the
// version file format, the hot-reload hook, the Lua module cache (its reader and size limit too)
// and the shared Lua environment; then the foundation and the engine.
void ResetShellForTests();

}  // namespace angler
