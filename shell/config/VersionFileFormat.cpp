// VersionFileFormat: storage of the process-wide version-file format.
#include "shell/config/VersionFileFormat.h"

#include <atomic>

namespace angler {
namespace {
std::atomic<int32_t> g_format{static_cast<int32_t>(VersionFileType::Default)};
}  // namespace

VersionFileType VersionFileTypeFromInt(int32_t value) {
    switch (value) {
        case 1: return VersionFileType::V1;
        case 2: return VersionFileType::V2;
        default: return VersionFileType::Default;
    }
}

VersionFileType GetVersionFileFormat() { return static_cast<VersionFileType>(g_format.load()); }

void SetVersionFileFormat(VersionFileType type) { g_format.store(static_cast<int32_t>(type)); }

}  // namespace angler
