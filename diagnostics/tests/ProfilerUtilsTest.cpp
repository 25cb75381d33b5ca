// ProfilerUtils: watch results and their file line, the unknown key, restart watches, the print
// line, the time string, the record stack (overflow, newest first, the empty stack), the timed
// callback's line, refused file keys and the object listing.
#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/DiagnosticsReset.h"
#include "diagnostics/ProfilerUtils.h"
#include "engine/asset/Resources.h"
#include "engine/core/Events.h"
#include "engine/net/Texture2D.h"
#include "engine/profiling/ObjectMemory.h"
#include "engine/profiling/Profiler.h"
#include "foundation/log/Log.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class ProfilerUtilsTest : public ::testing::Test {
protected:
    // Clock, heap and collection count are read from the fixture's members, so measured values
    // move only when a test calls Work. The probes capture this and are valid only as long as the
    // fixture lives.
    void SetUp() override {
        engine::Stopwatch::SetClockForTests([this] { return nowNs; });
        engine::GC::SetHeapProbeForTests([this] { return heap; });
        engine::GC::SetCollectionProbeForTests([this] { return gens; });
    }
    // Stands for work done between Begin and End. The cast comes before the multiplication because
    // a millisecond is 1000000 ns, and from 2148 ms on the product would no longer fit a 32-bit
    // int.
    void Work(int ms, int64_t allocated = 0, int collections = 0) {
        nowNs += int64_t(ms) * 1000000;
        heap += allocated;
        gens += collections;
    }
    // Flushes first so that lines still waiting reach the disk. A file that was never written
    // gives an empty text, so a search in it simply finds nothing.
    std::string LogFile(const std::string& name) {
        Log::Flush();
        std::string path = Log::LogFolderRootPath() + name;
        return std::filesystem::exists(path) ? test::ReadFile(path) : std::string();
    }
    // Must run before the measured call, as lines for a file that is not set up are dropped. The
    // name has to be the watch key plus ".log".
    void SetUpLogFile(const std::string& name) {
        Log::ConfigLogFile(Log::LogFolderRootPath() + name, LogMessageType::MSG_INFO);
    }

    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetDiagnosticsForTests};
    int64_t nowNs = 1000;
    // Heap and collections start above 0, so a difference cannot be mistaken for an absolute
    // value; the restart test depends on that.
    int64_t heap = 1 << 20;
    int gens = 3;
};

TEST_F(ProfilerUtilsTest, WatchMeasuresTimeHeapAndCollectionsAndWritesItsFileLine) {
    SetUpLogFile("a.log");
    test::LogCapture logs;
    ProfilerUtils::BeginWatch("a");
    Work(15, 2048, 2);
    UWatchResult r = ProfilerUtils::EndWatch("a", std::nullopt, true);
    EXPECT_EQ(r.costTime, 15);
    EXPECT_EQ(r.costMemory, 2048);
    EXPECT_EQ(r.gcMemory, 2);
    EXPECT_NE(LogFile("a.log").find("[Watcher] a, CostTime: 15 ms, MemDiff: 2.00KB"), std::string::npos);

    // The first EndWatch removed the watch, so ending it again gives zeros and a warning, not the
    // old result.
    UWatchResult again = ProfilerUtils::EndWatch("a");
    EXPECT_EQ(again.costTime, 0);
    EXPECT_EQ(again.costMemory, 0);
    EXPECT_EQ(logs.CountContaining("Not exist StopWatch a"), 1u);

    // A custom label names the line; a key that would leave the log folder writes no file.
    ProfilerUtils::BeginWatch("a");
    Work(3);
    ProfilerUtils::EndWatch("a", std::string("load fish"), true);
    EXPECT_NE(LogFile("a.log").find("[Watcher] load fish, CostTime: 3 ms"), std::string::npos);
    // Refusal concerns the file only: each key still measures its 1 ms, and each leaves one
    // warning, four in all.
    for (const char* bad : {"../a", "x/y", "x\\y", ".."}) {
        ProfilerUtils::BeginWatch(bad);
        Work(1);
        EXPECT_EQ(ProfilerUtils::EndWatch(bad, std::nullopt, true).costTime, 1) << bad;
    }
    EXPECT_EQ(logs.CountContaining("[Watcher] refused log file name: "), 4u);
    EXPECT_FALSE(ProfilerUtils::IsSafeWatchFileKey(""));
    // A single dot is allowed; only two in a row are refused.
    EXPECT_TRUE(ProfilerUtils::IsSafeWatchFileKey("fish.load"));
}

