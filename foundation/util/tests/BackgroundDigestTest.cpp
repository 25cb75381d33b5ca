// BackgroundDigest: digests taken on the digest threads match the whole-buffer MD5 for any split
// of the bytes, with many streams interleaved; a cancelled stream never runs its finishing step.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/util/BackgroundDigest.h"
#include "foundation/util/MD5Helper.h"

namespace angler {
namespace {

std::string Bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

std::span<const uint8_t> Span(const std::string& s, size_t at, size_t n) {
    return {reinterpret_cast<const uint8_t*>(s.data()) + at, n};
}

// Feeds `body` in pieces of `piece` bytes and returns the digest its finishing step saw.
std::future<std::string> Feed(BackgroundDigest& d, const std::string& body, size_t piece) {
    for (size_t at = 0; at < body.size(); at += piece) d.Update(Span(body, at, std::min(piece, body.size() - at)));
    auto done = std::make_shared<std::promise<std::string>>();
    auto result = done->get_future();
    d.Finish([done](const std::string& md5) { done->set_value(md5); });
    return result;
}

TEST(BackgroundDigestTest, MatchesTheWholeBufferDigestForAnySplit) {
    struct Case {
        size_t size, piece;
    };
    const std::vector<Case> cases = {
        {0, 1},                                     // empty body
        {1, 1},
        {100 * 1024, 1000},                         // under one batch, many pieces
        {BackgroundDigest::kBatchBytes, 4096},      // exactly one batch
        {BackgroundDigest::kBatchBytes + 1, 7},     // one byte into the second
        {3 * BackgroundDigest::kBatchBytes, 1 << 20},  // pieces larger than a batch
        {20 << 20, 64 * 1024},                      // past the queue bound: the producer waits
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string body = Bytes(cases[i].size, static_cast<uint32_t>(i));
        BackgroundDigest d;
        EXPECT_EQ(Feed(d, body, cases[i].piece).get(), MD5Helper::ComputeStringMD5(body))
            << cases[i].size << " bytes in pieces of " << cases[i].piece;
    }
}

TEST(BackgroundDigestTest, InterleavedStreamsKeepTheirOwnOrder) {
    constexpr int kStreams = 24;
    std::vector<std::string> bodies;
    std::vector<std::unique_ptr<BackgroundDigest>> streams;
    for (int i = 0; i < kStreams; ++i) {
        bodies.push_back(Bytes(300 * 1024 + static_cast<size_t>(i) * 977, 100 + i));
        streams.push_back(std::make_unique<BackgroundDigest>());
    }
    // One producer, round after round across every stream, like a network thread with many transfers.
    constexpr size_t kPiece = 16 * 1024;
    for (size_t at = 0;; at += kPiece) {
        bool any = false;
        for (int i = 0; i < kStreams; ++i) {
            const std::string& b = bodies[static_cast<size_t>(i)];
            if (at >= b.size()) continue;
            any = true;
            streams[static_cast<size_t>(i)]->Update(Span(b, at, std::min(kPiece, b.size() - at)));
        }
        if (!any) break;
    }
    std::vector<std::future<std::string>> digests;
    for (int i = 0; i < kStreams; ++i) digests.push_back(Feed(*streams[static_cast<size_t>(i)], {}, 1));
    for (int i = 0; i < kStreams; ++i)
        EXPECT_EQ(digests[static_cast<size_t>(i)].get(), MD5Helper::ComputeStringMD5(bodies[static_cast<size_t>(i)]))
            << "stream " << i;
}

TEST(BackgroundDigestTest, ACancelledStreamNeverFinishes) {
    const std::string body = Bytes(BackgroundDigest::kBatchBytes * 2 + 5, 7);
    auto ran = std::make_shared<std::atomic<int>>(0);
    BackgroundDigest cancelled;
    cancelled.Update(Span(body, 0, body.size()));  // two batches already handed over
    cancelled.Cancel();
    cancelled.Update(Span(body, 0, 10));  // ignored
    cancelled.Finish([ran](const std::string&) { ++*ran; });
    // Every digest thread works its queue in order: once later streams on all of them are done,
    // anything the cancelled stream had queued has been passed over.
    std::vector<std::unique_ptr<BackgroundDigest>> later;
    std::vector<std::future<std::string>> done;
    for (int i = 0; i < 8; ++i) {
        later.push_back(std::make_unique<BackgroundDigest>());
        done.push_back(Feed(*later.back(), "x", 1));
    }
    for (auto& f : done) EXPECT_EQ(f.get(), MD5Helper::ComputeStringMD5("x"));
    EXPECT_EQ(ran->load(), 0);

    // A cancel after the finishing step has run changes nothing.
    BackgroundDigest finished;
    EXPECT_EQ(Feed(finished, body, 4096).get(), MD5Helper::ComputeStringMD5(body));
    finished.Cancel();
}

}  // namespace
}  // namespace angler
