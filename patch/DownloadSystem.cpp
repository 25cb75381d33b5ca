// DownloadSystem: start-up values and the (so far empty) tick.
#include "patch/DownloadSystem.h"

#include <chrono>

namespace angler {
namespace {
bool g_initialized = false;
int32_t g_resumeSize = 0;
EVerifyLevel g_level = EVerifyLevel::Low;
}  // namespace

std::string DownloadSystem::ServerBaseUrl;
int32_t DownloadSystem::Major = 0;
bool DownloadSystem::IsAddNowTick = false;

void DownloadSystem::Initialize(int32_t breakpointResumeFileSize, EVerifyLevel verifyLevel) {
    g_initialized = true;
    g_resumeSize = breakpointResumeFileSize;
    g_level = verifyLevel;
}

void DownloadSystem::Update() {}

void DownloadSystem::DestroyAll() { g_initialized = false; }

bool DownloadSystem::IsInitialized() { return g_initialized; }
int32_t DownloadSystem::BreakpointResumeFileSize() { return g_resumeSize; }
EVerifyLevel DownloadSystem::VerifyLevel() { return g_level; }

int64_t NowTick() {
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return kUnixEpochTicks + ns / 100;
}

}  // namespace angler
