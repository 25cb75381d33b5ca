// DownloadSystem: the registry of running file downloads of the patch system. For now it holds only
// the three values an entry's download address is built from (the server's base address, the
// server list's major version, the cache-busting tick switch) and the start-up and tick entry points
// the facade calls; the downloads themselves grow here.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace angler {

enum class EVerifyLevel : int32_t { Low = 0, Middle = 1, High = 2 };

class DownloadSystem {
public:
    static std::string ServerBaseUrl;
    static int32_t Major;
    static bool IsAddNowTick;

    static void Initialize(int32_t breakpointResumeFileSize, EVerifyLevel verifyLevel);
    static void Update();
    static void DestroyAll();
    static bool IsInitialized();
    static int32_t BreakpointResumeFileSize();
    static EVerifyLevel VerifyLevel();
};

// Current UTC time in 100-nanosecond ticks since 0001-01-01.
int64_t NowTick();

}  // namespace angler
