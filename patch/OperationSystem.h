// OperationSystem: the patch system's scheduler. Steps every listed operation once per frame from
// the facade's tick, newest first, under a millisecond budget checked before each operation; a
// finished operation (Succeed or Failed) is removed and finished inside the step, so its completion
// callbacks and whatever they trigger run there.
//
// A budget of 0 or less stops every operation; SetMaxTimeSlice stores what it is given (the script
// setter in the facade raises values below 1 to 1 ms before calling it). Clear() drops operations
// without telling anyone. Exceptions from an operation or callback leave the step.
// Main thread only. Does not: time operations out, retry them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "patch/AsyncOperationBase.h"

namespace angler {

class OperationSystem {
public:
    static void Initialize(int64_t maxTimeSlice);
    static void SetMaxTimeSlice(int64_t maxTimeSlice);
    static int64_t MaxTimeSlice();
    // (so spelled) appends the operation, then calls its Start before returning.
    static void StartOperaiton(const std::shared_ptr<AsyncOperationBase>& operation);
    static void StartOperation(const std::shared_ptr<AsyncOperationBase>& operation) {
        StartOperaiton(operation);
    }
    static void Update();
    static void Clear();
    static void DestroyAll();
    static size_t Count();
    static bool IsInitialized();

    // Millisecond clock used for the budget (tests); an empty function restores the steady clock.
    static void SetClock(std::function<int64_t()> nowMs);
};

}  // namespace angler
