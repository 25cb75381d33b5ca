// Tests of the version manager and the download manager's passes and moves against a loopback
// server and real files: every branch of the version check, need maps and module sets with
// dependencies (a diamond and a cycle), pruning against the staging journal, both rebuilds of
// "ResourceList.bytes", the clean-up guard, download passes with retries and their endings, a
// script download during a pass, the paced move and the resume of an interrupted move.
#include "version/VersionManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/AsciiText.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/WebRequest.h"
#include "foundation/util/MD5Helper.h"
#include "resources/AssetBundleDependence.h"
#include "shell/EnvHelper.h"
#include "shell/LauncherState.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadDef.h"
#include "version/VersionReset.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using Vmx::VersionManager;

// List entries and most journal lines and expected digests here are built through this one
// lower-case form, so a comparison never turns on the letter case of the hexadecimal digits.
std::string Md5(std::string_view text) { return engine::ToLowerAscii(MD5Helper::ComputeStringMD5(text)); }

// One entry of a list written by a test. With its defaults a row belongs to module 1, loads from
// the package (load type 0) and is stored on the server under branch 1, so most tests give just a
// name and content.
struct Row {
    std::string name;
    std::string content;  // the file's bytes; its MD5 and length go into the list
    int32_t module = 1;
    int32_t loadType = 0;
    // Goes into the entry's m_BranchVersion and also picks the folder Serve puts the file in. It
    // is independent of the branch of the list as a whole.
    int32_t branch = 1;
};

// Builds a real list file through VersionBase itself, so the code under test reads its own format.
// The entries are keyed by name, so of two rows with the same name the later one stays.
void WriteList(const std::string& path, int32_t version, int32_t branch, const std::vector<Row>& rows) {
    VersionBase list;
    list.Version = version;
    list.BranchVersion = branch;
    for (const Row& r : rows) {
        auto e = std::make_shared<VersionUpdateInfo>();
        e->m_ResourceName = r.name;
        e->m_md5 = Md5(r.content);
        e->m_Length = static_cast<int64_t>(r.content.size());
        e->m_BranchPackage = r.module;
        e->m_BranchVersion = r.branch;
        e->m_loadType = r.loadType;
        list.m_LocalResourceInfos[r.name] = e;
    }
    // Taken after the loop, because the size is asked of the list and its entries must be in by
    // then.
    list.TotalSize = list.GetAllDataSize();
    fs::create_directories(fs::path(path).parent_path());
    list.MakeVersion(path);
    // ASSERT leaves only this helper, not the calling test. The failure is recorded, and the test
    // goes on with its next line.
    ASSERT_TRUE(fs::exists(path)) << path;
}

// Loads into a fresh list that shares nothing with the manager, so expectations made on it are
// about the file on disk and not about what vm_ holds in memory. The outcome of Load is not
// checked here.
std::unique_ptr<VersionBase> ReadList(const std::string& path) {
    auto list = std::make_unique<VersionBase>();
    list->Load(path, false);
    return list;
}

class VersionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The downloader's watchdog and idle time-out follow real time, not the stepped frames, so a
        // transfer that spans many frames on a loaded machine is not taken for a stalled one.
        DownloadUtils::DownloadDef::SetClock([this] {
            // The base is the steady clock, so real waiting still counts, and clockAhead_ is added
            // on top. A test can thus make an hour pass for the downloader alone, without sleeping
            // and without moving the frame clock.
            return clockAhead_ +
                   std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        });
        InstallBundleDownloadServices();
        LauncherState::SetEnableDovAsset(false);
        auto go = engine::GameObject::Create("main");
        EnvHelper::SetMainBehaviour(go->AddComponent<engine::Component>());
        man_ = BundleResourceDownloadMan::Instance();
        // A borrowed pointer into the manager, kept for direct access. Calls on man_ and on vm_
        // therefore act on the same version state.
        vm_ = man_->m_VersionManager.get();
        local_ = VersionManager::LocalSrc();
        staging_ = VersionManager::Staging();
        inner_ = VersionManager::Streaming();
        fs::create_directories(local_);
        fs::create_directories(www_);
        // The server needs its folder to exist and must be up before its address can be handed to
        // InitWebUrl on the next line. The "1.1" given there is only a starting text; Check
        // replaces it.
        server_ = std::make_unique<test::Resserve>(www_);
        man_->InitWebUrl(server_->Url("/"), "1.1");
    }
    // Runs before the fixture's members are destroyed, so the player and its temporary folder
    // still exist while the server shuts down.
    void TearDown() override {
        server_.reset();
        EnvHelper::Reset();
    }
    // One frame of the test's world. Network events are polled first and the player is stepped
    // after them, so what has just arrived can be handled by the same frame.
    void Frame() {
        engine::WebRequestLoop::ThreadDefault().Poll(1);
        player_.Step();
    }
    // Steps frames until `pred` holds. Workers (list saves, hashing) and transfers take real time, so
    // the bound is generous real time, not a frame count; each idle frame leaves them a moment.
    bool Until(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        // The condition is tested before the deadline and before a frame is run, so one that
        // already holds returns at once without stepping. It is evaluated again on each round and
        // must bear that; a few tests use this to put expectations inside it.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Serves `rows` as version V.B: the list and each file under "V.branch/".
    void Serve(int32_t v, int32_t b, const std::vector<Row>& rows) {
        // Example: Serve(5, 4, rows) writes the list to "5.4/Version.bytes", but rows with the
        // default branch 1 go to "5.1/a.bundle" and so on. The folder of a file follows its own
        // branch, not that of the list.
        const std::string dir = www_ + "/" + std::to_string(v) + "." + std::to_string(b);
        WriteList(dir + "/Version.bytes", v, b, rows);
        for (const Row& r : rows)
            test::WriteFile(www_ + "/" + std::to_string(v) + "." + std::to_string(r.branch) + "/" + r.name, r.content);
    }
    // A checked version: complete or fail reached.
    std::string Check(const std::string& serverText) {
        // Drives a whole check to its end. Whether the server is asked depends on what the test
        // left in the persistent folder: with a readable "ServerVersion.bytes" of the same
        // version, nothing is fetched and the www folder may be empty.
        man_->InitWebUrl(server_->Url("/"), serverText);
        bool done = false;
        std::string failed;
        // An empty reason is turned into "?", because the wait below recognises a failure by a
        // non-empty text. Without it a failure that gives no reason would look like a check still
        // running.
        man_->CheckVersion([&] { done = true; }, [&](const std::string& why) { failed = why.empty() ? "?" : why; });
        EXPECT_TRUE(Until([&] { return done || !failed.empty(); }));
        // A time-out also returns "fail", but the expectation above has recorded it by then, so a
        // test that expects "fail" does not pass by hanging.
        return done ? "complete" : "fail";
    }
    // Counts requests since the last ResetCounters. The path begins with a slash and includes the
    // version folder, as in "/2.1/f0.bundle".
    uint64_t Requests(const std::string& path) { return server_->server().RequestCount(path); }

    // Atomic because the clock function that reads it belongs to the downloader and may be called
    // from other threads than the test's.
    std::atomic<double> clockAhead_{0};  // seconds the downloader's clock is put forward
    // Must stay above www_, whose initialiser asks this member for its folder; members are
    // initialised in the order they are declared.
    test::SteppedPlayer player_;
    std::string www_ = player_.folder().Join("www");
    std::unique_ptr<test::Resserve> server_;
    BundleResourceDownloadMan* man_ = nullptr;
    VersionManager* vm_ = nullptr;
    std::string local_, staging_, inner_;
    // Declared last and so destroyed first, while the player and its folder are still alive.
    test::ResetScope reset_{&ResetVersionForTests};
};

