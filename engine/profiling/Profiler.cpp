/*
 * Provides elapsed-time measurement and a publish-and-record path for named counters. A recorder
 * registers its state in a shared registry when constructed; ProfilerCounters::Set then stores the
 * value as current and copies it into the ring of each running recorder whose category and name
 * match. The registry holds weak pointers, so the recorder object owns the state and Dispose
 * removes the entry. The clock has its own mutex, while the registry has none and relies on
 * single-thread use.
 */
#include "engine/profiling/Profiler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <tuple>

namespace engine {

namespace {

std::mutex& ClockLock() {
    static std::mutex m;
    return m;
}
std::function<int64_t()>& ClockFn() {
    static std::function<int64_t()> f;
    return f;
}

}  // namespace

int64_t Stopwatch::NowNanoseconds() {
    {
        // An installed clock runs with this lock held, so it must not call NowNanoseconds or
        // SetClockForTests itself. The inner scope releases the lock before the steady clock is
        // read.
        std::lock_guard<std::mutex> lock(ClockLock());
        if (ClockFn()) return ClockFn()();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Stopwatch::SetClockForTests(std::function<int64_t()> nanoseconds) {
    std::lock_guard<std::mutex> lock(ClockLock());
    ClockFn() = std::move(nanoseconds);
}

void Stopwatch::Start() {
    // Starting a running stopwatch leaves startedAt_ alone, so the time of the current run isn't
    // lost.
    if (running_) return;
    startedAt_ = NowNanoseconds();
    running_ = true;
}
void Stopwatch::Stop() {
    if (!running_) return;
    // Runs add up: one from 5 to 8 and another from 10 to 14 leave 7.
    accumulated_ += NowNanoseconds() - startedAt_;
    running_ = false;
}
void Stopwatch::Reset() {
    running_ = false;
    accumulated_ = 0;
}
void Stopwatch::Restart() {
    accumulated_ = 0;
    startedAt_ = NowNanoseconds();
    running_ = true;
}
int64_t Stopwatch::ElapsedNanoseconds() const {
    return accumulated_ + (running_ ? NowNanoseconds() - startedAt_ : 0);
}

// ---- recorders ---------------------------------------------------------------------------------

struct ProfilerRecorder::State {
    ProfilerCategory category = ProfilerCategory::Render;
    std::string name;
    int capacity = 1;
    bool running = false;
    std::vector<int64_t> ring;  // up to capacity, oldest at `head` once full
    // Stays 0 until the ring is full, then marks the slot to be overwritten next.
    size_t head = 0;
};

namespace {

using Key = std::tuple<int, std::string>;
struct Registry {
    std::map<Key, int64_t, std::less<>> current;
    std::vector<std::weak_ptr<ProfilerRecorder::State>> recorders;
};
Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

ProfilerRecorder::ProfilerRecorder(ProfilerCategory category, std::string statName, int capacity)
    : state_(std::make_shared<State>()) {
    state_->category = category;
    state_->name = std::move(statName);
    // A negative capacity becomes 0, and Set gives such a recorder no samples.
    state_->capacity = std::max(0, capacity);
    Reg().recorders.push_back(state_);
}

ProfilerRecorder::~ProfilerRecorder() {
    Dispose();
}
// The registry points at the State and not at the recorder, so a move needs no new registration;
// the source is left without state.
ProfilerRecorder::ProfilerRecorder(ProfilerRecorder&& other) noexcept : state_(std::move(other.state_)) {}
ProfilerRecorder& ProfilerRecorder::operator=(ProfilerRecorder&& other) noexcept {
    if (this != &other) {
        // The state held so far must leave the registry before it is replaced.
        Dispose();
        state_ = std::move(other.state_);
    }
    return *this;
}

ProfilerRecorder ProfilerRecorder::StartNew(ProfilerCategory category, std::string statName, int capacity) {
    ProfilerRecorder r(category, std::move(statName), capacity);
    r.Start();
    return r;
}

void ProfilerRecorder::Start() {
    if (state_) state_->running = true;
}
void ProfilerRecorder::Stop() {
    if (state_) state_->running = false;
}
void ProfilerRecorder::Dispose() {
    if (!state_) return;
    state_->running = false;
    auto& list = Reg().recorders;
    State* raw = state_.get();
    // Expired entries are dropped in the same pass.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [raw](const std::weak_ptr<State>& w) {
                                  auto s = w.lock();
                                  return !s || s.get() == raw;
                              }),
               list.end());
    state_.reset();
}
bool ProfilerRecorder::IsRunning() const {
    return state_ && state_->running;
}
int ProfilerRecorder::Capacity() const {
    return state_ ? state_->capacity : 0;
}
int ProfilerRecorder::Count() const {
    return state_ ? static_cast<int>(state_->ring.size()) : 0;
}
int64_t ProfilerRecorder::GetSample(int index) const {
    if (!state_ || index < 0 || index >= Count()) return 0;
    const auto& ring = state_->ring;
    // With capacity 3 and samples 1, 2, 3, 4 the ring holds 4, 2, 3 and head is 1, so index 0
    // reads 2 and index 2 wraps round to 4.
    return ring[(state_->head + size_t(index)) % ring.size()];
}
int64_t ProfilerRecorder::LastValue() const {
    int n = Count();
    return n == 0 ? 0 : GetSample(n - 1);
}
const std::string& ProfilerRecorder::name() const {
    // Being static, it outlives the call, so a reference can be returned even without state.
    static const std::string empty;
    return state_ ? state_->name : empty;
}
ProfilerCategory ProfilerRecorder::category() const {
    return state_ ? state_->category : ProfilerCategory::Render;
}

void ProfilerCounters::Set(ProfilerCategory category, std::string_view statName, int64_t value) {
    Registry& r = Reg();
    r.current[Key{int(category), std::string(statName)}] = value;
    for (auto& w : r.recorders) {
        auto s = w.lock();
        // Zero capacity must be skipped, or the full-ring branch would index an empty vector and
        // take a remainder by zero.
        if (!s || !s->running || s->category != category || s->name != statName || s->capacity == 0) continue;
        if (s->ring.size() < size_t(s->capacity)) {
            s->ring.push_back(value);
        } else {
            s->ring[s->head] = value;
            s->head = (s->head + 1) % s->ring.size();
        }
    }
}

int64_t ProfilerCounters::Current(ProfilerCategory category, std::string_view statName) {
    auto& cur = Reg().current;
    auto it = cur.find(Key{int(category), std::string(statName)});
    return it == cur.end() ? 0 : it->second;
}

int ProfilerCounters::RunningRecorders() {
    int n = 0;
    for (auto& w : Reg().recorders) {
        auto s = w.lock();
        if (s && s->running) ++n;
    }
    return n;
}

void ProfilerCounters::Reset() {
    Reg().current.clear();
}

void ProfilerMarker::Begin() {
    ++depth_;
}
void ProfilerMarker::End() {
    // An End without a Begin is ignored, so depth_ never goes negative. Nested pairs count one
    // sample each.
    if (depth_ == 0) return;
    --depth_;
    ++samples_;
}

}  // namespace engine
