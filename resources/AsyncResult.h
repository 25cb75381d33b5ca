// AsyncResult<T>: the result of one awaitable asset load. It starts pending; SetAsFinish stores the
// asset and runs the finish callback once (then drops it); Reset releases the result (finished, no
// asset, callback dropped, later finishes ignored). AsyncResultBase is the untyped face the loaders
// keep (the asset loaders' counters, the loader's tasks); the typed face hands the object to its
// callback as T (none when it is not a T). A frame routine can wait on it with
// `co_await engine::WaitUntil{[r] { return r->finish; }}` or on IsCompleted(). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace angler {

class AsyncResultBase {
public:
    explicit AsyncResultBase(std::string name) : assetName(std::move(name)) {}
    virtual ~AsyncResultBase() = default;

    std::string error;
    std::string assetName;
    bool finish = false;
    bool IsRelease = false;

    // Finish with an untyped object (converted to T by the typed face).
    virtual void FinishWithObject(const engine::Ref<engine::Object>& asset) = 0;
    virtual engine::Ref<engine::Object> objectAsset() const = 0;
    virtual void Reset() = 0;
    bool IsCompleted() const { return finish; }
    // As a frame routine: more steps while unfinished.
    bool MoveNext() const { return !finish; }
};

template <class T = engine::Object>
class AsyncResult final : public AsyncResultBase {
public:
    using FinishAction = std::function<void(engine::Ref<T>)>;

    AsyncResult(std::string name, FinishAction action)
        : AsyncResultBase(std::move(name)), finishAction(std::move(action)) {}

    engine::Ref<T> asset;
    FinishAction finishAction;

    void SetAsFinish(engine::Ref<T> value) {
        if (IsRelease) return;
        finish = true;
        asset = value;
        FinishAction action = std::move(finishAction);
        finishAction = nullptr;
        if (action) action(value);
    }
    void FinishWithObject(const engine::Ref<engine::Object>& value) override {
        SetAsFinish(value.template As<T>());
    }
    engine::Ref<engine::Object> objectAsset() const override { return engine::Ref<engine::Object>(asset); }
    void Reset() override {
        IsRelease = true;
        finish = true;
        asset = {};
        finishAction = nullptr;
    }
};

}  // namespace angler
