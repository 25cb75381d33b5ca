// End to end: whole update passes of the `angler` program over a tree of 200 generated files in two
// modules, served by the in-process loopback server with fault rules on chosen files. A clean pass
// installs everything with one request per file and a second run finds nothing to do; each fault
// (error status, a cut connection, headers then silence, a slow drip, a short, long or wrong body,
// and for the resumable downloader a cut or stalled transfer resumed, a refused or mislabelled range,
// an error reply between attempts and a stale partial file)
// either ends in success after retries one second apart or, when it never goes away, fails the pass
// with that file's text in the updater's error line after exactly 1 + retries requests. Either way
// the saved local list describes exactly what is on disk, a failed file is neither installed nor
// listed, and a failed update of an installed file leaves the installed copy whole.
// Cases run side by side, each with its own folder (package copy, player output), server and player
// process; only the generated tree is shared, read-only, by the suite.
// Does not kill the player mid-pass (UpdateKillTest does) or time the pass (bench/ does).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/UpdateTree.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

#ifdef ANGLER_RESPACK

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The retry delay seen from the server: 1 s of frame time, where the frame that saw the failure
// already counts (a slow frame on a loaded machine makes the gap that much shorter).
constexpr double kRetry = 1.0 - 0.25;
// A stall time-out of 2 s, then the retry delay; the client starts its silence clock when it queues
// the request, a little before the request arrives.
constexpr double kStallAndRetry = 2.0 + kRetry - 0.25;

const char* const kDone = "[updater] update done: ";
const char* const kFailed = "[updater] update failed: ";
const char* const kBooted = "[game] 1 seconds on the lake; quitting";

struct Rule {
    tools::ResFault fault;
    int first = 1;
    int count = -1;  // < 0: every request from `first` on
};

using Fault = tools::ResFault;

using Player = test::PlayerProcess;

// Which generated file a case hits.
enum class Target { Middle, Largest };

struct FaultCase {
    const char* what = "";
    Target target = Target::Middle;
    std::vector<Rule> rules;
    int retries = 2;
    int timeout = 30;
    bool resumable = false;  // the target goes through the resumable downloader
    bool stalePartial = false;  // a foreign "<target>.download" lies in the persistent folder first
    // Outcome.
    bool fails = false;
    std::string error;                // fails: text after "Error : " in the failure line starts with it
    uint64_t requests = 1;            // requests the server saw for the target
    std::vector<double> minGaps;      // seconds at least between request i and i + 1
    double maxExtraGap = 3.0;         // and at most this much more (retries are about 1 s apart)
    double minTransfer = 0;           // seconds at least from its start to its check (slow but steady)
    const char* lastRange = nullptr;  // the Range header of the last request ("" none; null: unchecked)
    // Killed once the game stage runs after the failure line: the list must be saved by then, not
    // only by the tear-down at the end.
    bool killInGame = false;
};

FaultCase Named(const char* what) {
    FaultCase c;
    c.what = what;
    return c;
}

// One case in flight: its package copy, its server with the fault rules, its player.
struct Lane {
    const FaultCase* c = nullptr;
    std::unique_ptr<test::TempDir> dir;
    test::UpdateTree tree;
    std::string file;  // the target's resource name
    std::unique_ptr<test::Resserve> server;
    std::unique_ptr<Player> player;
    Clock::time_point started;
    int code = -1;
};

// "Cache verify file : NAME" lines: the files whose download passed its checks in this run.
std::set<std::string> VerifiedInLog(const std::string& output) {
    std::set<std::string> names;
    const std::string key = "Cache verify file : ";
    for (size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1)) {
        size_t from = at + key.size();
        size_t end = output.find_first_of("\r\n", from);
        names.insert(output.substr(from, end == std::string::npos ? std::string::npos : end - from));
    }
    return names;
}

// Persistent entries of the saved local list among the generated files.
std::set<std::string> ListedGenerated(const test::UpdateTree& tree) {
    std::set<std::string> names;
    auto list = test::ReadSavedList(tree.LocalList());
    if (!list) return names;
    for (const auto& f : tree.files) {
        BundleInfoPtr e = list->BundleInfoDict.Find(f.name);
        if (e && e->LoadType != 0) names.insert(f.name);
    }
    return names;
}

std::vector<std::string> LeftoverDownloads(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string p = it->path().string();
        if (p.find(".download") != std::string::npos) found.push_back(p);
    }
    return found;
}

