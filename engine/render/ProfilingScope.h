// ProfilingScope: a named sample in a command list for as long as the scope lives: BeginSample on
// entry, EndSample with the same name on exit, so scopes nest as the code that opens them does.
// ProfilingSampler names a scope once (passes keep one per effect).
// Main thread only. Does not: time anything itself (the render context's records show the scopes).
#pragma once

#include <string>

#include "engine/render/CommandBuffer.h"

namespace engine {

class ProfilingSampler {
public:
    explicit ProfilingSampler(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class ProfilingScope {
public:
    ProfilingScope(CommandBuffer* cmd, const ProfilingSampler& sampler) : cmd_(cmd), name_(sampler.name()) {
        if (cmd_) cmd_->BeginSample(name_);
    }
    ~ProfilingScope() {
        if (cmd_) cmd_->EndSample(name_);
    }
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    CommandBuffer* cmd_;
    std::string name_;
};

}  // namespace engine