TEST_F(ProfilerUtilsTest, RestartWatchesReportZerosUntilBegunAndCountTheWholeHeapAfterAReset) {
    ProfilerUtils::BeginRestart("r");  // no info: zeros, and the watch stays
    Work(5);
    UWatchResult r = ProfilerUtils::EndWatch("r");
    EXPECT_EQ(r.costTime, 0);
    ProfilerUtils::BeginWatch("r");
    // Neither these 4 ms nor the 100 bytes may show up as a difference: the restart below sets the
    // stopwatch back to zero and forgets the starting values.
    Work(4, 100);
    ProfilerUtils::BeginRestart("r");  // info reset to zeros: the whole heap counts
    Work(2);
    r = ProfilerUtils::EndWatch("r");
    EXPECT_EQ(r.costTime, 2);
    // 1048576 + 100 bytes, the absolute heap size. A float holds whole numbers of this size
    // exactly, so comparing for equality works.
    EXPECT_EQ(r.costMemory, float(heap));
    EXPECT_EQ(r.gcMemory, float(gens));
}

TEST_F(ProfilerUtilsTest, PrintLineCarriesLabelTimeTextAndSizes) {
    test::LogCapture logs;
    ProfilerUtils::BeginWatch("k");
    Work(1500, 2048);
    // With a style text the key is put in brackets and the text follows it; without one, as for
    // "plain" below, the bare key opens the line.
    ProfilerUtils::EndWatchPrint("k", "x");
    EXPECT_EQ(logs.CountStartingWith("[k]--x-- Time:00:00:01.500 Memory:2.00KB GCMemory:0.00B"), 1u)
        << (logs.lines().empty() ? "" : logs.lines().back());
    ProfilerUtils::BeginWatch("plain");
    ProfilerUtils::EndWatchPrint("plain");
    EXPECT_EQ(logs.CountStartingWith("plain-- Time:00:00:00.000"), 1u);
}

TEST_F(ProfilerUtilsTest, TimeStringsUseTotalHours) {
    // 3723004 is 1 h (3600000) + 2 min (120000) + 3 s + 4 ms. 90000000 is 25 h and does not wrap
    // to a day, and 999.9 is cut to 999, not rounded up to a second.
    struct Case {
        double ms;
        const char* text;
    } cases[] = {
        {3723004, "01:02:03.004"}, {90000000, "25:00:00.000"}, {0, "00:00:00.000"}, {999.9, "00:00:00.999"}};
    for (const Case& c : cases)
        EXPECT_EQ(ProfilerUtils::ConvertMillisecondsToTimeString(c.ms), c.text) << c.ms;
}

