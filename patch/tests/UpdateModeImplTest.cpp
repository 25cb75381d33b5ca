// Tests of the update mode's start-up: first start, unchanged version, application update (merge),
// the so-version replacement, damaged persistent lists, the V2 fallback chain, the video copy.
#include <gtest/gtest.h>

#include "patch/CacheData.h"
#include "patch/DovAsset.h"
#include "patch/UpdateModeImpl.h"
#include "patch/tests/PatchTestSupport.h"
#include "resources/tests/ResourcesTestSupport.h"  // LineCapture

namespace angler {
namespace {

using test::MakeEntry;
using test::PatchFolders;

constexpr const char* kVideo = "updater/res/video/bg.mp4";

// The three entries all have PackByApp set and load type 0, meaning the package. The md5 "pkg" on
// the config entry lets the merge tests tell the package's entry from a downloaded one with the
// same name.
PatchVersionInfo PackageList(int version, int branch) {
    PatchVersionInfo p;
    p.Version = version;
    p.BranchVersion = branch;
    p.BundleInfoDict.TryAdd(kVideo, MakeEntry(kVideo, 0, 1));
    p.BundleInfoDict.TryAdd("vmx/config.bytes", MakeEntry("vmx/config.bytes", 0, 1, "pkg"));
    p.BundleInfoDict.TryAdd("game/a.bundle", MakeEntry("game/a.bundle", 0, 1));
    return p;
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper, not the
// test that called it. The status checks after each call therefore still run.
void StartAndWait() {
    auto task = DovAsset::InitializeAsync();
    ASSERT_TRUE(test::StepUntilDone(task));
}

// The index is the format number, so the order of the names must follow 0, 1, 2.
const char* kListNames[] = {"ResourceList.bytes", "ResourceList_V1.bytes", "ResourceList_V2.bytes"};

// The parameter is the format number; it picks the file name, the encoding and the global format
// setting together.
class UpdateModeFormats : public ::testing::TestWithParam<int> {};

TEST_P(UpdateModeFormats, FirstStartCopiesThePackageList) {
    PatchFolders f;
    const int form = GetParam();
    SetVersionFileFormat(static_cast<VersionFileType>(form));
    auto pkg = PackageList(4, 2);
    PatchFolders::WriteList(pkg, f.Stream(kListNames[form]), form);
    PatchFolders::Write(f.Stream(kVideo), "video");
    // A leftover mark from another install is simulated. The start must set it to 0, and the
    // default of -5 used in the check below tells a stored 0 from a missing key.
    engine::PlayerPrefs::SetInt("TAG_MAJOR_VERSION_CLEAR", 7);

    StartAndWait();
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    // No cache record was written before the start, which is what makes this a first start. The
    // start then records the application version, 120, so the next one takes the unchanged-version
    // path.
    EXPECT_EQ(CacheData::LoadCache().CacheAppVersion, 120);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TAG_MAJOR_VERSION_CLEAR", -5), 0);
    EXPECT_TRUE(std::filesystem::exists(f.Local(kListNames[form])));
    EXPECT_TRUE(std::filesystem::exists(f.Local(kVideo)));
    auto local = DovAsset::GetUpdateModeImpl()->LocalVersionInfo;
    ASSERT_TRUE(local);
    // The copied file still has load type 0 for the video, while the list in memory has 1 after
    // the video was copied out. The dirty mark records that difference until a save.
    EXPECT_TRUE(local->IsDirty());
    EXPECT_EQ(DovAsset::GetLoadType(kVideo), 1);
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), 0);
    EXPECT_EQ(DovAsset::GetLoadType("missing"), -1);

