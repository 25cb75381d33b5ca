// AsyncOperation: completion bookkeeping shared by every multi-frame operation.
#include "engine/core/AsyncOperation.h"

#include <exception>
#include <string>

#include "engine/core/Guard.h"

namespace engine {

int AsyncOperation::AddCompleted(CompletedCallback callback) {
    if (!callback) return 0;
    if (done_) {
        callback(*this);
        return 0;
    }
    int id = nextId_++;
    completed_.emplace(id, std::move(callback));
    return id;
}

void AsyncOperation::RemoveCompleted(int id) { completed_.erase(id); }

void AsyncOperation::SetProgress(float progress) {
    if (!done_) progress_ = progress < 0 ? 0 : (progress > 1 ? 1 : progress);
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    // A callback may release the last owner of this operation; keep it alive while we run them.
    std::shared_ptr<AsyncOperation> keep = weak_from_this().lock();
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& [id, cb] : callbacks) {
        Guarded("AsyncOperation completed callback", cb, *this);
    }
}

}  // namespace engine
