// Physics queries: 10,000 box overlaps and 10,000 ray casts over 5,000 colliders (boxes, spheres
// and capsules spread over a fishing scene), and the script helper's overlap that writes the Lua
// result table. Every operator new in the program is counted, so each benchmark reports the heap
// allocations per query next to its time (the overlap forms must show 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "presentation/ui/PhysicUtil.h"
#include "shell/script/LuaEnvUtil.h"

namespace {
std::atomic<size_t> g_allocations{0};
}  // namespace

void* operator new(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kColliders = 5000;
constexpr int kQueries = 10000;

// 5,000 colliders over a 400 x 240 x 20 scene, a third each of boxes, spheres and capsules, turned
// at random, named by number as the game names its fish; queries in the same space.
struct Scene {
    std::vector<engine::Vector3> centers;
    std::vector<engine::Quaternion> turns;
    std::vector<engine::Vector3> dirs;
};

Scene Build() {
    engine::Debug::SetConsoleEnabled(false);
    engine::Player::Reset();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-200, 200), y(-120, 120), z(0, 20), angle(0, 360), size(1, 6), unit(-1, 1);
    for (int i = 0; i < kColliders; ++i) {
        auto go = engine::GameObject::Create(std::to_string(i + 1));
        go->transform()->SetPosition({x(rng), y(rng), z(rng)});
        go->transform()->SetRotation(engine::Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
        switch (i % 3) {
            case 0: go->AddComponent<engine::BoxCollider>()->size = {size(rng), size(rng), size(rng)}; break;
            case 1: go->AddComponent<engine::SphereCollider>()->radius = size(rng) * 0.5f; break;
            default: {
                auto c = go->AddComponent<engine::CapsuleCollider>();
                c->radius = size(rng) * 0.3f;
                c->height = size(rng) * 1.5f;
                break;
            }
        }
    }
    Scene s;
    for (int i = 0; i < kQueries; ++i) {
        s.centers.push_back({x(rng), y(rng), 10});
        s.turns.push_back(engine::Quaternion::Euler(0, 0, angle(rng)));
        s.dirs.push_back(engine::Vector3{unit(rng), unit(rng), 1}.normalized());
    }
    return s;
}

void Report(benchmark::State& state, size_t allocations, size_t hits) {
    const double queries = double(state.iterations()) * kQueries;
    state.SetItemsProcessed(int64_t(queries));
    state.counters["allocs_per_query"] = double(allocations) / queries;
    state.counters["hits_per_query"] = double(hits) / queries;
}

void BM_OverlapBox(benchmark::State& state) {
    Scene s = Build();
    std::vector<engine::Ref<engine::Collider>> buffer(64);
    size_t allocations = 0, hits = 0;
    for (auto _ : state) {
        const size_t before = g_allocations.load();
        for (int i = 0; i < kQueries; ++i) {
            hits += size_t(engine::Physics::OverlapBoxNonAlloc(s.centers[size_t(i)], {8, 6, 10}, buffer,
                                                               s.turns[size_t(i)]));
        }
        allocations += g_allocations.load() - before;
    }
    Report(state, allocations, hits);
    engine::Player::Reset();
}
BENCHMARK(BM_OverlapBox)->Unit(benchmark::kMillisecond);

void BM_Raycast(benchmark::State& state) {
    Scene s = Build();
    size_t allocations = 0, hits = 0;
    engine::RaycastHit hit;
    for (auto _ : state) {
        const size_t before = g_allocations.load();
        for (int i = 0; i < kQueries; ++i) {
            engine::Vector3 from = s.centers[size_t(i)];
            from.z = -10;
            hits += engine::Physics::Raycast(engine::Ray{from, s.dirs[size_t(i)]}, &hit) ? 1 : 0;
        }
        allocations += g_allocations.load() - before;
    }
    Report(state, allocations, hits);
    engine::Player::Reset();
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMillisecond);

// The script helper: buffer of 64, 10 result slots written into the Lua table, z sort and names.
void BM_PhysicUtilOverlap(benchmark::State& state) {
    Scene s = Build();
    engine::Application::SetPlaying(true);
    angler::LuaEnvUtil::Reset("", nullptr);
    angler::PhysicUtil::Init(64, 10, -1);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = g_allocations.load();
        for (int i = 0; i < kQueries; ++i) {
            angler::PhysicUtil::OverlapBoxNonAlloc(s.centers[size_t(i)], {8, 6, 10}, s.turns[size_t(i)]);
        }
        allocations += g_allocations.load() - before;
    }
    Report(state, allocations, 0);
    angler::PhysicUtil::Destroy();
    angler::LuaEnvUtil::Clear();
    engine::Player::Reset();
}
BENCHMARK(BM_PhysicUtilOverlap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