    // A focus change saves the changed list in the current format.
    engine::Player::Current().RaiseApplicationFocus(false);
    EXPECT_FALSE(local->IsDirty());
    auto saved = PatchFolders::ReadList(f.Local(kListNames[form]), form);
    ASSERT_TRUE(saved);
    // The package list had 0 here, so a 1 in the file proves that it was written again from
    // memory.
    EXPECT_EQ(saved->BundleInfoDict.Find(kVideo)->LoadType, 1);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, UpdateModeFormats, ::testing::Values(0, 1, 2));

TEST(UpdateMode, SameVersionReadsOnlyThePersistentList) {
    PatchFolders f;
    // A recorded version equal to the application's selects the path that trusts the persistent
    // list and does no merge.
    CacheData::UpdateCache(120);
    PatchVersionInfo local = PackageList(5, 0);
    local.BundleInfoDict.Find(kVideo)->LoadType = 1;
    local.BundleInfoDict.Find("game/a.bundle")->LoadType = 1;
    local.BundleInfoDict.Find("game/a.bundle")->IsDone = false;  // an unfinished download
    PatchFolders::WriteList(local, f.Local("ResourceList.bytes"), 0);
    // No package list at all: it must not be needed.
    StartAndWait();
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    // The stored load type is 1, but an entry that is not done has no complete local file, so it
    // resolves to the package. This correction alone does not mark the list dirty, as the last
    // check shows.
    EXPECT_EQ(DovAsset::GetLoadType("game/a.bundle"), 0);  // not done: read from the package
    EXPECT_EQ(DovAsset::GetLoadType(kVideo), 1);
    EXPECT_FALSE(DovAsset::GetUpdateModeImpl()->LocalVersionInfo->IsDirty());
}

TEST(UpdateMode, SameVersionMissingListIsCopiedThenReadBack) {
    PatchFolders f;
    // The version matches but no persistent list exists. The start must not treat the cache record
    // as proof that the list is there.
    CacheData::UpdateCache(120);
    auto pkg = PackageList(4, 2);
    PatchFolders::WriteList(pkg, f.Stream("ResourceList.bytes"), 0);
    PatchFolders::Write(f.Stream(kVideo), "video");
    StartAndWait();
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    EXPECT_EQ(DovAsset::GetUpdateModeImpl()->LocalVersionInfo->Version, 4);
    EXPECT_EQ(DovAsset::GetLoadType(kVideo), 1);
}

TEST(UpdateMode, ApplicationUpdateMergesThePackageList) {
    PatchFolders f;
    // 110 is older than the application's 120, so the package list is merged into the persistent
    // one. The three local entries cover the video, an entry known to both lists and one the new
    // package no longer has.
    CacheData::UpdateCache(110);
    PatchVersionInfo local;
    local.Version = 3;
    local.BranchVersion = 9;
    local.BundleInfoDict.TryAdd(kVideo, MakeEntry(kVideo, 1));
    local.BundleInfoDict.TryAdd("vmx/config.bytes", MakeEntry("vmx/config.bytes", 1, 0, "downloaded"));
    local.BundleInfoDict.TryAdd("old/gone.bundle", MakeEntry("old/gone.bundle", 0));
    PatchFolders::WriteList(local, f.Local("ResourceList.bytes"), 0);
    auto pkg = PackageList(4, 0);
    PatchFolders::WriteList(pkg, f.Stream("ResourceList.bytes"), 0);
    PatchFolders::Write(f.Stream(kVideo), "video");  // PackByApp points the video back at the package

    StartAndWait();
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    auto r = DovAsset::GetUpdateModeImpl()->LocalVersionInfo;
    // The merge changes entries but leaves the list's own version numbers alone: local 3 stays
    // although the package has 4.
    EXPECT_EQ(r->Version, 3);                                            // kept without a newer so-version
    EXPECT_TRUE(r->BundleInfoDict.Contains("game/a.bundle"));            // added
    // Without a newer so-version the shared entry is adjusted in place. Its load type goes from 1
    // to 0, while its md5 stays "downloaded".
    EXPECT_EQ(r->BundleInfoDict.Find("vmx/config.bytes")->LoadType, 0);  // PackByApp: package
    EXPECT_EQ(r->BundleInfoDict.Find("vmx/config.bytes")->Md5, "downloaded");  // not replaced
    // An entry missing from the package stays in the list with its md5 marked "empty" and its
    // integer form set to 0. It is not removed, so lookups by name still find it.
    EXPECT_EQ(r->BundleInfoDict.Find("old/gone.bundle")->Md5, "empty");
    EXPECT_EQ(r->BundleInfoDict.Find("old/gone.bundle")->IntMd5, 0);
    EXPECT_TRUE(r->IsDirty());
    EXPECT_EQ(CacheData::LoadCache().CacheAppVersion, 120);
}

TEST(UpdateMode, NewerSoVersionReplacesEntriesAndVersion) {
    PatchFolders f;
    CacheData::UpdateCache(110);
    // The running so-version 8 is above the 2 stored in the list, and this comparison, not the
    // list version, switches from adjusting entries to replacing them.
    MemoryCache::SetValue("so_version_number", int32_t{8});
    PatchVersionInfo local;
    local.Version = 6;
    local.SoVersion = 2;
    local.BundleInfoDict.TryAdd(kVideo, MakeEntry(kVideo, 1));
    local.BundleInfoDict.TryAdd("vmx/config.bytes", MakeEntry("vmx/config.bytes", 1, 0, "downloaded"));
    PatchFolders::WriteList(local, f.Local("ResourceList.bytes"), 0);
    auto pkg = PackageList(4, 1);
    PatchFolders::WriteList(pkg, f.Stream("ResourceList.bytes"), 0);
    PatchFolders::Write(f.Stream(kVideo), "video");
    StartAndWait();
    auto r = DovAsset::GetUpdateModeImpl()->LocalVersionInfo;
    // The package's numbers are taken even when they are lower: version 6 becomes 4. The
    // so-version comes from the memory cache, since PackageList leaves its own unset.
    EXPECT_EQ(r->Version, 4);
    EXPECT_EQ(r->BranchVersion, 1);
    EXPECT_EQ(r->SoVersion, 8);
    EXPECT_EQ(r->BundleInfoDict.Find("vmx/config.bytes")->Md5, "pkg");
}

TEST(UpdateMode, DamagedPersistentListFallsBackToThePackage) {
    PatchFolders f;
    CacheData::UpdateCache(120);
    // The file exists and has a plausible size but does not open as a V0 list, which is a
    // different case from a missing file.
    PatchFolders::Write(f.Local("ResourceList.bytes"), std::string(200, '\x5A'));
    auto pkg = PackageList(4, 2);
    PatchFolders::WriteList(pkg, f.Stream("ResourceList.bytes"), 0);
    PatchFolders::Write(f.Stream(kVideo), "video");
    StartAndWait();
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), 0);
    // Reading the file back shows that the damaged bytes were replaced on disk, so the next start
    // does not have to recover again.
    EXPECT_TRUE(PatchFolders::ReadList(f.Local("ResourceList.bytes"), 0));  // the copy replaced it
}

