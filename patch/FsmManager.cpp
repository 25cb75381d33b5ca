// FsmManager: node list, run, transitions.
#include "patch/FsmManager.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/log/Log.h"

namespace angler {
namespace {

struct FsmState {
    std::vector<std::shared_ptr<IFsmNode>> nodes;
    std::shared_ptr<IFsmNode> cur;
    std::shared_ptr<IFsmNode> pre;
};

FsmState& S() {
    static FsmState s;
    return s;
}

}  // namespace

void FsmManager::AddNode(const std::shared_ptr<IFsmNode>& node) {
    if (!node) throw std::invalid_argument("node");
    auto& nodes = S().nodes;
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end()) {
        Log::Warn("{0}", Log::Lazy([&] { return "Node " + node->Name() + " already existed"; }));
        return;
    }
    nodes.push_back(node);
}

void FsmManager::Run(std::string_view entryNode) {
    auto node = GetNode(entryNode);
    if (!node) {
        Log::Error("{0}", Log::Lazy([&] { return "Not found entry node : " + std::string(entryNode); }));
        return;
    }
    S().cur = node;
    S().pre = node;
    node->OnEnter();
}

void FsmManager::Transition(std::string_view nodeName) {
    if (nodeName.empty()) throw std::invalid_argument("nodeName");
    auto next = GetNode(nodeName);
    if (!next) {
        Log::Error("{0}", Log::Lazy([&] { return "Can not found node " + std::string(nodeName); }));
        return;
    }
    auto& s = S();
    if (!s.cur) {
        Log::Error("{0}", Log::Lazy([&] {
                       return "FSM has no current node; Run it first: " + std::string(nodeName);
                   }));
        return;
    }
    Log::Debug("{0}", Log::Lazy([&] { return "FSM change " + s.cur->Name() + " to " + next->Name(); }));
    auto leaving = s.cur;  // kept alive through its exit
    s.pre = leaving;
    leaving->OnExit();
    s.cur = next;
    next->OnEnter();
}

void FsmManager::RevertToPreviousNode() {
    auto pre = S().pre;
    if (pre) Transition(pre->Name());
}

void FsmManager::Update() {
    if (auto cur = S().cur) cur->OnUpdate();
}

std::shared_ptr<IFsmNode> FsmManager::GetNode(std::string_view name) {
    for (const auto& n : S().nodes)
        if (n->Name() == name) return n;
    return nullptr;
}

bool FsmManager::IsContains(std::string_view name) {
    return GetNode(name) != nullptr;
}

std::string FsmManager::CurrentNodeName() {
    return S().cur ? S().cur->Name() : std::string();
}

std::string FsmManager::PreviousNodeName() {
    return S().pre ? S().pre->Name() : std::string();
}

size_t FsmManager::NodeCount() {
    return S().nodes.size();
}

void FsmManager::Clear() {
    S() = FsmState{};
}

}  // namespace angler