// Seconds of the day at which the first log line containing `text` was written ("[... HH:MM:SS.cc] text"),
// or -1.
double LoggedAt(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return -1;
    const size_t close = output.rfind(']', at), open = output.rfind('[', at);
    if (close == std::string::npos || open == std::string::npos || close < open || close - open < 12) return -1;
    int h = 0, m = 0;
    double sec = 0;
    if (std::sscanf(output.substr(close - 11, 11).c_str(), "%d:%d:%lf", &h, &m, &sec) != 3) return -1;
    return h * 3600.0 + m * 60.0 + sec;
}

std::string Md5Of(const std::string& path) { return MD5Helper::ComputeFileMD5(path, true); }

class UpdateFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("angler-faults");
        tree_ = new test::UpdateTree(test::MakeUpdateTree(dir_->Join("tree"), "--files 200 --modules 2"));
    }
    static void TearDownTestSuite() {
        delete tree_;
        delete dir_;
        tree_ = nullptr;
        dir_ = nullptr;
    }

    static const test::GeneratedFile& Pick(Target t) {
        if (t == Target::Middle) return tree_->files[tree_->files.size() / 2];
        return *std::max_element(tree_->files.begin(), tree_->files.end(),
                                 [](const auto& a, const auto& b) { return a.size < b.size; });
    }
    static std::string UrlPath(const std::string& version, const std::string& name) {
        return "/" + version + "/" + name;
    }

    // A fresh copy of the shipped package in its own folder.
    static test::UpdateTree CopyPackage(const test::TempDir& where) {
        test::UpdateTree t = *tree_;
        t.package = where.Join("pkg");
        fs::copy(tree_->package, t.package, fs::copy_options::recursive);
        return t;
    }

    static std::string Json(const std::string& base, const std::string& version, const std::string& extra) {
        return "{\"server\":\"" + base + "\",\"version\":\"" + version + "\",\"modules\":[1,2],\"play\":1" + extra +
               "}";
    }

    // Runs every case at once and checks each.
    static void RunCases(const std::vector<FaultCase>& cases);
    static void Check(Lane& lane);

    static test::TempDir* dir_;
    static test::UpdateTree* tree_;
};

test::TempDir* UpdateFaultsTest::dir_ = nullptr;
test::UpdateTree* UpdateFaultsTest::tree_ = nullptr;

void UpdateFaultsTest::RunCases(const std::vector<FaultCase>& cases) {
    std::vector<Lane> lanes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        Lane& l = lanes[i];
        const FaultCase& c = cases[i];
        l.c = &c;
        l.dir = std::make_unique<test::TempDir>("angler-fault-case");
        l.tree = CopyPackage(*l.dir);
        const test::GeneratedFile& target = Pick(c.target);
        l.file = target.name;
        if (c.stalePartial) {
            // Not written by this system for this entry: must not be resumed.
            const std::string stale = l.tree.LocalSrc() + "/" + l.file + ".download";
            fs::create_directories(fs::path(stale).parent_path());
            std::ofstream(stale, std::ios::binary) << std::string(static_cast<size_t>(target.size / 3), 'S');
        }
        l.server = std::make_unique<test::Resserve>(tree_->server);
        for (const Rule& r : c.rules) l.server->server().AddFault(UrlPath("0.1", l.file), r.fault, r.first, r.count);
        std::string extra = ",\"retries\":" + std::to_string(c.retries) + ",\"timeout\":" + std::to_string(c.timeout);
        // Only the target reaches the resumable downloader (the largest file, at the resume size).
        if (c.resumable) extra += ",\"resumeSize\":" + std::to_string(target.size);
        l.started = Clock::now();
        l.player = std::make_unique<Player>(
            test::PlayerCommand(l.tree.package, Json(l.server->Url("/"), "0.1", extra)), l.dir->Join("out.txt"));
    }
    for (Lane& l : lanes) {
        const auto until = l.started + std::chrono::seconds(45);
        if (l.c->killInGame) {
            auto inGame = [&] {
                const std::string out = l.player->Output();
                const size_t failed = out.find(kFailed);
                return failed != std::string::npos && out.find("[game] ", failed) != std::string::npos;
            };
            while (!inGame() && l.player->Running() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            l.player->Kill();
        }
        l.code = l.player->Wait(std::chrono::duration<double>(until - Clock::now()).count());
    }
    for (Lane& l : lanes) Check(l);
}

