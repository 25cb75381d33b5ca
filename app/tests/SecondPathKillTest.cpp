// Kill tests of the second update path (the bundle version manager): a child player runs the
// sample's second package variant against a loopback server (40 generated files in two modules) and
// is killed (SIGKILL) at a point of its pass: after the n-th request of a dripped download, after
// the k-th file moved out of the staging folder, after the moves, the clean-up and the removal of
// the staging folder, between the writes of "Version.bytes" and "ResourceList.bytes", after the
// rebuild and after the move marker is cleared, or in a restart that is finishing a killed move.
// Each kill point is waited for on the run's own log lines or the server's request count. Before
// the restart the cached server list "ServerVersion.bytes" is left, removed or damaged.
// After every kill and every restart, each entry of the persistent "ResourceList.bytes" and
// "Version.bytes" with load type 1 is on disk with its listed size and MD5; the run that completes
// installs the server's set (every generated file listed with load type 1, the served size and MD5,
// whole on disk) and leaves no staging folder (a damaged cached list of the installed version
// fails one version check clearly, and the run after it fetches the list again).
// Does not test failing servers (SecondPathFaultsTest does) or measure speed (bench/ does).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/UpdateTree.h"
#include "foundation/util/MD5Helper.h"
#include "testing/Files.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"
#include "version/VersionBase.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using test::PlayerProcess;
using test::UpdateTree;

constexpr int kFiles = 40;

// Where a run is killed: after the server has received `requests` requests from it (0: none
// waited for), then after the `nth` occurrence of `line` in its output (null: none).
struct KillPoint {
    int requests = 0;
    const char* line = nullptr;
    int nth = 1;
};

// What lies before the restart that follows the kills.
enum class ServerCache { Kept, Missing, Damaged };