TEST_F(VersionManagerTest, FileMd5DropsLeadingZerosOfEachByte) {
    // Find a text whose digest starts with a byte below 0x10.
    std::string text;
    // The loop has no bound but ends quickly: about one digest in sixteen begins with the digit 0.
    for (int i = 0;; ++i) {
        text = "t" + std::to_string(i);
        if (Md5(text).substr(0, 1) == "0") break;
    }
    test::WriteFile(local_ + "/f.bin", text);
    const std::string full = Md5(text);
    const std::string got = VersionManager::GetFileMD5(local_ + "/f.bin");
    // A digest "0a3f..." comes out as "a3f...", so the first character must be the second of the
    // full form. This also holds for a first byte of zero, where "00" becomes "0".
    EXPECT_EQ(got.front(), full[1]);
    // At least the one zero found above is dropped, hence fewer than 32 digits. Such a text must
    // not be compared with a full MD5 from a list.
    EXPECT_LT(got.size(), 32u);
    EXPECT_EQ(VersionManager::GetFileMD5(local_ + "/missing"), "");
}

// Every branch of the version check: which fetches happen, which callback runs, what stays cached.
TEST_F(VersionManagerTest, VersionCheckFetchesOrReusesTheServerList) {
    struct Case {
        const char* name;
        bool versionFile;      // "Version.bytes" 5.3 installed
        const char* cache;     // "ServerVersion.bytes": "" none, "good" (5.3), "bad"
        const char* text;      // server version text
        const char* serve;     // "" nothing served, "5.3", "5.4", "bad"
        const char* result;
        // Requests for the list under the exact server text of the case, so a text that leads to
        // no fetch must show 0.
        int fetches;
        bool cacheAfter;
    };
    // The two damaged cases differ on purpose. A bad fetched list costs one request and is not
    // kept. A bad cached list of the matching version fails without a request, but it is removed
    // as well, so the next check no longer finds it.
    const Case cases[] = {
        {"first start", false, "", "5.3", "5.3", "complete", 1, true},
        {"same version, cached", true, "good", "5.3", "5.3", "complete", 0, true},
        {"other version", true, "good", "5.4", "5.4", "complete", 1, true},
        {"same version, no cache", true, "", "5.3", "5.3", "complete", 1, true},
        {"text without point, cached", true, "good", "5", "", "complete", 0, true},
        {"text without point, no cache", true, "", "5", "", "fail", 0, false},
        {"text not numbers, cached", true, "good", "a.b", "", "complete", 0, true},
        {"fetch refused", false, "", "5.3", "", "fail", 1, false},
        {"fetched list damaged", true, "", "5.3", "bad", "fail", 1, false},
        {"cached list damaged", true, "bad", "5.3", "", "fail", 0, false},
    };
    const std::vector<Row> rows = {{"a.bundle", "A"}, {"b.bundle", "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(local_);
        fs::remove_all(www_);
        fs::create_directories(local_);
        fs::create_directories(www_);
        // All cases share one server, so the counts are cleared for each; otherwise the fetches of
        // earlier cases would add up.
        server_->server().ResetCounters();
        if (c.versionFile) WriteList(local_ + "/Version.bytes", 5, 3, rows);
        if (std::string(c.cache) == "good") WriteList(local_ + "/ServerVersion.bytes", 5, 3, rows);
        if (std::string(c.cache) == "bad") test::WriteFile(local_ + "/ServerVersion.bytes", "not a list");
        const std::string serve = c.serve;
        if (serve == "5.3") Serve(5, 3, rows);
        if (serve == "5.4") Serve(5, 4, rows);
        if (serve == "bad") test::WriteFile(www_ + "/5.3/Version.bytes", "garbage");
        // Clears the versions an earlier case stored. The -1 defaults used below then show whether
        // this check wrote the values itself.
        engine::PlayerPrefs::DeleteAll();
        EXPECT_EQ(Check(c.text), c.result);
        EXPECT_EQ(Requests("/" + std::string(c.text) + "/Version.bytes"), static_cast<uint64_t>(c.fetches));
        EXPECT_EQ(fs::exists(local_ + "/ServerVersion.bytes"), c.cacheAfter);
        EXPECT_FALSE(fs::exists(local_ + "/ServerVersion.bytes.fetch")) << "no partial list left";
        if (serve == "5.4") {
            // After a check against 5.4 the preferences still hold 5.3, the version of the
            // installed "Version.bytes". Only the server list in memory has moved on to branch 4.
            EXPECT_EQ(engine::PlayerPrefs::GetInt("ResVersion", -1), 5);
            EXPECT_EQ(engine::PlayerPrefs::GetInt("ResBranchVersion", -1), 3);
            EXPECT_EQ(vm_->m_ServerVersionBase->BranchVersion, 4);
        }
    }
}

TEST_F(VersionManagerTest, NeedFlagAndNeedMaps) {
    struct Case {
        int lv, lb, sv, sb;
        bool sameContent;
        bool need;
    };
    // The flag does not simply mirror the content. Local 7.5 against server 7.2 needs no update
    // although "a.bundle" differs, while equal versions 7.2 with a differing file do. Local 8.0
    // against 7.9 needs one too, so a different main version counts even when the local one is
    // higher.
    const Case cases[] = {{7, 2, 7, 5, true, false}, {7, 5, 7, 2, false, false}, {8, 0, 7, 9, false, true},
                          {7, 2, 7, 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lv) + "." + std::to_string(c.lb) + " vs " + std::to_string(c.sv) + "." +
                     std::to_string(c.sb));
        WriteList(local_ + "/ResourceList.bytes", c.lv, c.lb, {{"a.bundle", "A"}, {"b.bundle", "B"}});
        // Carries the server's version, so together with the cached server list below the check
        // completes without a fetch; nothing is served in this test.
        WriteList(local_ + "/Version.bytes", c.sv, c.sb, {{"a.bundle", "A"}});
        std::vector<Row> server = {{"a.bundle", c.sameContent ? "A" : "A2"}, {"b.bundle", "B"},
                                   {"x/filelist.txt", "L"}};
        // Drops the "x/filelist.txt" row, which leaves the server list with the same files and
        // digests as the local one.
        if (c.sameContent) server.pop_back();
        WriteList(local_ + "/ServerVersion.bytes", c.sv, c.sb, server);
        ASSERT_EQ(Check(std::to_string(c.sv) + "." + std::to_string(c.sb)), "complete");
        EXPECT_EQ(vm_->GetIsNeedUpdate(), c.need);
        // The server lists this file and the local list lacks it, yet it must stay out of the need
        // map.
        EXPECT_FALSE(vm_->m_NeedDownLoadAllFileDic.count("x/filelist.txt"));
        // The map follows the digests alone. In the 7.5 against 7.2 case it holds "a.bundle" while
        // the flag above is false, so neither may be used in place of the other.
        EXPECT_EQ(vm_->m_NeedDownLoadFileDic.count("a.bundle"), c.sameContent ? 0u : 1u);
    }
}

