// Vmx::VersionManager: an empty process-wide singleton that the scripts can reach; nothing in the host
// uses it. Created on first use, forgotten by Dispose (the next Instance creates a new one).
#pragma once

#include <memory>

namespace angler::Vmx {

class VersionManager {
public:
    static VersionManager& Instance();
    static bool HasInstance();
    // Forgets the instance (the singleton base's dispose).
    static void Dispose();
    virtual ~VersionManager() = default;

protected:
    VersionManager() = default;
    virtual void OnDispose() {}
};

}  // namespace angler::Vmx
