// WorkerDriver and StepRoutine (see WorkerDriver.h).
#include "resources/WorkerDriver.h"

#include <algorithm>

namespace angler {

bool StepRoutine::MoveNext() {
    if (next_ >= steps_.size()) return false;
    current_ = {};
    steps_[next_++](current_);
    return next_ < steps_.size();
}

bool WorkerDriver::DriverIT(const std::shared_ptr<FrameRoutine>& routine) {
    if (!routine) return false;
    const FrameRoutine::WaitOn& wait = routine->Current();
    if (wait.nested) {
        if (DriverIT(wait.nested)) return true;
        return routine->MoveNext();
    }
    if (wait.operation && !wait.operation->isDone()) return true;
    return routine->MoveNext();
}

void WorkerDriver::Update() {
    if (workers_.empty()) return;
    // A step may add routines or release the driver: walk a snapshot, remove by identity.
    std::vector<std::shared_ptr<FrameRoutine>> snapshot(workers_.begin(), workers_.end());
    for (const auto& r : snapshot) {
        if (!DriverIT(r)) {
            auto it = std::find(workers_.begin(), workers_.end(), r);
            if (it != workers_.end()) workers_.erase(it);
        }
    }
}

}  // namespace angler
