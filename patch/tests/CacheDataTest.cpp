// Tests of the application-version cache record and the sandbox paths.
#include <gtest/gtest.h>

#include <fstream>

#include "patch/CacheData.h"
#include "patch/tests/PatchTestSupport.h"
#include "testing/Files.h"

namespace angler {
namespace {

TEST(CacheData, RecordLifecycle) {
    test::PatchFolders f;
    const std::string path = CacheData::GetCacheDataFilePath();
    EXPECT_EQ(path, f.Root("persistent/Sandbox/CacheData.bytes"));
    EXPECT_EQ(CacheData::LoadCache().CacheAppVersion, -1);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing written by a load
    ASSERT_EQ(CacheData::UpdateCache(120), std::nullopt);
    EXPECT_EQ(test::ReadFile(path), "{\"CacheAppVersion\":120}");
    EXPECT_EQ(CacheData::LoadCache().CacheAppVersion, 120);
    for (const char* damaged : {"{\"CacheAppVersion\":", "[]", "", "{\"CacheAppVersion\":\"x\"}"}) {
        test::PatchFolders::Write(path, std::string(damaged));
        EXPECT_EQ(CacheData::LoadCache().CacheAppVersion, -1) << damaged;
    }
}

TEST(SandboxHelper, PathsAndCacheFolderDeletion) {
    test::PatchFolders f;
    EXPECT_EQ(SandboxHelper::GetCacheFolderPath(), f.Root("persistent/Sandbox/CacheFiles"));
    EXPECT_EQ(SandboxHelper::MakeCacheFilePath("a.bin"), f.Root("persistent/Sandbox/CacheFiles/a.bin"));
    test::PatchFolders::Write(SandboxHelper::MakeCacheFilePath("a.bin"), std::string("x"));
    CacheData::UpdateCache(3);
    SandboxHelper::DeleteCacheFolder();
    EXPECT_FALSE(std::filesystem::exists(SandboxHelper::GetCacheFolderPath()));
    EXPECT_TRUE(std::filesystem::exists(CacheData::GetCacheDataFilePath()));
    SandboxHelper::DeleteSandbox();
    EXPECT_FALSE(std::filesystem::exists(f.Root("persistent/Sandbox")));
}

}  // namespace
}  // namespace angler
