// Kill tests of an update pass: a child player runs a pass of 500 generated files in two modules
// against a loopback server that drips every file, and is killed (SIGKILL) at points spread over the
// pass: before the server list, between and in the middle of file transfers, around the closing list
// save and while the game plays. After every kill the installed set must still be true (every
// persistent entry of the saved list on disk with its size and MD5, the list parses) and no file sits
// under its own name unless it is whole; the next start on the same folders carries on, and a last
// uninterrupted run installs every file, after which one more run finds nothing to download.
// Does not test failing servers (UpdateFaultsTest does) or measure speed (bench/ does).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/UpdateTree.h"
#include "foundation/util/MD5Helper.h"
#include "testing/Files.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"

namespace angler {
namespace {


namespace fs = std::filesystem;
using test::GeneratedFile;
using test::PlayerProcess;
using test::UpdateTree;

constexpr int kFiles = 500;

// Where a run is killed: once the server has received `share` of this run's requests (the list and
// every file the run found to fetch), and then `delayMs` more. A share of 0 waits for nothing. A
// `fresh` run starts from the package as shipped, so that a kill after the last request still falls
// inside a pass (a resumed one would have been the pass that completed). With `waitFor`, the kill
// also waits for that text in the run's output.
struct KillPoint {
    double share = 0;
    int delayMs = 0;
    bool fresh = false;
    const char* waitFor = nullptr;
};

// What one kill left behind.
struct KillRecord {
    KillPoint point;
    int found = -1;          // files the killed run set out to fetch (-1: it never said)
    uint64_t requests = 0;   // requests the server received from it
    bool inDownload = false; // killed while its download step ran
    bool finished = false;   // its pass had ended (the updater handed over to the game)
    bool exitedFirst = false;  // it ended by itself before the kill point
    int whole = 0;           // generated files whole under their own names
    int partial = 0;         // ".download" files beside them
};

// `count` shares spread evenly over [from, to].
std::vector<KillPoint> SpreadPoints(int count, double from, double to) {
    std::vector<KillPoint> points;
    for (int i = 0; i < count; ++i) points.push_back({count == 1 ? from : from + (to - from) * i / (count - 1), 0});
    return points;
}

int FoundCount(const std::string& output) {
    const std::string mark = "[updater] found ";
    size_t at = output.find(mark);
    if (at != std::string::npos) return std::atoi(output.c_str() + at + mark.size());
    if (output.find("[updater] up to date") != std::string::npos) return 0;
    return -1;
}

class UpdateKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = test::MakeUpdateTree(dir_.Join("tree"), "--files " + std::to_string(kFiles) + " --modules 2");
        ASSERT_EQ(tree_.files.size(), static_cast<size_t>(kFiles));
        expected_ = ServedDigests(tree_);
        fs::copy(tree_.package, shipped_, fs::copy_options::recursive);
    }

    // Puts the package back as it shipped (persistent folder and preferences included).
    void Reship() {
        fs::remove_all(tree_.package);
        fs::copy(shipped_, tree_.package, fs::copy_options::recursive);
        listSeen_ = false;
    }

    // The MD5 of every generated file as the server holds it.
    static std::map<std::string, std::string> ServedDigests(const UpdateTree& tree) {
        std::map<std::string, std::string> digests;
        for (const GeneratedFile& f : tree.files)
            digests[f.name] = MD5Helper::ComputeFileMD5(tree.server + "/0.1/" + f.name, true);
        return digests;
    }

    // `play`: seconds the game runs after the pass.
    static std::string Json(const std::string& base, int play = 1) {
        return "{\"server\":\"" + base + "\",\"version\":\"0.1\",\"modules\":[1,2],\"timeout\":10,\"retries\":2,"
               "\"play\":" + std::to_string(play) + "}";
    }

    // Every generated file is dripped out, so a kill point finds transfers half written.
    static void Drip(test::Resserve& server, const UpdateTree& tree) {
        tools::ResFault drip;
        drip.dripBytes = 4096;
        drip.dripIntervalMs = 3;
        for (const GeneratedFile& f : tree.files) server.server().AddFault("/0.1/" + f.name, drip);
    }

