// FrameRoutine and WorkerDriver: hand-stepped frame routines (a procedure advanced one step per
// call that says what it waits on) and the bundle loader's driver, which steps a list of them once
// per Update. A routine waiting on a nested routine is not stepped while the nested one runs (and
// is stepped in the same call once it ends); one waiting on an unfinished engine operation is not
// stepped; any other wait is not honoured. Scene switching steps AssetBundleLoader's
// LoadAssetBundleAsync routines by hand through the same interface. Main thread only.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace angler {

class FrameRoutine {
public:
    struct WaitOn {
        std::shared_ptr<FrameRoutine> nested;
        std::shared_ptr<engine::AsyncOperation> operation;
        bool other = false;  // a wait object the driver does not honour
    };
    virtual ~FrameRoutine() = default;
    // One step; true while the routine has more steps.
    virtual bool MoveNext() = 0;
    const WaitOn& Current() const { return current_; }

protected:
    WaitOn current_;
};

// A routine made of steps: step i runs on the i-th MoveNext and may set what it waits on next.
class StepRoutine final : public FrameRoutine {
public:
    using Step = std::function<void(FrameRoutine::WaitOn& next)>;
    explicit StepRoutine(std::vector<Step> steps) : steps_(std::move(steps)) {}
    bool MoveNext() override;

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};

class WorkerDriver {
public:
    void Add(std::shared_ptr<FrameRoutine> routine) { workers_.push_back(std::move(routine)); }
    void Update();
    void Release() { workers_.clear(); }
    size_t size() const { return workers_.size(); }
    // Whether the routine still runs (steps it unless it waits on something unfinished).
    static bool DriverIT(const std::shared_ptr<FrameRoutine>& routine);

private:
    std::list<std::shared_ptr<FrameRoutine>> workers_;
};

}  // namespace angler