void UpdateFaultsTest::Check(Lane& l) {
    const FaultCase& c = *l.c;
    SCOPED_TRACE(c.what);
    const std::string out = l.player->Output();
    const std::string path = UrlPath("0.1", l.file);
    tools::ResServer& server = l.server->server();
    if (c.killInGame) {
        ASSERT_EQ(l.code, -1) << "ended before it was killed:\n" << out;
    } else {
        ASSERT_EQ(l.code, 0) << out;
        EXPECT_NE(out.find(kBooted), std::string::npos) << out;
    }

    // The target: requests, their spacing, the range of the last one.
    EXPECT_EQ(server.RequestCount(path), c.requests) << out;
    auto times = server.RequestTimes(path);
    for (size_t i = 0; i + 1 < times.size() && i < c.minGaps.size(); ++i) {
        double gap = std::chrono::duration<double>(times[i + 1] - times[i]).count();
        EXPECT_GE(gap, c.minGaps[i]) << "between requests " << i + 1 << " and " << i + 2;
        EXPECT_LT(gap, c.minGaps[i] + c.maxExtraGap) << "between requests " << i + 1 << " and " << i + 2;
    }
    if (c.lastRange) {
        auto headers = server.LastRequestHeaders(path);
        auto it = headers.find("Range");
        EXPECT_EQ(it == headers.end() ? std::string() : it->second, c.lastRange);
    }
    if (c.minTransfer > 0) {
        EXPECT_GE(LoggedAt(out, "Cache verify file : " + l.file) - LoggedAt(out, "Beginning to download file : " + l.file),
                  c.minTransfer);
    }
    // The other files: at most one request each (none again after a success).
    for (const auto& f : l.tree.files) {
        if (f.name != l.file) {
            EXPECT_LE(server.RequestCount(UrlPath("0.1", f.name)), 1u) << f.name;
        }
    }

    // What is on disk is what the saved list says, and the list holds exactly this run's downloads.
    EXPECT_EQ(test::InstalledSetProblems(l.tree), std::vector<std::string>{});
    const std::set<std::string> listed = ListedGenerated(l.tree);
    std::set<std::string> verified;
    for (const auto& n : VerifiedInLog(out))
        if (n.rfind("data/", 0) == 0) verified.insert(n);
    EXPECT_EQ(listed, verified);
    const std::string installed = l.tree.LocalSrc() + "/" + l.file;
    if (!c.fails) {
        EXPECT_NE(out.find(std::string(kDone) + std::to_string(l.tree.files.size()) + " files; CheckFinished"),
                  std::string::npos)
            << out;
        EXPECT_EQ(listed.size(), l.tree.files.size());
        EXPECT_EQ(LeftoverDownloads(l.tree.LocalSrc()), std::vector<std::string>{});
        return;
    }
    // The first failure's text reaches the script's error callback.
    const std::string line = std::string(kFailed) + "Failed to download : " + l.file + " Error : " + c.error;
    EXPECT_NE(out.find(line), std::string::npos) << "want: " << line << "\n" << out;
    EXPECT_NE(out.find("; starting with the installed resources; CheckFinished"), std::string::npos);
    EXPECT_EQ(out.find(kDone), std::string::npos);
    // Not installed, not listed; the files that did succeed are.
    EXPECT_FALSE(fs::exists(installed));
    EXPECT_EQ(listed.count(l.file), 0u);
    EXPECT_FALSE(listed.empty());
    if (!c.resumable) {
        EXPECT_EQ(LeftoverDownloads(l.tree.LocalSrc()), std::vector<std::string>{});
    }
}