TEST_F(ProfilerUtilsTest, RecordStackClosesNewestFirstOverwritesWhenFullAndGuardsTheEmptyStack) {
    test::LogCapture logs;
    ProfilerUtils::BeginRecordTime("load");
    // Records run on the player's time, not on the faked stopwatch clock: five frames of 0.1 s
    // make the 0.5s.
    sp.player().StepFrames(5, 0.1);
    EXPECT_EQ(ProfilerUtils::EndRecordTime(false), "[RecordTime] load use 0.5s");
    EXPECT_EQ(logs.CountContaining("[RecordTime]"), 0u);

    // Fills all ten places, which must not warn yet.
    for (int i = 0; i < 10; ++i) ProfilerUtils::BeginRecordTime("r" + std::to_string(i));
    EXPECT_EQ(logs.CountContaining("超出设置上限,进行替换第一个"), 0u);
    // With the stack full, this record takes the first place and the position starts over at 1.
    // The nine records above it can no longer be closed: the next EndRecordTime goes back to 0.
    ProfilerUtils::BeginRecordTime("eleventh");
    EXPECT_EQ(logs.CountContaining("超出设置上限,进行替换第一个"), 1u);
    EXPECT_EQ(ProfilerUtils::recordPos(), 1);
    EXPECT_EQ(ProfilerUtils::EndRecordTime(), "[RecordTime] eleventh use 0s");
    EXPECT_EQ(logs.CountContaining("[RecordTime] eleventh use 0s"), 1u);

    // Nothing open: an empty text, the position stays at 0, a warning.
    EXPECT_EQ(ProfilerUtils::EndRecordTime(), "");
    EXPECT_EQ(ProfilerUtils::recordPos(), 0);
    EXPECT_EQ(logs.CountContaining("[RecordTime] no open record"), 1u);
    // A position pushed below 0 by the call on the empty stack would show here; the next record
    // must land in the first place again.
    ProfilerUtils::BeginRecordTime("next");
    EXPECT_EQ(ProfilerUtils::recordPos(), 1);
}

TEST_F(ProfilerUtilsTest, WatchPerformanceWritesOneLineEvenWithoutACallback) {
    SetUpLogFile("callback.log");
    ProfilerUtils::WatchPerformance("fish:", [this] { Work(25); });
    // Becomes an empty std::function under the default label; it must not be called, yet its line
    // is still written.
    ProfilerUtils::WatchPerformance(nullptr);
    std::string text = LogFile("callback.log");
    // 25 ms written as seconds with seven decimals, after the label and a comma. The label is not
    // used as a format: the "{0}" in the default one stays as it is.
    EXPECT_NE(text.find("fish:,0.0250000"), std::string::npos) << text;
    EXPECT_NE(text.find("执行耗费时间:{0}s,0.0000000"), std::string::npos) << text;
}

TEST_F(ProfilerUtilsTest, DumpListsAssetsByTypeAndSkipsHiddenOnesAndSceneObjects) {
    auto tex = engine::Object::Create<engine::Texture2D>(4, 2);
    tex->SetName("fishTex");
    // Left without a name, so its size of 1*1 is what the last check looks for.
    auto hidden = engine::Object::Create<engine::Texture2D>(1, 1);
    engine::ObjectMemory::SetHideFlags(hidden, engine::HideAndDontSave);
    auto rt = engine::Object::Create<engine::RenderTexture>(8, 8);
    rt->SetName("rt");
    // A fixed size keeps the expected text independent of what a render texture really takes.
    engine::ObjectMemory::SetRuntimeMemorySizeForTests(rt, 2000);
    engine::GameObject::Create("scene thing");
    std::string text = ProfilerUtils::Dump();
    EXPECT_EQ(text.rfind("Dump All Objects:\n", 0), 0u);
    EXPECT_NE(
        text.find("Type: engine::Texture2D,objs:\n\t\t Name:fishTex (engine::Texture2D),men:0.032MB, WH:4*2,"
                  "MipmapCount:1,Format:RGBA32\n\r\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t Name:rt (engine::RenderTexture),Mem:2MB,WH:8*8,GenMinMap:False"),
              std::string::npos);
    EXPECT_EQ(text.find("scene thing"), std::string::npos);
    // The scene object brings a Transform with it, so the listing must leave out components as
    // well as the object itself.
    EXPECT_EQ(text.find("Transform"), std::string::npos);
    EXPECT_EQ(text.find("WH:1*1"), std::string::npos);
}

}  // namespace
}  // namespace angler
