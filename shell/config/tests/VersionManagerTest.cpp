// Tests of the script-facing singleton and version record.
#include "shell/config/VersionManager.h"

#include <gtest/gtest.h>

#include "shell/config/VersionInfo.h"

namespace angler {
namespace {

TEST(VersionManager, OneInstanceUntilDisposed) {
    auto* first = Vmx::VersionManager::Instance();
    EXPECT_EQ(Vmx::VersionManager::Instance(), first);
    first->OnDispose();
    EXPECT_FALSE(Vmx::VersionManager::HasInstance());
    EXPECT_NE(Vmx::VersionManager::Instance(), nullptr);
}

TEST(VersionInfo, StartsEmpty) {
    VersionInfo v;
    EXPECT_EQ(v.major, 0);
    EXPECT_EQ(v.fileSize, 0);
    EXPECT_TRUE(v.fileMd5.empty());
    EXPECT_TRUE(v.filePath.empty());
}

}  // namespace
}  // namespace angler
