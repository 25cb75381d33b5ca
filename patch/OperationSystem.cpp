// OperationSystem: the scheduler step and its list.
#include "patch/OperationSystem.h"

#include <chrono>

namespace angler {
namespace {

struct State {
    std::vector<std::shared_ptr<AsyncOperationBase>> operations;
    bool hasClock = false;
    int64_t clockStart = 0;
    int64_t maxTimeSlice = 0;
    int64_t frameStart = 0;
    std::function<int64_t()> clock;
    State() { operations.reserve(100); }
};

State& S() {
    static State state;
    return state;
}

int64_t NowMs() {
    auto& s = S();
    if (s.clock) return s.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t Elapsed() {
    return NowMs() - S().clockStart;
}

}  // namespace

void OperationSystem::Initialize(int64_t maxTimeSlice) {
    auto& s = S();
    s.maxTimeSlice = maxTimeSlice;
    s.hasClock = true;
    s.clockStart = NowMs();
    s.frameStart = 0;
}

void OperationSystem::SetMaxTimeSlice(int64_t maxTimeSlice) {
    S().maxTimeSlice = maxTimeSlice;
}
int64_t OperationSystem::MaxTimeSlice() {
    return S().maxTimeSlice;
}

void OperationSystem::StartOperaiton(const std::shared_ptr<AsyncOperationBase>& operation) {
    if (!operation) return;
    S().operations.push_back(operation);
    operation->Start();
}

void OperationSystem::Update() {
    auto& s = S();
    if (!s.hasClock) return;
    s.frameStart = Elapsed();
    if (s.operations.empty()) return;
    for (size_t i = s.operations.size(); i-- > 0;) {
        if (Elapsed() - s.frameStart >= s.maxTimeSlice) return;
        if (i >= s.operations.size()) return;  // a callback cleared or shortened the list
        std::shared_ptr<AsyncOperationBase> op = s.operations[i];
        op->Update();
        if (op->IsDone()) {
            // The update itself may have changed the list; find the operation again from here down.
            if (i < s.operations.size() && s.operations[i] == op) {
                s.operations.erase(s.operations.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                for (size_t j = s.operations.size(); j-- > 0;)
                    if (s.operations[j] == op) {
                        s.operations.erase(s.operations.begin() + static_cast<std::ptrdiff_t>(j));
                        break;
                    }
            }
            op->Finish();
        }
    }
}

void OperationSystem::Clear() {
    S().operations.clear();
}

void OperationSystem::DestroyAll() {
    auto& s = S();
    s.operations.clear();
    s.hasClock = false;
    s.maxTimeSlice = 0;
    s.frameStart = 0;
}

size_t OperationSystem::Count() {
    return S().operations.size();
}
bool OperationSystem::IsInitialized() {
    return S().hasClock;
}
void OperationSystem::SetClock(std::function<int64_t()> nowMs) {
    S().clock = std::move(nowMs);
}

}  // namespace angler
