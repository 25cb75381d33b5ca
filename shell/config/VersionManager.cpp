// Vmx::VersionManager: lock-guarded lazy creation.
#include "shell/config/VersionManager.h"

#include <mutex>

namespace angler::Vmx {
namespace {
std::mutex g_mutex;
std::unique_ptr<VersionManager> g_instance;
}  // namespace

VersionManager& VersionManager::Instance() {
    std::lock_guard lock(g_mutex);
    if (!g_instance) g_instance.reset(new VersionManager());
    return *g_instance;
}

bool VersionManager::HasInstance() {
    std::lock_guard lock(g_mutex);
    return g_instance != nullptr;
}

void VersionManager::Dispose() {
    std::unique_ptr<VersionManager> old;
    {
        std::lock_guard lock(g_mutex);
        old = std::move(g_instance);
    }
    if (old) old->OnDispose();
}

}  // namespace angler::Vmx
