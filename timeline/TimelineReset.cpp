/*
 * Puts the timeline layer's changeable statics back to literals written out here, so a new default
 * for one must be repeated here.
 */
#include "timeline/TimelineReset.h"

#include "shell/ShellReset.h"
#include "timeline/AdjustAnimation.h"
#include "timeline/SignalManager.h"

namespace angler {

void ResetTimelineForTests() {
    SignalManager::ResetForTests();
    AdjustAnimationAsset::AdjustWidth = 1024.0f;
    AdjustAnimationNodeVec::ErrorVal = {-1.0f, -2.222f, -33333.0f};
    AdjustAnimationNodeQuaternion::ErrorVal = {-1.0f, -2.22f, -3.0f, -555.234f};
    ResetShellForTests();
}

}  // namespace angler
