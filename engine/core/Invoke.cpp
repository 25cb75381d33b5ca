// Delayed calls by method name: Component::Invoke, InvokeRepeating, CancelInvoke and IsInvoking.
// Each call is a routine of the component that waits, looks the method up in MemberTable and runs
// it, so the routine rules (phases, stops, refusal on inactive objects) hold without a pass of its
// own in the frame order.
#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Guard.h"
#include "engine/core/MemberTable.h"
#include "engine/core/Object.h"

namespace engine {

namespace {

Routine InvokeLoop(Ref<Component> self, std::string name, float time, float repeatRate, bool repeat) {
    co_await WaitForSeconds{time};
    while (true) {
        Component* c = self.get();
        if (!c) co_return;
        // Looked up again at each call: a type's table may be re-registered between two calls.
        const MemberTable::Method* method = MemberTable::FindMethod(*c, name);
        if (!method) {
            Debug::LogError("Trying to Invoke method: " + c->GetTypeName() + "." + name + " couldn't be called.");
            co_return;
        }
        Guarded("Invoke " + c->GetTypeName() + "." + name, [&] { method->Invoke(*c); });
        if (!repeat) co_return;
        co_await WaitForSeconds{repeatRate};
    }
}

}  // namespace

Coroutine Component::Invoke(std::string_view methodName, float time) {
    return InvokeRepeating(methodName, time, 0.0f);
}

Coroutine Component::InvokeRepeating(std::string_view methodName, float time, float repeatRate) {
    const bool repeat = repeatRate != 0.0f;
    if (repeat && !(repeatRate > 0.0f)) {
        Debug::LogError("InvokeRepeating " + GetTypeName() + "." + std::string(methodName) +
                        ": the repeat rate must be positive");
        return {};
    }
    if (!MemberTable::FindMethod(*this, methodName)) {
        Debug::LogError("Trying to Invoke method: " + GetTypeName() + "." + std::string(methodName) +
                        " couldn't be called.");
        return {};
    }
    std::erase_if(invokes_, [](const auto& e) { return !e.second.running(); });
    Coroutine c = StartCoroutine(
        InvokeLoop(Ref<Component>(this), std::string(methodName), std::max(time, 0.0f), repeatRate, repeat));
    if (c.valid()) invokes_.emplace_back(std::string(methodName), c);
    return c;
}

void Component::CancelInvoke() {
    auto pending = std::move(invokes_);
    invokes_.clear();
    for (auto& e : pending) StopCoroutine(e.second);
}

void Component::CancelInvoke(std::string_view methodName) {
    std::vector<Coroutine> stop;
    std::erase_if(invokes_, [&](const auto& e) {
        if (e.first != methodName) return false;
        stop.push_back(e.second);
        return true;
    });
    for (auto& c : stop) StopCoroutine(c);
}

bool Component::IsInvoking() const {
    return std::any_of(invokes_.begin(), invokes_.end(), [](const auto& e) { return e.second.running(); });
}

bool Component::IsInvoking(std::string_view methodName) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const auto& e) { return e.first == methodName && e.second.running(); });
}

}  // namespace engine