// Module sets with their dependencies: a diamond collected once, a cycle that ends, a dependency of
// another module taken, a dependency current locally not taken.
TEST_F(VersionManagerTest, ModuleSetsTakeTheirDependenciesOnce) {
    WriteList(local_ + "/ResourceList.bytes", 1, 1, {{"c.bundle", "C"}});
    WriteList(local_ + "/Version.bytes", 1, 1, {{"c.bundle", "C"}});
    // Each content is a single byte, so the sizes expected further down are simply counts of
    // files. Only "c.bundle" is in the local lists with the same digest.
    WriteList(local_ + "/ServerVersion.bytes", 1, 1,
              {{"a.bundle", "A", 3}, {"b.bundle", "B", 1}, {"c.bundle", "C", 1}, {"d.bundle", "D", 2},
               {"x.bundle", "X", 4}, {"y.bundle", "Y", 5}, {"z.bundle", "Z", 2}});
    ASSERT_EQ(Check("1.1"), "complete");
    auto table = std::make_shared<AssetBundleDependence>();
    table->AddDepends("a.bundle", {"b.bundle", "c.bundle"});  // diamond: a -> b, c; b -> d; c -> d
    table->AddDepends("b.bundle", {"d.bundle"});
    table->AddDepends("c.bundle", {"d.bundle"});
    table->AddDepends("x.bundle", {"y.bundle"});  // cycle: x -> y -> x
    table->AddDepends("y.bundle", {"x.bundle"});
    // Set after the check, directly on the manager, in place of a table loaded from resources. The
    // sets asked for below are worked out from it.
    vm_->_resDepend = table;
    // Shortens a set to the first letters of its names, in the order of the map. The expected
    // strings are alphabetical.
    auto names = [](const VersionManager::InfoMap& m) {
        std::string out;
        for (const auto& [n, e] : m) out += n.substr(0, 1);
        return out;
    };
    // Traced: module 3 holds only a, which pulls in b of module 1, which pulls in d of module 2.
    // The path through c reaches d as well, but d must appear once.
    EXPECT_EQ(names(vm_->GetNeedDownLoadFileLstBySubIndex(3, false)), "abd") << "c is current locally";
    // From x the walk reaches y and comes back to x. It has to stop at names already taken, or it
    // would never end; starting from y in module 5 gives the same pair.
    EXPECT_EQ(names(vm_->GetNeedDownLoadFileLstBySubIndex(4, false)), "xy");
    EXPECT_EQ(names(vm_->GetNeedDownLoadFileLstBySubIndex(5, false)), "xy");
    EXPECT_EQ(names(vm_->GetNeedDownLoadFileLstBySubIndex(2, false)), "dz");
    // Index 0 stands for every module, so this is the whole need map: seven files on the server
    // less the current c.
    EXPECT_EQ(names(vm_->GetNeedDownLoadFileLstBySubIndex(0, false)), "abdxyz");
    vm_->CurrentDownloadModule = {3};
    EXPECT_EQ(names(vm_->GetCurrentDownloadModuleFileInfo()), "abd");
    // The files a, b and d of one byte each. Dependencies from other modules count towards the
    // size as well.
    EXPECT_EQ(vm_->GetRealDownloadSize(), 3);
    vm_->CurrentDownloadModule = {0};
    EXPECT_EQ(names(vm_->GetCurrentDownloadModuleFileInfo()), "abdxyz") << "selection [0] is every module";
    vm_->CurrentDownloadModule = {2, 2};
    vm_->CulDownloadFilesSize();
    // Module 2 holds d and z, two bytes, and is summed once for each mention: 2 + 2 = 4. A caller
    // that wants the true size has to pass each module once.
    EXPECT_EQ(vm_->GetDownloadAllSize(), 4) << "a module listed twice counts twice";
}

// Pruning removes only names staged with the entry's MD5 whose staged file exists.
TEST_F(VersionManagerTest, PruningTakesOnlyVerifiedStagedFiles) {
    WriteList(local_ + "/ResourceList.bytes", 1, 1, {{"keep.bundle", "K"}});
    WriteList(local_ + "/Version.bytes", 1, 1, {{"keep.bundle", "K"}});
    WriteList(local_ + "/ServerVersion.bytes", 1, 1,
              {{"ok.bundle", "OK"}, {"stale.bundle", "NEW"}, {"gone.bundle", "G"}, {"keep.bundle", "K"}});
    ASSERT_EQ(Check("1.1"), "complete");
    // "keep.bundle" has the same digest locally, which leaves ok, stale and gone.
    ASSERT_EQ(vm_->GetUpdateResourceAllCount(), 3);
    EXPECT_EQ(vm_->GetNeedDownLoadFileLstBySubIndex(0, true).size(), 3u) << "no journal: nothing staged";
    // Three kinds of staged name: "ok.bundle" has its file and the server's digest, "stale.bundle"
    // has its file but was journalled with the digest of older content, and "gone.bundle" has the
    // right journal line but no file.
    test::WriteFile(staging_ + "/ok.bundle", "OK");
    test::WriteFile(staging_ + "/stale.bundle", "OLD");
    // The journal is plain text with one file to a line: the name, a tab, the MD5 and a line end.
    test::WriteFile(staging_ + "/downloadTemp", "ok.bundle\t" + Md5("OK") + "\nstale.bundle\t" + Md5("OLD") +
                                                   "\ngone.bundle\t" + Md5("G") + "\n");
    auto need = vm_->GetNeedDownLoadFileLstBySubIndex(0, true);
    EXPECT_EQ(need.size(), 2u);
    EXPECT_FALSE(need.count("ok.bundle"));
    // The count falls from 3 to 2 through the query above. Asking for module 0 with pruning on
    // changes the manager's state and is not a mere read.
    EXPECT_EQ(vm_->GetUpdateResourceAllCount(), 2) << "module 0 prunes the need map itself";
}

// A list that is missing or cannot be read must not be taken for an empty one, since then every
// installed file would look unlisted and be deleted.
TEST_F(VersionManagerTest, CleanKeepsEverythingWithoutAServerList) {
    test::WriteFile(local_ + "/a.bundle", "A");
    test::WriteFile(local_ + "/sub/b.bundle", "B");
    vm_->Clean();
    test::WriteFile(local_ + "/ServerVersion.bytes", "unreadable");
    vm_->Clean();
    EXPECT_TRUE(fs::exists(local_ + "/a.bundle"));
    EXPECT_TRUE(fs::exists(local_ + "/sub/b.bundle"));
    WriteList(local_ + "/ServerVersion.bytes", 1, 1, {{"a.bundle", "A"}});
    vm_->Clean();
    EXPECT_TRUE(fs::exists(local_ + "/a.bundle"));
    // Now the list can be read and names only "a.bundle", so the other file goes. The list itself
    // stays although it has no entry of its own.
    EXPECT_FALSE(fs::exists(local_ + "/sub/b.bundle"));
    EXPECT_TRUE(fs::exists(local_ + "/ServerVersion.bytes"));
}

