// MD5 of a 100 MB file: the system's file digest (MD5Helper::ComputeFileMD5) and plain OpenSSL EVP
// in 1 MiB blocks, against the md5sum program on the same file in the same run, in MB/s. The file is made in the temporary
// folder at start and removed at exit.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/util/MD5Helper.h"


namespace {

constexpr size_t kFileSize = 100u << 20;

struct BigFile {
    std::filesystem::path path;
    BigFile() {
        path = std::filesystem::temp_directory_path() / ("angler_md5_bench_" + std::to_string(getpid()) + ".bin");
        std::ofstream out(path, std::ios::binary);
        std::mt19937_64 rng(5);
        std::vector<uint64_t> block(1 << 17);
        for (size_t written = 0; written < kFileSize; written += block.size() * 8) {
            for (auto& w : block) w = rng();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    ~BigFile() { std::filesystem::remove(path); }
};

const BigFile& File() {
    static BigFile f;
    return f;
}

std::string EvpFileMd5(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::vector<unsigned char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) EVP_DigestUpdate(ctx, buf.data(), n);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    std::fclose(f);
    return std::string(reinterpret_cast<char*>(md), len);
}

void BM_SystemFileMd5(benchmark::State& state) {
    const std::string path = File().path.string();
    for (auto _ : state) {
        auto digest = angler::MD5Helper::ComputeFileMD5(path, true);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_Md5sumProgram(benchmark::State& state) {
    const std::string cmd = "md5sum '" + File().path.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_PlainEvpFileMd5(benchmark::State& state) {
    const std::string path = File().path.string();
    for (auto _ : state) {
        auto digest = EvpFileMd5(path);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

BENCHMARK(BM_SystemFileMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PlainEvpFileMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Md5sumProgram)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
