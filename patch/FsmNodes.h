// FsmNodes: the six nodes of the patch flow. Each node's name is its class name. Nodes that wait on
// an operation register one Completed callback, stamped with a wait number, so a re-entered node
// never acts on a wait it has left; an aborted pass simply never gets the callback.
// Main thread only. Does not: handle the patch messages (PatchUpdater does).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "patch/AsyncOperationBase.h"
#include "patch/FsmManager.h"

namespace angler {

class FsmNodeBase : public IFsmNode, public std::enable_shared_from_this<FsmNodeBase> {
public:
    explicit FsmNodeBase(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }
    void OnUpdate() override {}
    void OnExit() override {}

protected:
    // Waits for `operation` to end, then calls done(operation) once (unless the wait was replaced).
    void WaitFor(const std::shared_ptr<AsyncOperationBase>& operation,
                 std::function<void(AsyncOperationBase&)> done);
    void DropWait();

private:
    std::string name_;
    std::shared_ptr<AsyncOperationBase> waitOp_;
    int waitId_ = 0;
    int waitNumber_ = 0;
};

class FsmPatchInit final : public FsmNodeBase {
public:
    FsmPatchInit() : FsmNodeBase("FsmPatchInit") {}
    void OnEnter() override;
};

class FsmUpdateServerVersion final : public FsmNodeBase {
public:
    FsmUpdateServerVersion() : FsmNodeBase("FsmUpdateServerVersion") {}
    void OnEnter() override;
    static constexpr int kRequestTimeout = 30;
};

class FsmCreateDownloader final : public FsmNodeBase {
public:
    FsmCreateDownloader() : FsmNodeBase("FsmCreateDownloader") {}
    void OnEnter() override;
};

class FsmShowUpdateInfo final : public FsmNodeBase {
public:
    FsmShowUpdateInfo() : FsmNodeBase("FsmShowUpdateInfo") {}
    void OnEnter() override;
};

class FsmDownloadWebFiles final : public FsmNodeBase {
public:
    FsmDownloadWebFiles() : FsmNodeBase("FsmDownloadWebFiles") {}
    void OnEnter() override;
    void OnExit() override;
};

class FsmPatchDone final : public FsmNodeBase {
public:
    FsmPatchDone() : FsmNodeBase("FsmPatchDone") {}
    void OnEnter() override;
};

}  // namespace angler