    // Served files whole on disk, and partial downloads beside them. A file under its own name is
    // always whole: the served bytes, or those of the version installed before (`previous_`).
    void CountOnDisk(KillRecord& r) {
        for (const GeneratedFile& f : tree_.files) {
            const std::string path = tree_.LocalSrc() + "/" + f.name;
            std::error_code ec;
            if (fs::exists(path + ".download", ec)) ++r.partial;
            if (!fs::exists(path, ec)) continue;
            const auto size = fs::file_size(path, ec);
            EXPECT_EQ(static_cast<int64_t>(size), f.size) << f.name << " sits under its own name cut short";
            if (static_cast<int64_t>(size) != f.size) continue;
            const std::string md5 = MD5Helper::ComputeFileMD5(path, true);
            if (md5 == expected_[f.name]) {
                ++r.whole;
            } else {
                EXPECT_EQ(md5, previous_[f.name]) << f.name << " holds bytes of no version";
            }
        }
    }

    // Starts a run and kills it at `point`; then checks what it left.
    KillRecord KillAt(test::Resserve& server, const KillPoint& point, int run) {
        KillRecord r;
        r.point = point;
        if (point.fresh) Reship();
        const std::string log = dir_.Join("run" + std::to_string(run) + ".log");
        const uint64_t before = server.server().TotalRequests();
        // A kill that waits for a line gets a game long enough to be caught in.
        PlayerProcess player(test::PlayerCommand(tree_.package, Json(server.Url("/"), point.waitFor ? 3 : 1)), log);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Wait for the share of requests (or the end of the pass, when the run needs fewer).
        std::string output;
        while (player.Running() && std::chrono::steady_clock::now() < bound) {
            if (point.share <= 0) break;
            output = test::ReadFile(log);
            if (output.find("; CheckFinished") != std::string::npos) break;
            r.found = FoundCount(output);
            if (r.found >= 0) {
                const double needed = std::ceil(point.share * (r.found + 1));
                if (static_cast<double>(server.server().TotalRequests() - before) >= needed) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (point.waitFor && player.Running() && std::chrono::steady_clock::now() < bound &&
               test::ReadFile(log).find(point.waitFor) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_LT(std::chrono::steady_clock::now(), bound) << "run " << run << " never reached its kill point";
        if (point.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(point.delayMs));
        r.exitedFirst = !player.Running();
        player.Kill();
        r.requests = server.server().TotalRequests() - before;
        output = player.Output();
        r.found = FoundCount(output);
        r.finished = output.find("; CheckFinished") != std::string::npos;
        r.inDownload = !r.finished && output.find("[updater] state DownloadWebFiles") != std::string::npos;
        EXPECT_FALSE(r.exitedFirst) << "run " << run << " ended before its kill point:\n" << output;

        // The saved list, once there, stays whole and true.
        if (fs::exists(tree_.LocalList())) listSeen_ = true;
        if (listSeen_) {
            const auto problems = test::InstalledSetProblems(tree_);
            EXPECT_TRUE(problems.empty()) << "after kill " << run << " (share " << point.share << ", "
                                          << r.requests << " requests): " << problems.size()
                                          << " problems, first: " << problems.front();
        }
        CountOnDisk(r);
        return r;
    }

    // Kills runs one after another at `points` (each run starts from what the last one left), then
    // lets one run finish and checks that everything is installed. Serves `serverRoot` (default: the
    // tree's own).
    std::vector<KillRecord> KillChainThenFinish(const std::vector<KillPoint>& points, std::string serverRoot = {}) {
        test::Resserve server(serverRoot.empty() ? tree_.server : serverRoot);
        Drip(server, tree_);
        std::vector<KillRecord> records;
        for (size_t i = 0; i < points.size(); ++i) {
            records.push_back(KillAt(server, points[i], static_cast<int>(i)));
            if (::testing::Test::HasFailure()) return records;
        }

        const std::string base = server.Url("/");
        PlayerProcess last(test::PlayerCommand(tree_.package, Json(base)), dir_.Join("last.log"));
        EXPECT_EQ(last.Wait(30), 0) << last.Output();
        const std::string out = last.Output();
        EXPECT_TRUE(out.find("[updater] update done: ") != std::string::npos ||
                    out.find("[updater] up to date, nothing to download; CheckFinished") != std::string::npos)
            << out;
        ExpectAllInstalled();

        PlayerProcess again(test::PlayerCommand(tree_.package, Json(base)), dir_.Join("again.log"));
        EXPECT_EQ(again.Wait(30), 0) << again.Output();
        const std::string second = again.Output();
        EXPECT_NE(second.find("[updater] up to date, nothing to download; CheckFinished"), std::string::npos)
            << second;
        EXPECT_EQ(second.find("Beginning to download file"), std::string::npos) << second;
        return records;
    }

    // Every generated file is in the saved list as a persistent entry with the served size and MD5,
    // on disk with them, and no partial download is left anywhere.
    void ExpectAllInstalled() {
        const auto problems = test::InstalledSetProblems(tree_);
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
        auto list = test::ReadSavedList(tree_.LocalList());
        ASSERT_NE(list, nullptr);
        int listed = 0;
        for (const GeneratedFile& f : tree_.files) {
            BundleInfoPtr e = list->BundleInfoDict.Find(f.name);
            if (!e) continue;
            EXPECT_NE(e->LoadType, 0) << f.name;
            EXPECT_EQ(e->SizeBytes, f.size) << f.name;
            EXPECT_EQ(e->Md5, expected_[f.name]) << f.name;
            ++listed;
        }
        EXPECT_EQ(listed, kFiles);
        KillRecord disk;
        CountOnDisk(disk);
        EXPECT_EQ(disk.whole, kFiles);
        EXPECT_EQ(disk.partial, 0);
        for (const auto& entry : fs::recursive_directory_iterator(tree_.LocalSrc()))
            EXPECT_NE(entry.path().extension(), ".download") << "left behind: " << entry.path();
    }

    static void Describe(const std::vector<KillRecord>& records) {
        std::ostringstream o;
        for (const KillRecord& r : records)
            o << "share " << r.point.share << "+" << r.point.delayMs << "ms: found " << r.found << ", "
              << r.requests << " requests" << (r.point.waitFor ? std::string(", after ") + r.point.waitFor : "")
              << ", " << (r.finished ? "pass over" : r.inDownload ? "downloading" : "before")
              << ", " << r.whole << " whole, " << r.partial << " partial\n";
        std::cout << o.str();
    }

    test::TempDir dir_{"angler-kill"};
    UpdateTree tree_;
    std::map<std::string, std::string> expected_;  // the served files' MD5s
    std::map<std::string, std::string> previous_;  // those of the version installed before, if any
    const std::string shipped_ = dir_.Join("shipped");  // the package as it shipped
    bool listSeen_ = false;
};

// One stretch of the 50 kill points of a pass; each stretch is its own chain on a fresh tree, so
// that each test stays short (a killed run's successor fetches every file again).
struct KillStretch {
    const char* name;
    std::vector<KillPoint> points;
    // What the kills must have hit, to show they were spread.
    int minInDownload;  // kills inside the download step
    int minPartial;     // kills that left a ".download" file (a transfer half written)
    int minWhole;       // served files whole on disk at the last kill
    int minAfterEnd;    // kills after the last file was asked for
    int minFinished;    // kills after the pass had ended
};

void PrintTo(const KillStretch& stretch, std::ostream* os) { *os << stretch.name; }

// Files requested but not yet in place at a kill: at most the 40 transfers at once, and some spare.
constexpr int kSlack = 50;

int WholeAfter(double share) { return std::max(0, static_cast<int>(share * kFiles) - kSlack); }

std::vector<KillStretch> Stretches() {
    std::vector<KillPoint> start = {{0, 0}, {0, 60}, {0, 150}, {0, 250}};
    for (const KillPoint& p : SpreadPoints(12, 0.02, 0.30)) start.push_back(p);
    // Fresh passes killed right after their last request: while the last files finish, around the
    // closing list save, and in the game.
    std::vector<KillPoint> end;
    for (int delay : {0, 20, 40, 70}) end.push_back({1.0, delay, true});
    end.push_back({1.0, 0, true, "[updater] update done"});
    end.push_back({1.0, 0, true, "[game] loaded from a bundle"});
    return {
        // At start-up, before and right after the server list, and early in the downloads.
        {"StartAndEarly", start, 10, 5, WholeAfter(0.30), 0, 0},
        {"Second", SpreadPoints(8, 0.33, 0.54), 8, 4, WholeAfter(0.54), 0, 0},
        {"Third", SpreadPoints(7, 0.57, 0.72), 7, 3, WholeAfter(0.72), 0, 0},
        {"Fourth", SpreadPoints(7, 0.75, 0.87), 7, 3, WholeAfter(0.87), 0, 0},
        {"Last", SpreadPoints(6, 0.89, 1.0), 5, 3, WholeAfter(1.0), 1, 0},
        {"AroundTheEnd", end, 1, 0, kFiles, 6, 1},
    };
}

class UpdateKillStretchTest : public UpdateKillTest, public ::testing::WithParamInterface<KillStretch> {};

TEST_P(UpdateKillStretchTest, KilledRunsLeaveATrueInstalledSetAndALastRunCompletes) {
    const KillStretch& stretch = GetParam();
    const auto records = KillChainThenFinish(stretch.points);
    Describe(records);
    if (HasFailure()) return;
    ASSERT_FALSE(records.empty());
    auto count = [&](auto pred) { return static_cast<int>(std::count_if(records.begin(), records.end(), pred)); };
    EXPECT_GE(count([](const KillRecord& r) { return r.inDownload; }), stretch.minInDownload);
    EXPECT_GE(count([](const KillRecord& r) { return r.partial > 0; }), stretch.minPartial);
    EXPECT_GE(count([](const KillRecord& r) { return r.found > 0 && r.requests >= static_cast<uint64_t>(r.found) + 1; }),
              stretch.minAfterEnd);
    EXPECT_GE(count([](const KillRecord& r) { return r.finished; }), stretch.minFinished);
    EXPECT_GE(records.back().whole, stretch.minWhole);
    // Along a chain the files in place only grow: a kill never takes back a file already whole.
    bool chain = std::none_of(records.begin(), records.end(), [](const KillRecord& r) { return r.point.fresh; });
    if (chain) {
        for (size_t i = 1; i < records.size(); ++i)
            EXPECT_GE(records[i].whole, records[i - 1].whole) << "kill " << i;
        EXPECT_LT(records.front().whole, records.back().whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Pass, UpdateKillStretchTest, ::testing::ValuesIn(Stretches()),
                         [](const ::testing::TestParamInfo<KillStretch>& p) { return p.param.name; });

// An installed version whose files all change: each run downloads over files the saved list
// describes. The pass marks those entries not done in the saved list before it writes, so a kill
// between a file's move into place and the closing list save never leaves the list naming other
// bytes than those on disk.
TEST_F(UpdateKillTest, KillsWhileReplacingInstalledFilesLeaveATrueInstalledSet) {
    {
        test::Resserve first(tree_.server);
        PlayerProcess install(test::PlayerCommand(tree_.package, Json(first.Url("/"))), dir_.Join("install.log"));
        ASSERT_EQ(install.Wait(30), 0) << install.Output();
        ASSERT_NE(install.Output().find("[updater] update done: "), std::string::npos) << install.Output();
        ASSERT_TRUE(test::InstalledSetProblems(tree_).empty());
    }
    // The next version: the same names and sizes, other bytes.
    const UpdateTree next = test::MakeUpdateTree(dir_.Join("next"), "--files " + std::to_string(kFiles) + " --modules 2");
    previous_ = expected_;
    expected_ = ServedDigests(next);
    const auto records = KillChainThenFinish(SpreadPoints(6, 0.1, 0.9), next.server);
    Describe(records);
}


}  // namespace
}  // namespace angler
