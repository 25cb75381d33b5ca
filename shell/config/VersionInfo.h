// VersionInfo: a plain version record for the scripts (no host code reads it).
#pragma once

#include <cstdint>
#include <string>

namespace angler {

struct VersionInfo {
    int32_t major = 0;
    int32_t minor = 0;
    std::string fileMd5;
    std::string filePath;
    int32_t packageNum = 0;
    int32_t branchNum = 0;
    int32_t fileSize = 0;
};

}  // namespace angler