TEST(UpdateMode, V2FallsBackToTheV1ListAndSavesV2) {
    PatchFolders f;
    CacheData::UpdateCache(120);
    SetVersionFileFormat(VersionFileType::V2);
    // The length is given explicitly, as for any binary content. The two bytes are the format
    // number 2 and the first of four key bytes, so the list ends inside its key.
    PatchFolders::Write(f.Local("ResourceList_V2.bytes"), std::string("\x02\x01", 2));  // torn
    PatchVersionInfo v1 = PackageList(2, 0);
    v1.BundleInfoDict.Find(kVideo)->LoadType = 1;
    PatchFolders::WriteList(v1, f.Local("ResourceList_V1.bytes"), 1);
    // No package list or video was written, so success here can come from the V1 list alone.
    StartAndWait();
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    auto r = DovAsset::GetUpdateModeImpl()->LocalVersionInfo;
    r->SetIsDirty(true);
    DovAsset::SaveLocalVersion();
    EXPECT_TRUE(PatchFolders::ReadList(f.Local("ResourceList_V2.bytes"), 2));
    // Saving writes the V2 file and leaves the V1 file in place, where it can serve as the
    // fallback again.
    EXPECT_TRUE(std::filesystem::exists(f.Local("ResourceList_V1.bytes")));
}