// The rebuild with "Version.bytes": listed files load from here, a newer package list wins for the
// files it names, unknown files go, ".download" files and videos of the copy-out journal stay.
TEST_F(VersionManagerTest, RebuildWithAVersionList) {
    for (bool packageNewer : {false, true}) {
        SCOPED_TRACE(packageNewer ? "package newer" : "package older");
        fs::remove_all(local_);
        // The package is 3.0 or 1.0 against an installed 2.0, so the two rounds fall on either
        // side of it.
        WriteList(inner_ + "/ResourceList.bytes", packageNewer ? 3 : 1, 0,
                  {{"a.bundle", "A0"}, {"p.bundle", "P"}, {"updater/v.mp4", "V"}});
        // The rows say load type 0 although the files lie in the persistent folder. The 1 expected
        // later must therefore come from the rebuild and not be copied from this list.
        WriteList(local_ + "/Version.bytes", 2, 0, {{"a.bundle", "A1", 1, 0}, {"b.bundle", "B1"}});
        test::WriteFile(local_ + "/a.bundle", "A1");
        test::WriteFile(local_ + "/b.bundle", "B1");
        test::WriteFile(local_ + "/junk.bin", "J");
        test::WriteFile(local_ + "/half.bundle.download", "H");
        test::WriteFile(local_ + "/updater/v.mp4", "V");
        // The video is not in "Version.bytes". This journal, which lies in the persistent folder
        // and not in the staging folder, is what keeps it from being removed with the unknown
        // files.
        test::WriteFile(local_ + "/downloadTemp", "updater/v.mp4\t" + Md5("V") + "\n");
        bool ok = false, done = false;
        // Holds its own reference to the old list, so the object stays alive and a new list cannot
        // get the same address and pass for it.
        const auto installed = vm_->m_localResourceBase;
        vm_->MakeLocalResourceListFile([&](bool r) { ok = r, done = true; });
        Frame();
        EXPECT_EQ(vm_->m_localResourceBase, installed) << "the installed list answers until the new one is whole";
        ASSERT_TRUE(Until([&] { return done; }));
        EXPECT_TRUE(ok);
        auto list = ReadList(local_ + "/ResourceList.bytes");
        // The version comes from "Version.bytes" in both rounds. A newer package wins for single
        // files but does not raise the version of the list.
        EXPECT_EQ(list->Version, 2);
        auto& m = list->m_LocalResourceInfos;
        ASSERT_TRUE(m.count("a.bundle") && m.count("b.bundle") && m.count("p.bundle") && m.count("updater/v.mp4"));
        // Against package 3.0 the entry is the package's, with load type 0 and the MD5 of "A0".
        // Against 1.0 it is the persistent file's, with load type 1 and the MD5 of "A1". Both
        // values have to change together, or the entry would describe another file than the one
        // loaded.
        EXPECT_EQ(m["a.bundle"]->m_loadType, packageNewer ? 0 : 1);
        EXPECT_EQ(m["a.bundle"]->m_md5, Md5(packageNewer ? "A0" : "A1"));
        EXPECT_EQ(m["b.bundle"]->m_loadType, 1);
        EXPECT_EQ(m["p.bundle"]->m_loadType, 0);
        EXPECT_EQ(m["updater/v.mp4"]->m_loadType, 1);
        // The lookup goes through the manager, which shows that the rebuilt list has also replaced
        // the one in memory.
        EXPECT_EQ(vm_->GetLoadType("updater/v.mp4"), 1);
        EXPECT_FALSE(fs::exists(local_ + "/junk.bin"));
        EXPECT_TRUE(fs::exists(local_ + "/half.bundle.download"));
        EXPECT_TRUE(fs::exists(local_ + "/updater/v.mp4"));
    }
}

// Without "Version.bytes" every persistent file is hashed (on a worker): listed ones take the
// computed MD5 and load type 1, unlisted ones join with load type 1 and their size on disk (so
// the entry describes the file that is there); the total counts the listed ones; version 0.0.
TEST_F(VersionManagerTest, RebuildByHashingWithoutAVersionList) {
    WriteList(inner_ + "/ResourceList.bytes", 4, 2, {{"a.bundle", "A0"}, {"p.bundle", "P"}});
    test::WriteFile(local_ + "/a.bundle", "A1");
    test::WriteFile(local_ + "/extra/e.bin", "E");
    // Left by killed list writers: never resources.
    test::WriteFile(local_ + "/Version.bytes.tmp", "V");
    test::WriteFile(local_ + "/ResourceList.bytes.12-3.tmp", "R");
    test::WriteFile(local_ + "/ServerVersion.bytes.fetch", "S");
    bool done = false;
    // Only a reported success ends the wait below; a rebuild that reports false would run into the
    // time-out and fail the test there.
    vm_->MakeLocalResourceListFile([&](bool ok) { done = ok; });
    ASSERT_TRUE(Until([&] { return done; }));
    auto list = ReadList(local_ + "/ResourceList.bytes");
    // The package's 4.2 is not taken over: with no "Version.bytes" the version of the persistent
    // files is unknown.
    EXPECT_EQ(list->ToString(), "0.0");
    auto& m = list->m_LocalResourceInfos;
    ASSERT_TRUE(m.count("a.bundle") && m.count("extra/e.bin") && m.count("p.bundle"));
    EXPECT_EQ(m["a.bundle"]->m_md5, Md5("A1"));
    EXPECT_EQ(m["a.bundle"]->m_loadType, 1);
    EXPECT_EQ(m["extra/e.bin"]->m_loadType, 1);
    EXPECT_EQ(m["extra/e.bin"]->m_Length, 1);
    EXPECT_EQ(m["p.bundle"]->m_loadType, 0);
    // These are the two bytes of "a.bundle" alone. "extra/e.bin" is not in the package list, and
    // "p.bundle" has no persistent file, so neither adds its byte.
    EXPECT_EQ(list->TotalSize, 2);
    EXPECT_EQ(m.size(), 3u) << "a writer's temporary file was listed";
}

// ---- download passes ----

class PassTest : public VersionManagerTest {
protected:
    // Server 2.1 with `count` files of module 1; local list 1.1 without them.
    void Prepare(int count, int retries = 0) {
        // May be called again within one test. The version folder on the server is "2.1", which
        // fits the rows' default branch 1, so list and files lie side by side. "Version.bytes"
        // already says 2.1 while the resource list says 1.1, and neither names the new files, so
        // all of them are needed.
        rows_.clear();
        for (int i = 0; i < count; ++i) rows_.push_back({"f" + std::to_string(i) + ".bundle", "data" + std::to_string(i)});
        WriteList(local_ + "/ResourceList.bytes", 1, 1, {{"keep.bundle", "K"}});
        WriteList(local_ + "/Version.bytes", 2, 1, {{"keep.bundle", "K"}});
        Serve(2, 1, rows_);
        man_->SetMaxDownloadNum(retries);
        ASSERT_EQ(Check("2.1"), "complete");
    }
    // Kept after Prepare so that a test can put the same files into the staging folder itself.
    std::vector<Row> rows_;
};

