// FsmManager: the small state machine of the patch flow: a list of named nodes, the current and the
// previous one. Run enters a node without exiting the one before (a new pass may start anywhere);
// Transition exits the current node and enters the next, a transition to the current node re-enters it.
// Nodes are shared objects; AddNode keeps each object once.
// Main thread only. Does not: know the patch flow (its nodes are in FsmNodes.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class IFsmNode {
public:
    virtual ~IFsmNode() = default;
    virtual const std::string& Name() const = 0;
    virtual void OnEnter() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnExit() = 0;
};

class FsmManager {
public:
    // A null node is std::invalid_argument; the same object twice logs a warning.
    static void AddNode(const std::shared_ptr<IFsmNode>& node);
    static void Run(std::string_view entryNode);
    // An empty name is std::invalid_argument; an unknown name is logged and ignored.
    static void Transition(std::string_view nodeName);
    static void RevertToPreviousNode();
    static void Update();

    static std::shared_ptr<IFsmNode> GetNode(std::string_view name);
    static bool IsContains(std::string_view name);
    static std::string CurrentNodeName();
    static std::string PreviousNodeName();
    static size_t NodeCount();
    // Drops every node (tests and the patch flow's tear-down).
    static void Clear();
};

}  // namespace angler
