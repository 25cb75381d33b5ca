// Round trip C++ -> Lua -> host: C++ calls a Lua function that calls a host static function under
// CS and returns its result; also the host-call cost alone (a Lua loop of static calls) and an
// instance method call on a userdata held through an engine::Ref-like shared handle.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Debug.h"
#include "engine/lua/Lua.h"

using namespace engine::lua;

namespace {

struct BenchHost {
    static int64_t Add(int64_t a, int64_t b) { return a + b; }
};
struct BenchCounter {
    int64_t n = 0;
    int64_t Bump(int64_t d) { return n += d; }
};

void RegisterBench(Registry& r) {
    r.Class<BenchHost>("BenchHost").Function("Add", &BenchHost::Add);
    r.Class<BenchCounter>("BenchCounter")
        .Function("New", [] { return std::make_shared<BenchCounter>(); })
        .Method("Bump", &BenchCounter::Bump);
}

void BM_RoundTrip(benchmark::State& state) {
    Registry::Global().Add(&RegisterBench);
    LuaState lua;
    lua.DoString("local add = CS.BenchHost.Add function f(x) return add(x, 1) end", "bench");
    LuaFunction f = lua.Globals().Get<LuaFunction>("f");
    int64_t x = 0;
    for (auto _ : state) {
        x = f.Call<int64_t>(x);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip);

void BM_CallLuaOnly(benchmark::State& state) {
    LuaState lua;
    lua.DoString("function f(x) return x + 1 end", "bench");
    LuaFunction f = lua.Globals().Get<LuaFunction>("f");
    int64_t x = 0;
    for (auto _ : state) {
        x = f.Call<int64_t>(x);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_CallLuaOnly);

void BM_HostStaticFromLua(benchmark::State& state) {
    Registry::Global().Add(&RegisterBench);
    LuaState lua;
    lua.DoString("local add = CS.BenchHost.Add function loop(n) local s = 0 for i = 1, n do s = add(s, i) end return s end",
                 "bench");
    LuaFunction loop = lua.Globals().Get<LuaFunction>("loop");
    const int64_t n = 1000;
    for (auto _ : state) benchmark::DoNotOptimize(loop.Call<int64_t>(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HostStaticFromLua);

void BM_InstanceMethodFromLua(benchmark::State& state) {
    Registry::Global().Add(&RegisterBench);
    LuaState lua;
    lua.DoString("local c = CS.BenchCounter.New() function loop(n) for i = 1, n do c:Bump(1) end return 0 end",
                 "bench");
    LuaFunction loop = lua.Globals().Get<LuaFunction>("loop");
    const int64_t n = 1000;
    for (auto _ : state) benchmark::DoNotOptimize(loop.Call<int64_t>(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InstanceMethodFromLua);

}  // namespace

BENCHMARK_MAIN();