TEST_F(PassTest, APassFinishesOnceWhenEveryFileArrivedAndJournalsThem) {
    Prepare(3);
    int finished = 0, errors = 0, reports = 0;
    man_->DownloadFiles([&](int64_t, int64_t, int64_t) { ++reports; }, [&] { ++finished; },
                        [&](const std::string&, const std::string&) { ++errors; });
    ASSERT_TRUE(Until([&] { return finished > 0; }));
    // The extra frames give a second finish or a late error the chance to show up before the
    // counts are checked.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(man_->IsStartDownload());
    EXPECT_GE(reports, 3);
    // Reads the journal again before counting, so that the three entries are those written to it.
    man_->m_VersionMd5Base->ReaderBundleMd5Info();
    EXPECT_EQ(man_->m_VersionMd5Base->GetResFileVersionMd5Infos().size(), 3u);
    EXPECT_EQ(test::ReadFile(staging_ + "/f1.bundle"), "data1");
    // A second pass over a set already staged starts afresh: its own pending set decides.
    int second = 0;
    man_->DownloadFiles(nullptr, [&] { ++second; }, nullptr);
    ASSERT_TRUE(Until([&] { return second > 0; }));
    // Starts from "?", which tells a callback that reported two empty texts from one that never
    // ran.
    std::string path = "?", error = "?";
    man_->CheckDownloadFile([&](const std::string& p, const std::string& e) { path = p, error = e; });
    EXPECT_EQ(path, "");
    EXPECT_EQ(error, "");
}

TEST_F(PassTest, RetriesThenExhaustionGivesTheErrorNeverTheFinish) {
    struct Case {
        int retries;
        int failingRequests;  // of f0, from its first
        bool finishes;
        uint64_t requests;
    };
    // With r retries the file gets at most r + 2 requests: 2 for none, 3 for one, 4 for two. In
    // the first case two requests fail and the third, the last one allowed, succeeds.
    const Case cases[] = {{1, 2, true, 3}, {0, 2, false, 2}, {2, 100, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.retries) + " retries, " + std::to_string(c.failingRequests) + " failing");
        // Files staged in the round before would otherwise count as arrived, and this round would
        // have less to fetch.
        fs::remove_all(staging_);
        Prepare(2, c.retries);
        server_->server().ClearFaults();
        // Placed after Prepare, so that only requests of the pass itself are counted.
        server_->server().ResetCounters();
        tools::ResFault fault;
        fault.status = 500;
        server_->server().AddFault("/2.1/f0.bundle", fault, 1, c.failingRequests);
        int finished = 0;
        std::vector<std::string> errors;
        man_->DownloadFiles(nullptr, [&] { ++finished; },
                            [&](const std::string& p, const std::string& e) { errors.push_back(p + "|" + e); });
        ASSERT_TRUE(Until([&] { return finished > 0 || !errors.empty(); }));
        // After the error the pass gets thirty more frames in which it must neither finish nor
        // report again, although the other file has nothing wrong with it.
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_EQ(finished, c.finishes ? 1 : 0);
        EXPECT_EQ(errors.size(), c.finishes ? 0u : 1u);
        if (!errors.empty()) {
            EXPECT_NE(errors[0].find("f0.bundle|DL_File_Error"), std::string::npos) << errors[0];
            EXPECT_FALSE(man_->IsStartDownload());
        }
        EXPECT_EQ(Requests("/2.1/f0.bundle"), c.requests);
    }
}

TEST_F(PassTest, AScriptDownloadDuringAPassKeepsItsOwnCallbacks) {
    Prepare(3);
    test::WriteFile(www_ + "/script.txt", "S");
    int finished = 0, scriptDone = 0, wrong = 0;
    man_->DownloadFiles(nullptr, [&] { ++finished; }, [&](const std::string&, const std::string&) { ++wrong; });
    DownloadUtils::DownloadFile(
        server_->Url("/script.txt"), local_ + "/script.txt", [&](const std::string& p) {
            // Counts only calls that carry the script's own path. If the pass's callbacks and this
            // one were mixed up, the count would stay at 0 and the wait below would time out.
            scriptDone += p == local_ + "/script.txt";
        },
        [&] { ++wrong; }, "");
    ASSERT_TRUE(Until([&] { return finished > 0 && scriptDone > 0; }));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(scriptDone, 1);
    EXPECT_EQ(wrong, 0);
}