TEST_F(UpdateFaultsTest, ACleanPassInstallsEveryFileOnceAndTheNextFindsNothing) {
    test::TempDir here("angler-fault-clean");
    test::UpdateTree t = CopyPackage(here);
    test::Resserve server(tree_->server);
    const std::string command = test::PlayerCommand(t.package, Json(server.Url("/"), "0.1", ""));
    Player first(command, here.Join("first.txt"));
    ASSERT_EQ(first.Wait(40.0), 0) << first.Output();
    const std::string out = first.Output();
    EXPECT_NE(out.find("[updater] found 200 files"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(kDone) + "200 files; CheckFinished"), std::string::npos) << out;
    EXPECT_NE(out.find(kBooted), std::string::npos) << out;
    ASSERT_EQ(t.files.size(), 200u);
    EXPECT_EQ(test::InstalledSetProblems(t), std::vector<std::string>{});
    EXPECT_EQ(ListedGenerated(t).size(), 200u);
    for (const auto& f : t.files) {
        EXPECT_EQ(server.server().RequestCount(UrlPath("0.1", f.name)), 1u) << f.name;
        EXPECT_EQ(Md5Of(t.LocalSrc() + "/" + f.name), Md5Of(tree_->server + "/0.1/" + f.name)) << f.name;
    }
    EXPECT_EQ(LeftoverDownloads(t.LocalSrc()), std::vector<std::string>{});

    const uint64_t before = server.server().TotalRequests();
    Player second(command, here.Join("second.txt"));
    ASSERT_EQ(second.Wait(40.0), 0) << second.Output();
    EXPECT_NE(second.Output().find("[updater] up to date, nothing to download; CheckFinished"), std::string::npos)
        << second.Output();
    // Only the server list travelled.
    EXPECT_EQ(server.server().TotalRequests(), before + 1);
    EXPECT_EQ(test::InstalledSetProblems(t), std::vector<std::string>{});
}