// One scenario: a fresh package, runs killed one after another at `kills` (the first downloads,
// the next ones start from what the last left), the cached server list as `cache` says, then a run
// that completes.
struct Scenario {
    std::string name;
    std::vector<KillPoint> kills;
    ServerCache cache = ServerCache::Kept;
    bool drip = false;  // files dripped out, so that a request-count kill finds transfers in flight
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

const char* const kMove = "拷贝--->";

// Problems with a list's installed entries: every entry with load type 1 of the list at `list`
// must be a file under `root` with its listed size and MD5. A missing list is one problem.
std::vector<std::string> ListProblems(const std::string& root, const std::string& list) {
    VersionBase v;
    if (!v.Load(list, false)) return {list + " is missing or does not parse"};
    std::vector<std::string> problems;
    for (const auto& [name, e] : v.m_LocalResourceInfos) {
        if (!e || e->m_loadType != 1) continue;
        const std::string path = root + "/" + name;
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (ec) {
            problems.push_back(list + ": " + name + " listed as installed but missing");
        } else if (static_cast<int64_t>(size) != e->m_Length) {
            problems.push_back(list + ": " + name + " size " + std::to_string(size) + ", listed " +
                               std::to_string(e->m_Length));
        } else if (MD5Helper::ComputeFileMD5(path, true) != e->m_md5) {
            problems.push_back(list + ": " + name + " MD5 differs from the list");
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

class SecondPathKillTest : public ::testing::TestWithParam<std::vector<Scenario>> {
protected:
    void SetUp() override {
        tree_ = test::MakeUpdateTree(dir_.Join("tree"), "--files " + std::to_string(kFiles) + " --modules 2 --bundle-path");
        ASSERT_FALSE(tree_.bundlePackage.empty());
        ASSERT_EQ(tree_.files.size(), static_cast<size_t>(kFiles));
        fs::copy(tree_.bundlePackage, shipped_, fs::copy_options::recursive);
        for (const auto& f : tree_.files)
            served_[f.name] = MD5Helper::ComputeFileMD5(tree_.bundleServer + "/0.1/" + f.name, true);
    }

    std::string LocalSrc() const { return tree_.bundlePackage + "/windows_ab/src"; }

    void Reship() {
        fs::remove_all(tree_.bundlePackage);
        fs::copy(shipped_, tree_.bundlePackage, fs::copy_options::recursive);
    }

    std::string Command(test::Resserve& server) const {
        return test::PlayerCommand(tree_.bundlePackage, "{\"server\":\"" + server.Url("/") +
                                                            "\",\"version\":\"0.1\",\"modules\":[1,2],\"play\":1}");
    }

    // The installed lists hold only whole files (once they exist: a kill before the first start-up
    // step wrote them leaves none).
    void ExpectListsTrue(const std::string& when) {
        for (const char* list : {"ResourceList.bytes", "Version.bytes"}) {
            const std::string path = LocalSrc() + "/" + list;
            if (!fs::exists(path)) continue;
            EXPECT_EQ(Joined(ListProblems(LocalSrc(), path)), "") << when;
        }
    }

    // Runs and kills at `point`; a run that ends (or hangs) before it is a failure.
    void KillAt(test::Resserve& server, const KillPoint& point, const std::string& label) {
        const std::string log = dir_.Join(label + ".log");
        const uint64_t before = server.server().TotalRequests();
        PlayerProcess player(Command(server), log);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        auto reached = [&] {
            if (point.requests > 0 && server.server().TotalRequests() - before < static_cast<uint64_t>(point.requests))
                return false;
            return !point.line || Occurrences(test::ReadFile(log), point.line) >= point.nth;
        };
        while (player.Running() && std::chrono::steady_clock::now() < bound && !reached())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool running = player.Running();
        player.Kill();
        EXPECT_TRUE(running) << label << " ended (or hung) before its kill point:\n" << player.Output();
        ExpectListsTrue("after " + label + "\n" + player.Output());
    }

    void Damage(ServerCache cache) {
        const std::string path = LocalSrc() + "/ServerVersion.bytes";
        if (cache == ServerCache::Missing) {
            std::error_code ec;
            fs::remove(path, ec);
        } else if (cache == ServerCache::Damaged && fs::exists(path)) {
            std::string bytes = test::ReadFile(path);
            bytes.resize(bytes.size() / 2);
            for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(~bytes[i]);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
    }

    // The restart completes; the server's set is installed.
    void FinishAndCheck(test::Resserve& server, const std::string& label) {
        PlayerProcess last(Command(server), dir_.Join(label + "-last.log"));
        int code = last.Wait(45);
        std::string out = last.Output();
        ASSERT_EQ(code, 0) << label << "\n" << out;
        // A damaged cached server list of the installed version fails that run's version check
        // clearly and is deleted, the installed files kept; the next run fetches the list again.
        if (out.find("[updater] update failed: version check: cannot read the server list") != std::string::npos) {
            EXPECT_FALSE(fs::exists(LocalSrc() + "/ServerVersion.bytes")) << label;
            ExpectListsTrue("after the failed version check of " + label + "\n" + out);
            PlayerProcess again(Command(server), dir_.Join(label + "-again.log"));
            code = again.Wait(45);
            out = again.Output();
            ASSERT_EQ(code, 0) << label << "\n" << out;
        }
        EXPECT_TRUE(out.find("[updater] update done: ") != std::string::npos ||
                    out.find("[updater] up to date, nothing to download; CheckFinished") != std::string::npos)
            << label << "\n" << out;
        ExpectListsTrue("after the restart of " + label + "\n" + out);
        VersionBase local;
        ASSERT_TRUE(local.Load(LocalSrc() + "/ResourceList.bytes", false)) << label;
        for (const auto& f : tree_.files) {
            SCOPED_TRACE(label + ": " + f.name);
            const auto it = local.m_LocalResourceInfos.find(f.name);
            ASSERT_NE(it, local.m_LocalResourceInfos.end()) << out;
            EXPECT_EQ(it->second->m_loadType, 1);
            EXPECT_EQ(it->second->m_Length, f.size);
            EXPECT_EQ(it->second->m_md5, served_[f.name]);
            EXPECT_EQ(MD5Helper::ComputeFileMD5(LocalSrc() + "/" + f.name, true), served_[f.name]);
        }
        for (const auto& entry : fs::recursive_directory_iterator(tree_.bundlePackage + "/windows_ab"))
            EXPECT_NE(entry.path().filename(), "ResCache") << label << ": the staging folder is left";
    }

    test::TempDir dir_{"angler-second-kill"};
    UpdateTree tree_;
    std::map<std::string, std::string> served_;
    const std::string shipped_ = dir_.Join("shipped");
};

TEST_P(SecondPathKillTest, KilledRunsLeaveTrueListsAndARestartCompletes) {
    int run = 0;
    for (const Scenario& s : GetParam()) {
        if (HasFailure()) return;
        SCOPED_TRACE(s.name);
        Reship();
        test::Resserve server(tree_.bundleServer);
        if (s.drip) {
            tools::ResFault drip;
            drip.dripBytes = 4096;
            drip.dripIntervalMs = 2;
            for (const auto& f : tree_.files) server.server().AddFault("/0.1/" + f.name, drip);
        }
        for (size_t i = 0; i < s.kills.size(); ++i) KillAt(server, s.kills[i], "run" + std::to_string(run++));
        Damage(s.cache);
        FinishAndCheck(server, s.name);
    }
}

ServerCache CacheFor(int i) { return static_cast<ServerCache>(i % 3); }

// Download: after the list and then after the n-th file request, the transfers dripped.
std::vector<Scenario> Downloads(int from, int to, int step) {
    std::vector<Scenario> out;
    for (int n = from; n <= to; n += step)
        out.push_back({"download, request " + std::to_string(n), {{n}}, CacheFor(n), true});
    return out;
}

// The move: after the k-th file moved into place.
std::vector<Scenario> Moves(std::vector<int> ks) {
    std::vector<Scenario> out;
    for (int k : ks) out.push_back({"move " + std::to_string(k), {{0, kMove, k}}, CacheFor(k)});
    return out;
}

std::vector<Scenario> Line(const char* what, int cacheFrom) {
    std::vector<Scenario> out;
    for (int c = 0; c < 3; ++c)
        out.push_back({std::string("after \"") + what + "\"", {{0, what}}, CacheFor(cacheFrom + c)});
    return out;
}

std::vector<Scenario> Concat(std::vector<std::vector<Scenario>> parts) {
    std::vector<Scenario> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const char* const kResume = "之前下载文件没有copy完成继续完成!";
const char* const kResumed = "之前下载文件没有copy完成已经完成!";

// Kill points: 7 + 7 in downloads, 15 moves, 24 after the steps around and after the moves (three
// server-list variants each), and 6 scenarios whose restarts are killed again while or after
// finishing a move (13 kills).
INSTANTIATE_TEST_SUITE_P(
    Pass, SecondPathKillTest,
    ::testing::Values(
        Downloads(0, 18, 3), Downloads(21, 41, 3), Moves({1, 2, 3, 5, 7}), Moves({9, 12, 15, 18, 21}),
        Moves({25, 29, 33, 37, 40}),
        Concat({Line("拷贝 1", 0), Line("[updater] moved 100%", 1)}), Concat({Line("检测拷贝文件数量", 2), Line("[updater] update done", 2)}),
        Concat({Line("清理无效资源", 0), Line("拷贝 结束", 1)}),
        Concat({Line("生成 LocalVersion 版本文件结束", 0), Line("生成 ResourceList 结束", 1)}),
        std::vector<Scenario>{{"move 4, restart after its resume", {{0, kMove, 4}, {0, kResume}}, ServerCache::Kept},
                 {"move 20, restart after its resume", {{0, kMove, 20}, {0, kResume}}, ServerCache::Missing},
                 {"move 30, restart after its resume", {{0, kMove, 30}, {0, kResume}}, ServerCache::Damaged},
                 {"move 10, restart after its resume ended", {{0, kMove, 10}, {0, kResumed}}, ServerCache::Kept},
                 {"moved, restart after its resume ended", {{0, "检测拷贝文件数量"}, {0, kResumed}},
                  ServerCache::Missing},
                 {"move 35, restart twice", {{0, kMove, 35}, {0, kResume}, {0, kResume}}, ServerCache::Damaged}}),
    [](const ::testing::TestParamInfo<std::vector<Scenario>>& p) { return "Stretch" + std::to_string(p.index); });

}  // namespace
}  // namespace angler
