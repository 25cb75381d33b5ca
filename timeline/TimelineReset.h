// TimelineReset: the one place that lists the timeline layer's process-wide state for tests; it
// resets that state, then the shell's and everything below (ResetShellForTests). A test holds
// test::ResetScope rather than calling it by hand.
// Main thread only, outside a frame, with the player's objects already gone (engine::Player::Reset
// first: directors stop their graphs, so the behaviour registry is empty by then). Does not reset the
// Application state or the player.
#pragma once

namespace angler {

// The signal registry (ids from 0), the adjust-animation width factor and sentinels; then the shell.
void ResetTimelineForTests();

}  // namespace angler
