// Profiler: the measuring facilities diagnostics code reads.
//  - Stopwatch: an elapsed-time counter on a monotonic clock (nanoseconds inside). The clock is the
//    system's steady clock unless a test installs its own (SetClockForTests), so stopwatch tests step
//    time instead of sleeping.
//  - The heap's bytes in use and the young collection count are GC's (engine/asset/Resources.h).
//  - ProfilerRecorder / ProfilerCounters: named counters by category ("Draw Calls Count", "Total
//    Used Memory"). Whoever produces a value (the render pipeline, a test) calls
//    ProfilerCounters::Set once a frame; every running recorder of that category and name keeps it
//    as its newest sample, in a ring of its capacity.
//  - ProfilerMarker: a named sample bracket; counts its samples for tests to read.
// Main thread only, except Stopwatch, which any thread may read.
// Does not: measure anything by itself (no frame timing, no draw counting), or write profiles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset();    // stopped, at zero
    void Restart();  // at zero, running
    bool IsRunning() const { return running_; }
    int64_t ElapsedNanoseconds() const;
    int64_t ElapsedMilliseconds() const { return ElapsedNanoseconds() / 1000000; }
    double ElapsedMillisecondsExact() const { return double(ElapsedNanoseconds()) / 1e6; }

    static int64_t NowNanoseconds();
    // Null restores the steady clock.
    static void SetClockForTests(std::function<int64_t()> nanoseconds);

private:
    bool running_ = false;
    int64_t startedAt_ = 0;
    int64_t accumulated_ = 0;
};

enum class ProfilerCategory {
    Render = 0,
    Scripts = 1,
    Memory = 2,
    Physics = 3,
    Animation = 4,
    Particles = 5
};

class ProfilerRecorder {
public:
    ProfilerRecorder() = default;
    ProfilerRecorder(ProfilerCategory category, std::string statName, int capacity = 1);
    ~ProfilerRecorder();
    ProfilerRecorder(const ProfilerRecorder&) = delete;
    ProfilerRecorder& operator=(const ProfilerRecorder&) = delete;
    ProfilerRecorder(ProfilerRecorder&& other) noexcept;
    ProfilerRecorder& operator=(ProfilerRecorder&& other) noexcept;

    // Creates and starts a recorder (the engine's default options).
    static ProfilerRecorder StartNew(ProfilerCategory category, std::string statName, int capacity = 1);

    void Start();
    void Stop();
    void Dispose();
    bool Valid() const { return state_ != nullptr; }
    bool IsRunning() const;
    int Capacity() const;
    int Count() const;  // samples held (up to the capacity)
    // Oldest first; 0 outside 0..Count()-1.
    int64_t GetSample(int index) const;
    int64_t LastValue() const;  // 0 before the first sample
    const std::string& name() const;
    ProfilerCategory category() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class ProfilerCounters {
public:
    // One sample for every running recorder of (category, name); the value is also kept as current.
    static void Set(ProfilerCategory category, std::string_view statName, int64_t value);
    static int64_t Current(ProfilerCategory category, std::string_view statName);
    static int RunningRecorders();
    // Tests: current values forgotten (recorders stay registered).
    static void Reset();
};

class ProfilerMarker {
public:
    explicit ProfilerMarker(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void Begin();
    void End();
    class AutoScope {
    public:
        explicit AutoScope(ProfilerMarker& m) : m_(m) { m_.Begin(); }
        ~AutoScope() { m_.End(); }
        AutoScope(const AutoScope&) = delete;
        AutoScope& operator=(const AutoScope&) = delete;

    private:
        ProfilerMarker& m_;
    };
    AutoScope Auto() { return AutoScope(*this); }
    int samples() const { return samples_; }  // completed Begin/End pairs
    bool open() const { return depth_ > 0; }

private:
    std::string name_;
    int samples_ = 0;
    int depth_ = 0;
};

}  // namespace engine
