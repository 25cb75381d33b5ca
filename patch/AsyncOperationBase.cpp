// AsyncOperationBase: completion callbacks, the awaitable task and the task adapter.
#include "patch/AsyncOperationBase.h"

#include <stdexcept>
#include <vector>

namespace angler {

const char* ToString(EOperationStatus status) {
    switch (status) {
        case EOperationStatus::None:
            return "None";
        case EOperationStatus::Succeed:
            return "Succeed";
        case EOperationStatus::Failed:
            return "Failed";
        case EOperationStatus::Abort:
            return "Abort";
    }
    return "Unknown";
}

int AsyncOperationBase::AddCompleted(CompletedCallback callback) {
    if (!callback) return 0;
    if (IsDone()) {
        callback(*this);
        return 0;
    }
    const int id = nextId_++;
    completed_.emplace(id, std::move(callback));
    return id;
}

void AsyncOperationBase::RemoveCompleted(int id) {
    completed_.erase(id);
}

engine::Task<void> AsyncOperationBase::Task() {
    if (!source_) {
        source_.emplace();
        if (finished_) source_->TrySetResult();
    }
    return source_->task();
}

void AsyncOperationBase::Finish() {
    Progress = 1.0f;
    // Keep the operation alive through callbacks that drop the last outside reference.
    auto keep = weak_from_this().lock();
    // A copy of the ids: a callback may remove registrations (its own or others) while we walk.
    std::vector<int> ids;
    ids.reserve(completed_.size());
    for (const auto& [id, cb] : completed_) ids.push_back(id);
    for (int id : ids) {
        auto it = completed_.find(id);
        if (it == completed_.end()) continue;
        CompletedCallback cb = it->second;
        cb(*this);
    }
    finished_ = true;
    if (source_) source_->TrySetResult();
}

engine::WaitUntil AsyncOperationBase::Wait() {
    std::weak_ptr<AsyncOperationBase> weak = weak_from_this();
    return engine::WaitUntil([weak] {
        auto op = weak.lock();
        return op ? !op->MoveNext() : true;
    });
}

engine::Task<void> AsyncOperationBaseExtensions::ToTask(
    const std::shared_ptr<AsyncOperationBase>& operation) {
    if (!operation) throw std::invalid_argument("handle");
    engine::CompletionSource<void> source;
    if (operation->IsDone()) {
        source.TrySetResult();
        return source.task();
    }
    auto id = std::make_shared<int>(0);
    std::weak_ptr<AsyncOperationBase> weak = operation;
    *id = operation->AddCompleted([source, id](AsyncOperationBase& op) {
        op.RemoveCompleted(*id);
        if (op.Status == EOperationStatus::Failed)
            source.TrySetException(std::make_exception_ptr(std::runtime_error(op.Error.value_or(""))));
        else
            source.TrySetResult();
    });
    return source.task();
}

}  // namespace angler
