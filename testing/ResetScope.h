// ResetScope: a test's (or fixture's) hold on process-wide state: on entry and again on exit it
// tears the player's objects down (engine::Player::Reset, so their OnDestroy runs while the state
// they were made with is still there), then runs one layer's reset entry, which resets that layer
// and every layer below it. A test names the highest layer it links:
//     test::ResetScope reset{&ResetShellForTests};
// The default is the foundation's entry. The entries live beside each layer's code
// (engine/EngineReset.h up to version/VersionReset.h); this folder links only the foundation, so the
// upper ones are handed in. Main thread only.
// Does not touch the Application state (folders, platform, main thread): test::SteppedPlayer owns
// it, so a scope may open before or after one. Held as a fixture's last member, it resets just
// before SetUp and just after TearDown, while the other members (which the test's callbacks may
// still reach) are there. A callback that captures the test body's locals must still be dropped in
// TearDown, before the objects that would call it go. Header-only (see TempDir.h).
#pragma once

#include "engine/core/Player.h"
#include "foundation/FoundationReset.h"

namespace angler::test {

class ResetScope {
public:
    using LayerReset = void (*)();

    explicit ResetScope(LayerReset layerReset = &ResetFoundationForTests) : reset_(layerReset) { Run(); }
    ~ResetScope() { Run(); }
    ResetScope(const ResetScope&) = delete;
    ResetScope& operator=(const ResetScope&) = delete;

private:
    void Run() const {
        engine::Player::Reset();
        reset_();
    }

    LayerReset reset_;
};

}  // namespace angler::test