// A new version check, a soft restart or a clear ends the pass: nothing of it reaches its callbacks.
TEST_F(PassTest, ANewVersionCheckOrAResetEndsThePass) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"version check", [&] { ASSERT_EQ(Check("2.1"), "complete"); }},
        {"soft restart", [&] { man_->RestDownLoadInfo(); }},
        {"clear", [&] { man_->OnClearResourceDownloadData(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(staging_);
        Prepare(2);
        tools::ResFault slow;
        // Delays the answers so that the pass is surely still under way when it is ended. Without
        // the delay the small files could arrive first and there would be nothing left to end.
        slow.delayMs = 300;
        server_->server().AddFault("*", slow);
        int reached = 0;
        man_->DownloadFiles(nullptr, [&] { ++reached; }, [&](const std::string&, const std::string&) { ++reached; });
        ASSERT_TRUE(Until([&] { return man_->m_Downloader->GetCurrentDownloadingTaskCount() > 0; }));
        // Cleared before the pass is ended, since the version check and the next round's work use
        // the same server.
        server_->server().ClearFaults();
        c.end();
        // Time for late answers to come in; they must be dropped without reaching a callback or
        // writing a journal line.
        for (int i = 0; i < 200; ++i) Frame();
        EXPECT_EQ(reached, 0) << "nothing of the ended pass reaches its callbacks";
        EXPECT_FALSE(fs::exists(staging_ + "/downloadTemp")) << "nor its journal";
    }
}

// ---- move and rebuild ----

TEST_F(PassTest, TheMoveInstallsVerifiedFilesTwoThenThreeAFrame) {
    // Eight files are staged, but a second journal line for f7 will override its first, which
    // leaves seven to install.
    Prepare(8);
    int finished = 0;
    man_->DownloadFiles(nullptr, [&] { ++finished; }, nullptr);
    ASSERT_TRUE(Until([&] { return finished > 0; }));
    // f7 is journalled with another MD5 (damaged after its check): it must not be installed.
    man_->m_VersionMd5Base->WriterBundleMd5Info("f7.bundle\t" + std::string(32, '0'));
    std::vector<float> progress;
    bool done = false, ok = false;
    man_->CopyToBase([&](float p) { progress.push_back(p); }, [&](bool r, const std::string&) { done = true, ok = r; });
    // The marker must already be set when CopyToBase returns, because the first files have been
    // moved by then. A process killed after this point finds it at its next start and resumes.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 1);
    // The first two files are moved inside the call itself, before a frame has run. The counts are
    // running totals: 2, then 2 + 3 = 5, then the remaining two make 7.
    std::vector<size_t> seen = {progress.size()};
    Frame();
    seen.push_back(progress.size());
    Frame();
    seen.push_back(progress.size());
    EXPECT_EQ(seen, (std::vector<size_t>{2, 5, 7})) << "seven files over three frames: 2, 3, 2";
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Written out in place of Until because the conditions in the body have to hold after every
    // single frame, not just at the end.
    while (!done && std::chrono::steady_clock::now() < end) {
        Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_TRUE(fs::exists(local_ + "/ResourceList.bytes")) << "never absent";
        EXPECT_TRUE(fs::exists(local_ + "/Version.bytes")) << "never absent";
        // The marker may go only once the finish callback has run, that is after the lists are
        // written. Cleared earlier, a kill in between would leave moved files that no list names,
        // with nothing to trigger a resume.
        if (engine::PlayerPrefs::GetInt("CopyToBaseStart") == 0) {
            EXPECT_TRUE(done) << "marker cleared early";
        }
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 0);
    EXPECT_EQ(test::ReadFile(local_ + "/f3.bundle"), "data3");
    EXPECT_FALSE(fs::exists(local_ + "/f7.bundle")) << "an unverified staged file is not installed";
    // The whole folder goes, and the rejected f7 with it, so that file has to be downloaded again.
    EXPECT_FALSE(fs::exists(staging_));
    auto version = ReadList(local_ + "/Version.bytes");
    EXPECT_EQ(version->ToString(), "2.1");
    auto list = ReadList(local_ + "/ResourceList.bytes");
    ASSERT_TRUE(list->m_LocalResourceInfos.count("f3.bundle"));
    EXPECT_EQ(list->m_LocalResourceInfos["f3.bundle"]->m_loadType, 1);
    EXPECT_EQ(vm_->GetLoadType("f3.bundle"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ResVersion"), 2);
}

// The resume of a move killed half-way: staged files are moved, a missing staged file counts as
// moved only when the installed copy has the journal's MD5; the marker goes after the rebuild.
TEST_F(VersionManagerTest, TheResumeFinishesAnInterruptedMove) {
    WriteList(inner_ + "/ResourceList.bytes", 1, 0, {{"p.bundle", "P"}});
    WriteList(local_ + "/ResourceList.bytes", 1, 1, {{"p.bundle", "P"}});
    // With the move resumed, "Version.bytes" takes its version 2.0 from this list.
    WriteList(local_ + "/ServerVersion.bytes", 2, 0,
              {{"a.bundle", "A"}, {"b.bundle", "B"}, {"c.bundle", "C"}, {"p.bundle", "P"}});
    test::WriteFile(staging_ + "/a.bundle", "A");
    test::WriteFile(local_ + "/b.bundle", "B");        // moved before the kill
    test::WriteFile(local_ + "/c.bundle", "C-old");    // not moved, staged copy lost
    test::WriteFile(staging_ + "/downloadTemp",
                    "a.bundle\t" + Md5("A") + "\nb.bundle\t" + Md5("B") + "\nc.bundle\t" + Md5("C") + "\n");
    engine::PlayerPrefs::SetInt("CopyToBaseStart", 1);
    man_->InitData(nullptr, nullptr);
    // Lets the rebuild started by InitData end first, so that the resume does not work on a list
    // that is still being written.
    ASSERT_TRUE(Until([&] { return vm_->RebuildsRunning() == 0; }));
    bool done = false;
    man_->InitInnerData([&](bool) { done = true; }, nullptr, nullptr);
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 0);
    EXPECT_EQ(test::ReadFile(local_ + "/a.bundle"), "A");
    auto version = ReadList(local_ + "/Version.bytes");
    EXPECT_EQ(version->ToString(), "2.0");
    auto& m = version->m_LocalResourceInfos;
    ASSERT_TRUE(m.count("a.bundle") && m.count("b.bundle"));
    EXPECT_EQ(m["a.bundle"]->m_loadType, 1);
    EXPECT_EQ(m["b.bundle"]->m_loadType, 1);
    ASSERT_TRUE(m.count("c.bundle")) << "listed as the file present";
    // Traced for c: no staged file, and the installed copy has the MD5 of "C-old" where the
    // journal has that of "C". The entry records what is on disk, so it still differs from the
    // server's and the file remains due for download.
    EXPECT_EQ(m["c.bundle"]->m_md5, Md5("C-old")) << "a copy whose MD5 is not the journal's is not taken over";
    EXPECT_EQ(m["b.bundle"]->m_md5, Md5("B"));
}

// First start: the package list and the updater videos are copied out (whole files only), the
// rebuild lists them; the later copy takes the other videos and writes "Version.bytes".
TEST_F(VersionManagerTest, FirstStartCopiesOutThenTheLaterCopyWritesTheVersionList) {
    // The upper-case ending of "game/b.MP4" is deliberate: it has to be recognised as a video too.
    // "x.bundle" gets no file at all, since bundles are only listed here and not copied.
    WriteList(inner_ + "/ResourceList.bytes", 2, 3,
              {{"updater/a.mp4", "UA"}, {"game/b.MP4", "GB"}, {"x.bundle", "X"}});
    test::WriteFile(inner_ + "/updater/a.mp4", "UA");
    test::WriteFile(inner_ + "/game/b.MP4", "GB");
    bool finished = false;
    man_->InitData([&](bool ok) { finished = ok; }, nullptr);
    // Waits for both the callback and the rebuild, because the list read below is written by the
    // rebuild.
    ASSERT_TRUE(Until([&] { return finished && vm_->RebuildsRunning() == 0; }));
    EXPECT_EQ(test::ReadFile(local_ + "/updater/a.mp4"), "UA");
    EXPECT_FALSE(fs::exists(local_ + "/game/b.MP4"));
    EXPECT_NE(test::ReadFile(local_ + "/downloadTemp").find("updater/a.mp4\t" + Md5("UA")), std::string::npos);
    auto list = ReadList(local_ + "/ResourceList.bytes");
    EXPECT_EQ(list->ToString(), "0.0");
    EXPECT_EQ(list->m_LocalResourceInfos["updater/a.mp4"]->m_loadType, 1);
    EXPECT_EQ(list->m_LocalResourceInfos["x.bundle"]->m_loadType, 0);
    // Comparing the complete folder content catches any stray file, which single existence checks
    // would miss.
    EXPECT_EQ(VersionManager::ListFiles(local_),
              (std::vector<std::string>{"ResourceList.bytes", "downloadTemp", "updater/a.mp4"}))
        << "no temporary file left";

    std::vector<int64_t> progress;
    finished = false;
    man_->InitInnerData([&](bool ok) { finished = ok; }, [&](int64_t a, int64_t, int64_t) { progress.push_back(a); },
                        nullptr);
    ASSERT_TRUE(Until([&] { return finished; }));
    // Only "game/b.MP4" is left to copy, so progress runs from 0 to 1; the updater video from the
    // first start is not counted again.
    EXPECT_EQ(progress, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(test::ReadFile(local_ + "/game/b.MP4"), "GB");
    auto version = ReadList(local_ + "/Version.bytes");
    // From here on the persistent folder has a version of its own, the package's 2.3, where the
    // first rebuild could only give 0.0.
    EXPECT_EQ(version->ToString(), "2.3");
    EXPECT_EQ(version->m_LocalResourceInfos["game/b.MP4"]->m_loadType, 1);
    EXPECT_FALSE(fs::exists(local_ + "/downloadTemp")) << "its names are in Version.bytes now";
    EXPECT_EQ(vm_->GetLoadType("game/b.MP4"), 1);
    EXPECT_EQ(vm_->GetLoadType("updater/a.mp4"), 1);
    EXPECT_EQ(vm_->GetLoadType("x.bundle"), 0);
}

TEST_F(VersionManagerTest, AListThatCannotBeWrittenReportsFalseAndKeepsTheInstalledOne) {
    WriteList(inner_ + "/ResourceList.bytes", 1, 0, {{"a.bundle", "A"}});
    // A folder that is not empty and bears the list's name cannot be replaced by a file, which
    // makes the write fail on any platform without touching permissions.
    fs::create_directories(local_ + "/ResourceList.bytes/blocker");
    bool done = false, ok = true;
    // The flag starts as true, so the false expected below must have come from the callback.
    vm_->MakeLocalResourceListFile([&](bool r) { done = true, ok = r; });
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fs::exists(local_ + "/ResourceList.bytes/blocker"));
}

// Names from scripts and lists never leave the persistent folder.
TEST_F(VersionManagerTest, RemovalOfNamedFilesStaysInsideItsFolder) {
    WriteList(local_ + "/Version.bytes", 1, 0, {{"a.bundle", "A"}, {"missing.bundle", "M"}});
    test::WriteFile(local_ + "/a.bundle", "A");
    const std::string outside = fs::path(local_).parent_path().string() + "/outside.bin";
    test::WriteFile(outside, "O");
    // Four kinds of name: one that climbs out of the folder, one with a file, one without a file
    // and an absolute path. Just the second may lead to a deletion.
    man_->CleanLocalResData({"../outside.bin", "a.bundle", "missing.bundle", "/etc/passwd"});
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(local_ + "/a.bundle"));
    // The list is saved in the background, so the file is read again until the removed entry is
    // gone and one of the two is left.
    ASSERT_TRUE(Until([&] { return ReadList(local_ + "/Version.bytes")->GetResCount() == 1; }));
    EXPECT_TRUE(ReadList(local_ + "/Version.bytes")->m_LocalResourceInfos.count("missing.bundle"))
        << "a name without its file keeps its entry";
}

TEST_F(VersionManagerTest, TheResumeCopesWithAStagingFolderAlreadyGone) {
    WriteList(inner_ + "/ResourceList.bytes", 1, 0, {{"p.bundle", "P"}});
    WriteList(local_ + "/ResourceList.bytes", 1, 0, {{"p.bundle", "P"}});
    // The marker is set while there is neither a staging folder nor a journal, as after a kill
    // between the removal of the folder and the end of the move. The resume must still complete
    // and clear it, or each later start would resume again.
    engine::PlayerPrefs::SetInt("CopyToBaseStart", 1);
    bool done = false;
    man_->InitInnerData([&](bool) { done = true; }, nullptr, nullptr);
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 0);
    EXPECT_TRUE(fs::exists(local_ + "/ResourceList.bytes"));
}

