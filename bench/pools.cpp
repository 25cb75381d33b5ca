// Pooled collections and the event pool once warm: heap allocations per operation (a counting
// global operator new in this program) over 1,000,000 operations, and the cost of one event from
// Fire to delivery (queued, one Update per event) and of FireNow. The allocation counters are the
// figures that matter: steady use should allocate nothing. The reference pool's own queue is
// measured alone beside them, since every event passes through it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "foundation/net/DownloadManager.h"
#include "foundation/pool/EventManager.h"
#include "foundation/pool/EventPool.h"
#include "foundation/pool/GameEngineLinkedList.h"
#include "foundation/pool/GameEngineMultiDictionary.h"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kOperations = 1000000;

void Report(benchmark::State& state, long long before, long long operations) {
    state.counters["allocs_per_op"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(operations);
}

// A queue of 64 values: add at the back, drop at the front.
void BM_LinkedListAddRemove(benchmark::State& state) {
    angler::GameEngineLinkedList<int> list;
    for (int i = 0; i < 64; ++i) list.AddLast(i);
    for (int i = 0; i < 64; ++i) { list.AddLast(i); list.RemoveFirst(); }
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) {
        list.AddLast(static_cast<int>(ops));
        list.RemoveFirst();
        ops += 2;
    }
    Report(state, before, ops);
}
BENCHMARK(BM_LinkedListAddRemove)->Iterations(kOperations / 2);

// 16 keys with 4 values each: add a value to a key, remove its oldest.
void BM_MultiDictionaryAddRemove(benchmark::State& state) {
    angler::GameEngineMultiDictionary<int, int> d;
    for (int k = 0; k < 16; ++k)
        for (int v = 1; v <= 4; ++v) d.Add(k, v);
    int next[16];
    for (int k = 0; k < 16; ++k) next[k] = 5;
    for (int w = 0; w < 64; ++w) {
        int k = w % 16;
        d.Add(k, next[k]);
        d.Remove(k, next[k] - 4);
        ++next[k];
    }
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) {
        int k = static_cast<int>(ops / 2 % 16);
        d.Add(k, next[k]);
        d.Remove(k, next[k] - 4);
        ++next[k];
        ops += 2;
    }
    Report(state, before, ops);
}
BENCHMARK(BM_MultiDictionaryAddRemove)->Iterations(kOperations / 2);

struct Ping : angler::GameEventArgs {
    int Id() const override { return 1; }
    void Clear() override { value = 0; }
    int value = 0;
};

struct Sink {
    long long sum = 0;
    void On(const std::any&, const std::shared_ptr<angler::GameEventArgs>& e) { sum += static_cast<Ping&>(*e).value; }
};

using Pool = angler::EventPool<angler::GameEventArgs>;

void Warm(Pool& pool) {
    for (int i = 0; i < 64; ++i) {
        auto e = angler::ReferencePool::Acquire<Ping>();
        pool.Fire({}, std::move(e));
        pool.Update(0, 0);
    }
}

// Fire then Update, one event each: the whole queued road of one event.
void BM_EventFireToDelivery(benchmark::State& state) {
    Pool pool(angler::EventPoolMode::AllowNoHandler | angler::EventPoolMode::AllowMultiHandler);
    Sink sink;
    pool.Subscribe(1, Pool::Handler::Bind<&Sink::On>(&sink));
    Warm(pool);
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) {
        auto e = angler::ReferencePool::Acquire<Ping>();
        e->value = 1;
        pool.Fire({}, std::move(e));
        pool.Update(0, 0);
        ++ops;
    }
    benchmark::DoNotOptimize(sink.sum);
    Report(state, before, ops);
}
BENCHMARK(BM_EventFireToDelivery)->Iterations(kOperations);

void BM_EventFireNow(benchmark::State& state) {
    Pool pool(angler::EventPoolMode::AllowNoHandler | angler::EventPoolMode::AllowMultiHandler);
    Sink sink;
    pool.Subscribe(1, Pool::Handler::Bind<&Sink::On>(&sink));
    Warm(pool);
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) {
        auto e = angler::ReferencePool::Acquire<Ping>();
        e->value = 1;
        pool.FireNow({}, std::move(e));
        ++ops;
    }
    benchmark::DoNotOptimize(sink.sum);
    Report(state, before, ops);
}
BENCHMARK(BM_EventFireNow)->Iterations(kOperations);

// The reference pool alone, for comparison with the two event roads (which take one or two types
// through it per event).
void BM_ReferencePoolAcquireRelease(benchmark::State& state) {
    for (int i = 0; i < 64; ++i) angler::ReferencePool::Release(angler::ReferencePool::Acquire<Ping>());
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) {
        angler::ReferencePool::Release(angler::ReferencePool::Acquire<Ping>());
        ++ops;
    }
    Report(state, before, ops);
}
BENCHMARK(BM_ReferencePoolAcquireRelease)->Iterations(kOperations);

// One download progress event the way the download component raises it: the manager's pooled
// record filled from the task, copied into a second pooled record, the first released, the copy
// fired on the game's event manager and delivered by its Update. Paths longer than a short string.
struct ProgressSink {
    long long sum = 0;
    void On(const std::any&, const std::shared_ptr<angler::GameEventArgs>& e) {
        sum += static_cast<angler::DownloadUpdateEventArgs&>(*e).currentLength;
    }
};

void BM_DownloadEventFireToDelivery(benchmark::State& state) {
    using angler::DownloadUpdateEventArgs;
    angler::GameEngine::EventManager manager;
    ProgressSink sink;
    manager.Subscribe(DownloadUpdateEventArgs::EventId(),
                      angler::GameEngine::IEventManager::Handler::Bind<&ProgressSink::On>(&sink));
    const std::string path = "/data/persistent/downloads/bundles/ui_main_atlas.bundle";
    const std::string uri = "http://127.0.0.1:8080/res/android/bundles/ui_main_atlas.bundle";
    auto one = [&](long long n) {
        auto e = DownloadUpdateEventArgs::Create(7, path, uri, n, {});
        auto copy = DownloadUpdateEventArgs::Create(*e);
        angler::ReferencePool::Release(std::move(e));
        manager.Fire({}, std::move(copy));
        manager.Update(0, 0);
    };
    for (int i = 0; i < 64; ++i) one(i);
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) one(++ops);
    benchmark::DoNotOptimize(sink.sum);
    Report(state, before, ops);
}
BENCHMARK(BM_DownloadEventFireToDelivery)->Iterations(kOperations);

// Subscribing and unsubscribing one of three handlers: the handler list's node reuse.
void BM_EventSubscribeUnsubscribe(benchmark::State& state) {
    Pool pool(angler::EventPoolMode::AllowNoHandler | angler::EventPoolMode::AllowMultiHandler);
    Sink s1, s2, s3;
    pool.Subscribe(1, Pool::Handler::Bind<&Sink::On>(&s1));
    pool.Subscribe(1, Pool::Handler::Bind<&Sink::On>(&s2));
    auto third = Pool::Handler::Bind<&Sink::On>(&s3);
    pool.Subscribe(1, third);
    pool.Unsubscribe(1, third);
    const long long before = g_allocations.load();
    long long ops = 0;
    for (auto _ : state) {
        pool.Subscribe(1, third);
        pool.Unsubscribe(1, third);
        ops += 2;
    }
    Report(state, before, ops);
}
BENCHMARK(BM_EventSubscribeUnsubscribe)->Iterations(kOperations / 2);

}  // namespace

BENCHMARK_MAIN();
