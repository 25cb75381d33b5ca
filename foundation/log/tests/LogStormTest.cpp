// Log storm: 8 threads write 100,000 lines each into one file appender. Every line arrives whole
// and in its thread's order, and writers finish their first lines while the disk writer cannot
// run at all (the log workers are held), so no caller waits for file I/O.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "foundation/log/FileAppender.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogWorkers.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

constexpr int kThreads = 8;
constexpr int kLines = 100000;
constexpr int kHeldLines = 5000;  // written by each thread while the disk writer is held

TEST(LogStorm, EightThreadsOneFileNothingLostOrInterleaved) {
    test::TempDir dir("angler-storm");
    Log::Reset();
    engine::Debug::SetConsoleEnabled(false);
    auto appender = FileAppender::CreateAppender(dir.Join("logs/storm.log"));
    ASSERT_NE(appender, nullptr);
    appender->SetLevel(LogMessageType::MSG_DEBUG);

    // Hold both log workers: nothing reaches the disk until released.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> held{0};
    for (int i = 0; i < 2; ++i) {
        logdetail::Post([&] {
            held.fetch_add(1);
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
        });
    }
    while (held.load() < 2) std::this_thread::yield();

    std::atomic<int> heldPhaseDone{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                const FormatArg args[] = {FormatArg(t), FormatArg(i), FormatArg(i % 3 == 0), FormatArg("storm")};
                appender->Write(LogMessageType::MSG_INFO, "t{0} n{1} {2} {3}-line", args);
                if (i + 1 == kHeldLines) heldPhaseDone.fetch_add(1);
            }
        });
    }
    // Every writer gets its first lines out while the disk writer cannot run.
    while (heldPhaseDone.load() < kThreads) std::this_thread::yield();
    EXPECT_EQ(appender->LinesWritten(), 0u);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    for (auto& th : threads) th.join();
    Log::Flush();
    engine::Debug::SetConsoleEnabled(true);

    EXPECT_EQ(appender->LinesWritten(), static_cast<uint64_t>(kThreads) * kLines);
    EXPECT_EQ(appender->FailedBatches(), 0u);
    std::ifstream in(dir.Join("logs/storm.log"));
    std::vector<int> next(kThreads, 0);
    std::string line;
    size_t count = 0, bad = 0;
    while (std::getline(in, line)) {
        ++count;
        int t = -1, i = -1, used = 0;
        char flag[8] = {};
        if (std::sscanf(line.c_str(), "t%d n%d %7s storm-line%n", &t, &i, flag, &used) != 3 ||
            used != static_cast<int>(line.size()) || t < 0 || t >= kThreads || i != next[t] ||
            std::string(flag) != (i % 3 == 0 ? "True" : "False")) {
            if (++bad < 5) ADD_FAILURE() << "bad line " << count << ": " << line;
            continue;
        }
        ++next[t];
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(count, static_cast<size_t>(kThreads) * kLines);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << "thread " << t;
}

}  // namespace
}  // namespace angler