// A size query that finds every file of a module staged installs them, under the move marker.
TEST_F(PassTest, ASizeQueryThatInstallsStagedFilesHoldsTheMarker) {
    Prepare(2);
    int finished = 0;
    man_->DownloadFiles(nullptr, [&] { ++finished; }, nullptr);
    ASSERT_TRUE(Until([&] { return finished > 0; }));
    // The query returns 0 and has already moved the files when it returns, as the next two lines
    // show without a frame in between. It must not be treated as a harmless read.
    EXPECT_EQ(man_->GetDownloadModuleSizeByModuleData({1}), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 1);
    EXPECT_EQ(test::ReadFile(local_ + "/f0.bundle"), "data0");
    ASSERT_TRUE(Until([&] {
        // Checked on every poll: the resource list must be present at each moment until the marker
        // goes.
        EXPECT_TRUE(fs::exists(local_ + "/ResourceList.bytes"));
        return engine::PlayerPrefs::GetInt("CopyToBaseStart") == 0;
    }));
    auto list = ReadList(local_ + "/ResourceList.bytes");
    ASSERT_TRUE(list->m_LocalResourceInfos.count("f1.bundle"));
    EXPECT_EQ(list->m_LocalResourceInfos["f1.bundle"]->m_loadType, 1);
    EXPECT_EQ(ReadList(local_ + "/Version.bytes")->ToString(), "2.1");
}

TEST_F(PassTest, AMoveWithoutAStagingFolderStillFinishes) {
    Prepare(1);
    // No pass has run here, so there is nothing to move and the call still has to reach its finish
    // and clear the marker. The null progress callback is allowed.
    fs::remove_all(staging_);
    bool done = false, ok = false;
    man_->CopyToBase(nullptr, [&](bool r, const std::string&) { done = true, ok = r; });
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 0);
}

TEST_F(PassTest, TheStagedFileCheckNamesTheFirstProblem) {
    Prepare(2);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* error;
    };
    // Without a journal there is nothing to check against, so the second case reports no error
    // although the files are there unverified. In the last case a further line for f0 is appended,
    // and the later line for a name is the one that counts.
    const Case cases[] = {
        {"all in order", [] {}, ""},
        {"not journalled passes", [&] { fs::remove(staging_ + "/downloadTemp"); }, ""},
        {"missing", [&] { fs::remove(staging_ + "/f1.bundle"); }, "file can't find!!!"},
        {"other MD5", [&] { man_->m_VersionMd5Base->WriterBundleMd5Info("f0.bundle\t" + Md5("x")); },
         "file hash can't match!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages the folder, so it is built anew, with a correct journal, before the
        // next one is arranged.
        fs::remove_all(staging_);
        for (const Row& r : rows_) test::WriteFile(staging_ + "/" + r.name, r.content);
        test::WriteFile(staging_ + "/downloadTemp",
                        "f0.bundle\t" + Md5("data0") + "\nf1.bundle\t" + Md5("data1") + "\n");
        c.arrange();
        int calls = 0;
        std::string error = "?";
        man_->CheckDownloadFile([&](const std::string&, const std::string& e) { ++calls, error = e; });
        // No frame is run between the call and this line: the check answers before it returns, and
        // exactly once.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, c.error);
    }
}