// Faults on the first request(s) only: the file arrives on a retry about a second later.
TEST_F(UpdateFaultsTest, PassingFaultsEndInSuccessAfterRetries) {
    std::vector<FaultCase> cases;
    auto once = [](tools::ResFault f) { return std::vector<Rule>{{f, 1, 1}}; };
    {
        FaultCase c = Named("status 500 twice");
        c.rules = {{Fault{.status = 500}, 1, 2}};
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("status 404 once");
        c.rules = once(Fault{.status = 404});
        c.requests = 2;
        c.minGaps = {kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("connection reset after 1000 bytes");
        c.rules = once(Fault{.resetAfterBytes = 1000});
        c.requests = 2;
        c.minGaps = {kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("headers, then silence");
        c.rules = once(Fault{.silenceAfterHeaders = true});
        c.timeout = 2;
        c.requests = 2;
        c.minGaps = {kStallAndRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("short body");
        c.rules = once(Fault{.bodySizeDelta = -100});
        c.requests = 2;
        c.minGaps = {kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("long body");
        c.rules = once(Fault{.bodySizeDelta = 100});
        c.requests = 2;
        c.minGaps = {kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("one wrong byte");
        c.rules = once(Fault{.wrongByteAt = 10});
        c.requests = 2;
        c.minGaps = {kRetry};
        cases.push_back(c);
    }
    {
        // Longer than the stall time-out in all, but never silent that long: no retry.
        FaultCase c = Named("slow drip");
        c.rules = {{Fault{.dripBytes = 2048, .dripIntervalMs = 200}, 1, -1}};
        c.timeout = 2;
        c.requests = 1;
        c.minTransfer = 3.0;  // about 17 pieces 0.2 s apart
        cases.push_back(c);
    }
    RunCases(cases);
}

// Faults that never go away: 1 + retries requests, then the pass fails with the file's text.
TEST_F(UpdateFaultsTest, LastingFaultsFailThePassWithTheFirstFailureText) {
    auto always = [](tools::ResFault f) { return std::vector<Rule>{{f, 1, -1}}; };
    std::vector<FaultCase> cases;
    const auto& mid = Pick(Target::Middle);
    {
        FaultCase c = Named("status 500");
        c.killInGame = true;
        c.rules = always(Fault{.status = 500});
        c.fails = true;
        c.error = "HTTP/1.1 500";
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("status 404, no retries");
        c.rules = always(Fault{.status = 404});
        c.retries = 0;
        c.fails = true;
        c.error = "HTTP/1.1 404";
        c.requests = 1;
        cases.push_back(c);
    }
    {
        FaultCase c = Named("short body");
        c.rules = always(Fault{.bodySizeDelta = -100});
        c.fails = true;
        c.error = "Verification failed!File size not match!(fileSize:" + std::to_string(mid.size - 100) +
                  ",checkSize:" + std::to_string(mid.size) + ")";
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("one wrong byte");
        c.rules = always(Fault{.wrongByteAt = mid.size - 1});
        c.fails = true;
        c.error = "Verification failed!File MD5 not match!";
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("connection reset after 1000 bytes");
        c.rules = always(Fault{.resetAfterBytes = 1000});
        c.retries = 1;
        c.fails = true;
        c.error = "Failed to receive data: transfer closed with";
        c.requests = 2;
        c.minGaps = {kRetry};
        cases.push_back(c);
    }
    {
        FaultCase c = Named("headers, then silence");
        c.rules = always(Fault{.silenceAfterHeaders = true});
        c.retries = 1;
        c.timeout = 2;
        c.fails = true;
        c.error = "Web file request timeout : ";
        c.requests = 2;
        c.minGaps = {kStallAndRetry};
        cases.push_back(c);
    }
    RunCases(cases);
}

// The resumable downloader: a cut transfer resumes from its own partial file only when the server
// continues exactly there; anything else starts again from the first byte.
TEST_F(UpdateFaultsTest, ResumesOnlyWhereItsOwnPartialFileEnds) {
    std::vector<FaultCase> cases;
    auto resumable = [](const char* what) {
        FaultCase c = Named(what);
        c.target = Target::Largest;
        c.resumable = true;
        return c;
    };
    {
        FaultCase c = resumable("cut, then resumed with 206");
        c.rules = {{Fault{.resetAfterBytes = 20000}, 1, 1}};
        c.requests = 2;
        c.minGaps = {kRetry};
        c.lastRange = "bytes=20000-";
        cases.push_back(c);
    }
    {
        FaultCase c = resumable("cut, then the range ignored (200): from zero");
        c.rules = {{Fault{.resetAfterBytes = 20000}, 1, 1}, {Fault{.ignoreRange = true}, 2, 1}};
        c.requests = 2;
        c.minGaps = {kRetry};
        c.lastRange = "bytes=20000-";
        cases.push_back(c);
    }
    {
        // The mislabelled 206 is dropped and the whole file asked for in the same attempt.
        FaultCase c = resumable("cut, then a 206 for another range: from zero");
        c.rules = {{Fault{.resetAfterBytes = 20000}, 1, 1}, {Fault{.contentRangeShift = 5}, 2, 1}};
        c.requests = 3;
        c.minGaps = {kRetry, 0.0};
        c.lastRange = "";
        cases.push_back(c);
    }
    {
        // The resumed file fails its MD5 check: the partial file goes, the next attempt starts at zero.
        FaultCase c = resumable("cut, then a wrong byte in the resumed part");
        c.rules = {{Fault{.resetAfterBytes = 20000}, 1, 1}, {Fault{.wrongByteAt = 100}, 2, 1}};
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        c.lastRange = "";
        cases.push_back(c);
    }
    {
        // One piece, then silence past the time-out: the next attempt continues after that piece.
        FaultCase c = resumable("a stall mid-transfer, then resumed");
        c.rules = {{Fault{.dripBytes = 4096, .dripIntervalMs = 10000}, 1, 1}};
        c.timeout = 2;
        c.requests = 2;
        c.minGaps = {kStallAndRetry};
        c.lastRange = "bytes=4096-";
        cases.push_back(c);
    }
    {
        FaultCase c = resumable("a partial file not tied to the entry is not resumed");
        c.stalePartial = true;
        c.requests = 1;
        c.lastRange = "";
        cases.push_back(c);
    }
    {
        // An error reply is no content: the partial file stays for the attempt after it.
        FaultCase c = resumable("cut, then status 404, then resumed");
        c.rules = {{Fault{.resetAfterBytes = 20000}, 1, 1}, {Fault{.status = 404}, 2, 1}};
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        c.lastRange = "bytes=20000-";
        cases.push_back(c);
    }
    {
        FaultCase c = resumable("a wrong byte on every attempt");
        c.rules = {{Fault{.wrongByteAt = 7}, 1, -1}};
        c.retries = 1;
        c.fails = true;
        c.error = "Verify download content failed : " + Pick(Target::Largest).name + ", errorInfo:File MD5 not match!";
        c.requests = 2;
        c.minGaps = {kRetry};
        c.lastRange = "";
        cases.push_back(c);
    }
    {
        FaultCase c = resumable("status 500 on every attempt");
        c.rules = {{Fault{.status = 500}, 1, -1}};
        c.fails = true;
        c.error = "HTTP/1.1 500";
        c.requests = 3;
        c.minGaps = {kRetry, kRetry};
        cases.push_back(c);
    }
    RunCases(cases);
}

// An update of installed files that fails for some of them: those keep their installed copy, whole
// and described by the saved list; the batch waits for its running downloads and fails with the
// first failure's text; a later clean pass finishes the job, resuming the cut large file.
TEST_F(UpdateFaultsTest, AFailedUpdateLeavesTheInstalledCopiesWhole) {
    // The next version: the same names with other bytes, beside the current one.
    test::TempDir here("angler-fault-update");
    test::UpdateTree next = test::MakeUpdateTree(here.Join("next"), "--files 200 --modules 2 --version 1");
    fs::copy(tree_->server + "/0.1", next.server + "/0.1", fs::copy_options::recursive);
    test::UpdateTree t = CopyPackage(here);
    const auto& largest = Pick(Target::Largest);
    const std::string resume = ",\"resumeSize\":" + std::to_string(largest.size);
    auto run = [&](test::Resserve& server, const std::string& version, const std::string& extra,
                   const std::string& name) {
        Player p(test::PlayerCommand(t.package, Json(server.Url("/"), version, extra + resume)),
                 here.Join(name));
        int code = p.Wait(40.0);
        EXPECT_EQ(code, 0) << p.Output();
        return p.Output();
    };
    auto contentOf = [&](const std::string& version, const std::string& name) {
        return Md5Of((version == "0.1" ? tree_->server : next.server) + "/" + version + "/" + name);
    };
    {
        test::Resserve server(next.server);
        std::string out = run(server, "0.1", "", "install.txt");
        ASSERT_NE(out.find(std::string(kDone) + "200 files"), std::string::npos) << out;
    }

    // A fails at once (about 1 s with its retry); B stalls (2 s, twice), C and D answer late and
    // fail their checks or get cut: all of them fail after A, and the pass reports A.
    const std::string a = tree_->files[10].name, b = tree_->files[11].name, c = tree_->files[12].name;
    const std::string d = largest.name;
    std::set<std::string> faulted = {a, b, c, d};
    test::Resserve server(next.server);
    const Fault late{.delayMs = 1000, .wrongByteAt = 5};
    const Fault cut{.delayMs = 1000, .resetAfterBytes = 20000};
    server.server().AddFault(UrlPath("1.1", a), Fault{.status = 404});
    server.server().AddFault(UrlPath("1.1", b), Fault{.silenceAfterHeaders = true});
    server.server().AddFault(UrlPath("1.1", c), late);
    server.server().AddFault(UrlPath("1.1", d), cut);
    std::string out = run(server, "1.1", ",\"retries\":1,\"timeout\":2", "update.txt");
    EXPECT_NE(out.find(std::string(kFailed) + "Failed to download : " + a + " Error : HTTP/1.1 404"), std::string::npos)
        << out;
    for (const std::string& f : faulted) EXPECT_EQ(server.server().RequestCount(UrlPath("1.1", f)), 2u) << f;
    EXPECT_EQ(test::InstalledSetProblems(t), std::vector<std::string>{});
    const std::set<std::string> updated = VerifiedInLog(out);
    for (const auto& f : t.files) {
        const bool got = updated.count(f.name) > 0;
        EXPECT_FALSE(got && faulted.count(f.name)) << f.name;
        EXPECT_EQ(Md5Of(t.LocalSrc() + "/" + f.name), contentOf(got ? "1.1" : "0.1", f.name)) << f.name;
    }
    EXPECT_FALSE(updated.empty());
    EXPECT_EQ(ListedGenerated(t).size(), 200u);
    // The large file's partial copy grew by 20000 bytes per attempt, the second one resumed.
    EXPECT_EQ(server.server().LastRequestHeaders(UrlPath("1.1", d))["Range"], "bytes=20000-");
    std::error_code ec;
    EXPECT_EQ(fs::file_size(t.LocalSrc() + "/" + d + ".download", ec), 40000u);

    test::Resserve clean(next.server);
    out = run(clean, "1.1", "", "finish.txt");
    EXPECT_NE(out.find(std::string(kDone) + std::to_string(200 - updated.size()) + " files; CheckFinished"),
              std::string::npos)
        << out;
    EXPECT_EQ(clean.server().LastRequestHeaders(UrlPath("1.1", d))["Range"], "bytes=40000-");
    EXPECT_EQ(test::InstalledSetProblems(t), std::vector<std::string>{});
    for (const auto& f : t.files) {
        EXPECT_EQ(Md5Of(t.LocalSrc() + "/" + f.name), contentOf("1.1", f.name)) << f.name;
        EXPECT_LE(clean.server().RequestCount(UrlPath("1.1", f.name)), updated.count(f.name) ? 0u : 1u) << f.name;
    }
    EXPECT_EQ(LeftoverDownloads(t.LocalSrc()), std::vector<std::string>{});
}

#endif  // ANGLER_RESPACK

}  // namespace
}  // namespace angler