// Lists and the cache record above their caps (sparse files here) are refused by their size: a
// huge persistent list counts as damaged (the package's list takes its place), a huge package
// list fails the start-up without being copied, a huge cache record counts as none.
TEST(UpdateMode, OversizedListsAndCacheRecordAreRefusedByTheirSize) {
    // 2 * 2^30 is 2147483648, the number spelled out in the refusal text below; both must change
    // together.
    constexpr uint64_t kHuge = uint64_t{2} << 30;
    const auto refusal = [](const std::string& path) {
        return path + " is 2147483648 bytes, above the cap of ";
    };
    {
        PatchFolders f;
        auto log = std::make_shared<test::LineCapture>();
        Log::AddAppender(log);
        CacheData::UpdateCache(120);
        PatchFolders::Write(f.Local("ResourceList.bytes"), "");
        // resize_file needs an existing file, hence the empty write before it. The extension holds
        // no data, so on file systems with sparse files the test uses almost no disk space.
        std::filesystem::resize_file(f.Local("ResourceList.bytes"), kHuge);
        auto pkg = PackageList(4, 2);
        PatchFolders::WriteList(pkg, f.Stream("ResourceList.bytes"), 0);
        PatchFolders::Write(f.Stream(kVideo), "video");
        StartAndWait();
        EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
        EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), 0);
        EXPECT_TRUE(PatchFolders::ReadList(f.Local("ResourceList.bytes"), 0));
        EXPECT_TRUE(log->Has(refusal(f.Local("ResourceList.bytes"))));
        Log::RemoveAppender(log);
    }
    // Two different paths lead to the package list: the first start, and an unchanged version
    // whose persistent list is missing. Both must check the size before copying.
    for (bool firstStart : {true, false}) {
        PatchFolders f;
        auto log = std::make_shared<test::LineCapture>();
        Log::AddAppender(log);
        if (!firstStart) CacheData::UpdateCache(120);  // same version, no persistent list: a copy
        PatchFolders::Write(f.Stream("ResourceList.bytes"), "");
        std::filesystem::resize_file(f.Stream("ResourceList.bytes"), kHuge);
        PatchFolders::Write(f.Stream(kVideo), "video");
        StartAndWait();
        EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Failed) << firstStart;
        EXPECT_EQ(DovAsset::InitializeError(), "读取包内版本失败") << firstStart;
        // A copy made before the check would leave a huge file here, and later starts would find
        // it as their persistent list.
        EXPECT_FALSE(std::filesystem::exists(f.Local("ResourceList.bytes"))) << firstStart;
        EXPECT_EQ(std::filesystem::file_size(f.Stream("ResourceList.bytes")), kHuge);
        EXPECT_TRUE(log->Has(refusal(f.Stream("ResourceList.bytes")))) << firstStart;
        Log::RemoveAppender(log);
    }
    {
        PatchFolders f;
        auto log = std::make_shared<test::LineCapture>();
        Log::AddAppender(log);
        PatchFolders::Write(CacheData::GetCacheDataFilePath(), "");
        std::filesystem::resize_file(CacheData::GetCacheDataFilePath(), kHuge);
        // -1 is the value for no record, so a refused record leads to a first start instead of an
        // error.
        EXPECT_EQ(CacheData::LoadCache().CacheAppVersion, -1);
        EXPECT_EQ(std::filesystem::file_size(CacheData::GetCacheDataFilePath()), kHuge);
        EXPECT_TRUE(log->Has("Load cache data failed: " + refusal(CacheData::GetCacheDataFilePath())));
        Log::RemoveAppender(log);
    }
}

TEST(UpdateMode, FailuresTable) {
    // The flags describe what the package holds and the last three members what the start must
    // report. packageDamaged matters just when packageList is set.
    struct Case {
        const char* name;
        bool packageList, packageDamaged, videoEntry, videoFile;
        EOperationStatus status;
        const char* error;  // prefix; nullptr: none
        bool hasList;
    };
    // The rows follow the order of the start-up. Failures at the package list leave no list
    // behind, while those at the video come after it was loaded and leave it available. A missing
    // video entry fails without any error text, so callers must test the status and not the text.
    const Case cases[] = {
        {"package list missing", false, false, true, true, EOperationStatus::Failed, "URL : ", false},
        {"package list damaged", true, true, true, true, EOperationStatus::Failed, "读取包内版本失败", false},
        {"no video entry", true, false, false, true, EOperationStatus::Failed, nullptr, true},
        {"video copy fails", true, false, true, false, EOperationStatus::Failed, "URL : ", true},
    };
    for (const auto& c : cases) {
        // Fresh folders and no cache record make each row a first start, independent of the row
        // before it.
        PatchFolders f;
        if (c.packageList) {
            auto pkg = PackageList(1, 0);
            if (!c.videoEntry) pkg.BundleInfoDict.Remove(kVideo);
            if (c.packageDamaged)
                PatchFolders::Write(f.Stream("ResourceList.bytes"), "garbage-garbage-garbage-garbage-");
            else
                PatchFolders::WriteList(pkg, f.Stream("ResourceList.bytes"), 0);
        }
        if (c.videoFile) PatchFolders::Write(f.Stream(kVideo), "video");
        StartAndWait();
        EXPECT_EQ(DovAsset::InitializeStatus(), c.status) << c.name;
        // Just the beginning is compared, because the rest of a "URL : " message depends on the
        // temporary folder.
        if (c.error)
            EXPECT_EQ(DovAsset::InitializeError().rfind(c.error, 0), 0u)
                << c.name << ": " << DovAsset::InitializeError();
        else
            EXPECT_EQ(DovAsset::InitializeError(), "") << c.name;
        EXPECT_EQ(static_cast<bool>(DovAsset::GetUpdateModeImpl()->LocalVersionInfo), c.hasList) << c.name;
        // A failed copy must not leave an empty or partial video under the final name, where it
        // could pass for a finished one.
        if (!c.videoFile) EXPECT_FALSE(std::filesystem::exists(f.Local(kVideo))) << c.name;
    }
}

}  // namespace
}  // namespace angler