// A module pass takes the files its module depends on and finishes when they have arrived too.
TEST_F(PassTest, AModulePassFetchesItsDependenciesOfOtherModules) {
    WriteList(local_ + "/ResourceList.bytes", 1, 1, {{"keep.bundle", "K"}});
    WriteList(local_ + "/Version.bytes", 2, 1, {{"keep.bundle", "K"}});
    // Modules differ here, so the set-up is done by hand. "keep.bundle" is not served, and
    // "other.bundle" shares module 1 with the dependency.
    Serve(2, 1, {{"m3.bundle", "M3", 3}, {"m1.bundle", "M1", 1}, {"other.bundle", "O", 1}});
    ASSERT_EQ(Check("2.1"), "complete");
    auto table = std::make_shared<AssetBundleDependence>();
    table->AddDepends("m3.bundle", {"m1.bundle", "keep.bundle"});
    vm_->_resDepend = table;
    int finished = 0;
    man_->DownloadFilesBySubIndex(3, nullptr, [&] { ++finished; }, nullptr);
    ASSERT_TRUE(Until([&] { return finished > 0; }));
    EXPECT_EQ(test::ReadFile(staging_ + "/m1.bundle"), "M1");
    EXPECT_EQ(test::ReadFile(staging_ + "/m3.bundle"), "M3");
    // A dependency brings in that single file and not the rest of its module.
    EXPECT_FALSE(fs::exists(staging_ + "/other.bundle"));
    EXPECT_EQ(Requests("/2.1/keep.bundle"), 0u) << "current locally";
}

TEST_F(PassTest, AListWriteErrorReachesTheMoveFinishAndKeepsTheMarker) {
    Prepare(1);
    int finished = 0;
    man_->DownloadFiles(nullptr, [&] { ++finished; }, nullptr);
    ASSERT_TRUE(Until([&] { return finished > 0; }));
    // Done after the pass has finished, so that the download works normally and only the list
    // write at the end of the move runs into the blocking folder.
    fs::remove(local_ + "/Version.bytes");
    fs::create_directories(local_ + "/Version.bytes/blocker");
    bool done = false, ok = true;
    std::string error;
    man_->CopyToBase(nullptr, [&](bool r, const std::string& e) { done = true, ok = r, error = e; });
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("Version.bytes"), std::string::npos) << error;
    // The files may have been moved by now while no list names them. Leaving the marker set is
    // what lets a later start complete the job.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CopyToBaseStart"), 1) << "the next start resumes";
}

// "platform_zkt/config.bytes" loads from the package only when its package MD5 is the server's
// and a persistent copy exists.
TEST_F(VersionManagerTest, ThePlatformConfigurationFollowsTheServerMd5) {
    for (bool same : {true, false}) {
        SCOPED_TRACE(same ? "same MD5" : "other MD5");
        WriteList(inner_ + "/ResourceList.bytes", 1, 0, {{"platform_zkt/config.bytes", "CFG"}, {"a.bundle", "A"}});
        // Matches neither the package's nor the server's content. The choice rests on comparing
        // those two digests; the persistent copy only has to exist.
        test::WriteFile(local_ + "/platform_zkt/config.bytes", "CFG-local");
        WriteList(local_ + "/ServerVersion.bytes", 1, 0, {{"platform_zkt/config.bytes", same ? "CFG" : "NEW"}});
        // Loads the lists written in this round into the manager before the rebuild, which needs
        // the package list and the server list to compare the two digests.
        vm_->SetVersionPath(inner_ + "/", local_ + "/");
        vm_->InitVersionInfo();
        bool done = false;
        vm_->MakeLocalResourceListFile([&](bool) { done = true; });
        ASSERT_TRUE(Until([&] { return done; }));
        EXPECT_EQ(vm_->GetLoadType("platform_zkt/config.bytes"), same ? 0 : 1);
    }
}

// A transfer the stall watchdog restarts gets a new serial id; its callbacks follow it, so the pass
// still finishes.
TEST_F(PassTest, AWatchdogRestartKeepsTheDownloadsCallbacks) {
    Prepare(1);
    tools::ResFault silent;
    silent.silenceAfterHeaders = true;
    // Only the first request falls silent after its headers, so a restarted transfer is answered
    // normally.
    server_->server().AddFault("/2.1/f0.bundle", silent, 1, 1);
    int finished = 0;
    man_->DownloadFiles(nullptr, [&] { ++finished; }, nullptr);
    ASSERT_TRUE(Until([&] { return Requests("/2.1/f0.bundle") == 1; }));
    // A separate load and store is enough, as the test is the only writer. The jump comes after
    // the request has reached the server, so the stall hits a running transfer.
    clockAhead_ = clockAhead_ + 3600;  // an hour without a byte
    man_->GetCurrentDownloadSpeed();
    ASSERT_TRUE(Until([&] { return finished > 0; }));
    // One silent request and one restarted one. Since no retries were allowed for in Prepare, the
    // finish shows that the restart did not end the pass with an error.
    EXPECT_EQ(Requests("/2.1/f0.bundle"), 2u);
    EXPECT_EQ(test::ReadFile(staging_ + "/f0.bundle"), "data0");
}

// A local list at 3.2 is current against a package at 3.2 or 2.9 and older against 3.3 or 4.0;
// an older one has the persistent copies of the package's files deleted before the copy.
TEST_F(VersionManagerTest, APackageNewerThanTheInstalledResourcesReplacesTheirCopies) {
    struct Case {
        int v, b;
        bool current;
    };
    // The main version decides before the branch: package 2.9 is older than local 3.2 although 9
    // is greater than 2. Equal versions count as current, so a normal restart does not delete
    // anything.
    for (const Case& c : {Case{3, 2, true}, Case{2, 9, true}, Case{3, 3, false}, Case{4, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.v) + "." + std::to_string(c.b));
        fs::remove_all(local_);
        WriteList(inner_ + "/ResourceList.bytes", c.v, c.b, {{"a.bundle", "A-new"}});
        // The last two values are module 1 and load type 1, that is an installed persistent copy.
        WriteList(local_ + "/ResourceList.bytes", 3, 2, {{"a.bundle", "A-old", 1, 1}});
        WriteList(local_ + "/Version.bytes", 3, 2, {{"a.bundle", "A-old", 1, 1}});
        test::WriteFile(local_ + "/a.bundle", "A-old");
        vm_->SetVersionPath(inner_ + "/", local_ + "/");
        vm_->InitVersionInfo();
        // The package list is passed first and the installed one second; the result is true when
        // the installed one is not older.
        EXPECT_EQ(vm_->CheckVersionSize(vm_->m_innerResourceBase.get(), vm_->m_localResourceBase.get()), c.current);
        bool done = false;
        man_->InitData([&](bool) { done = true; }, nullptr);
        ASSERT_TRUE(Until([&] { return done; }));
        // Deletion and load type have to agree. With the copy gone the entry must say 0, or the
        // game would look for a persistent file that no longer exists.
        EXPECT_EQ(fs::exists(local_ + "/a.bundle"), c.current);
        EXPECT_EQ(vm_->GetLoadType("a.bundle"), c.current ? 1 : 0);
    }
}

}  // namespace
}  // namespace angler
