// The LZMA container: layout, round trips, hostile input, and interchange with the xz tools.
#include "foundation/binary/LzmaContainer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <utility>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes Sample(size_t n, uint32_t seed = 7) {
    // Compressible but not trivial: words from a small alphabet.
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>("abcdefgh \n"[rng() % 10]);
    return b;
}

using test::LogCapture;

Bytes Incompressible(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// The streaming encoder fed in pieces of `piece` bytes.
Bytes EncodeStreamed(const Bytes& input, size_t piece) {
    Bytes out;
    const LzmaSink sink = [&out](std::span<const uint8_t> p) { out.insert(out.end(), p.begin(), p.end()); };
    LzmaContainerEncoder encoder(input.size());
    for (size_t at = 0; at < input.size(); at += piece)
        encoder.Write(std::span<const uint8_t>(input).subspan(at, std::min(piece, input.size() - at)), sink);
    encoder.Finish(sink);
    return out;
}

// The streaming decoder fed in pieces of `piece` bytes.
Bytes DecodeStreamed(const Bytes& container, size_t piece) {
    Bytes out;
    const LzmaSink sink = [&out](std::span<const uint8_t> p) { out.insert(out.end(), p.begin(), p.end()); };
    LzmaContainerDecoder decoder;
    for (size_t at = 0; at < container.size(); at += piece)
        decoder.Write(std::span<const uint8_t>(container).subspan(at, std::min(piece, container.size() - at)), sink);
    decoder.Finish(sink);
    return out;
}

TEST(LzmaContainer, LayoutOfAThousandBytes) {
    Bytes input = Sample(1000);
    MemoryStream in(input), out;
    ASSERT_TRUE(Utility::Compress(&in, &out));
    const Bytes& c = out.Buffer();
    ASSERT_GT(c.size(), 13u);
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 13), (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0}));

    MemoryStream packed(c), unpacked;
    ASSERT_TRUE(Utility::Decompress(&packed, &unpacked));
    EXPECT_EQ(unpacked.Buffer(), input);
}

TEST(LzmaContainer, EmptyOrMissingInputIsFalseAndTouchesNothing) {
    MemoryStream empty, out;
    out.WriteByte(0x42);
    EXPECT_FALSE(Utility::Compress(&empty, &out));
    EXPECT_FALSE(Utility::Decompress(&empty, &out));
    EXPECT_FALSE(Utility::Compress(nullptr, &out));
    EXPECT_FALSE(GameEngine::Utility::Decompress(nullptr, &out));
    EXPECT_EQ(out.Buffer(), Bytes{0x42});
}

TEST(LzmaContainer, RoundTripSizes) {
    for (size_t n : {size_t{1}, size_t{5}, size_t{65536}, size_t{65537}, size_t{300000}}) {
        Bytes input = Sample(n, static_cast<uint32_t>(n));
        Bytes packed, back;
        ASSERT_TRUE(Utility::Compress(input, packed));
        ASSERT_TRUE(Utility::Decompress(packed, back));
        EXPECT_EQ(back, input) << n;
        EXPECT_EQ(back.capacity(), n) << "the output is reserved once from the declared size";
        MemoryStream in(packed), out;
        ASSERT_TRUE(Utility::Decompress(&in, &out));
        EXPECT_EQ(out.Buffer(), input) << n;
        EXPECT_EQ(out.Capacity(), n);
    }
}

TEST(LzmaContainer, StreamedFormsMatchTheWholeBufferForms) {
    // Header bytes are the same whatever the input: properties 5D 00 00 40 00, then the size.
    for (size_t n : {size_t{0}, size_t{1}, size_t{70000}, size_t{300000}}) {
        SCOPED_TRACE(n);
        Bytes input = Sample(n, static_cast<uint32_t>(n) + 1);
        Bytes streamed = EncodeStreamed(input, 4096);
        ASSERT_GE(streamed.size(), 13u);
        EXPECT_EQ(Bytes(streamed.begin(), streamed.begin() + 5), (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00}));
        for (int i = 0; i < 8; ++i) EXPECT_EQ(streamed[5 + static_cast<size_t>(i)], static_cast<uint8_t>(n >> (8 * i)));
        Bytes whole;
        if (n > 0) {
            ASSERT_TRUE(Utility::Compress(input, whole));
            EXPECT_EQ(streamed, whole);  // one encoder behind both
        }
        for (size_t piece : {size_t{1}, size_t{13}, size_t{4099}, size_t{1} << 20})
            EXPECT_EQ(DecodeStreamed(streamed, piece), input) << piece;
    }
}

TEST(LzmaContainer, StreamedEncoderRefusesInputOfAnotherSize) {
    const LzmaSink drop = [](std::span<const uint8_t>) {};
    Bytes input = Sample(100);
    LzmaContainerEncoder shorter(101);
    shorter.Write(input, drop);
    try {
        shorter.Finish(drop);
        ADD_FAILURE() << "a short input was accepted";
    } catch (const LzmaError& e) {
        EXPECT_NE(std::string(e.what()).find("input ended at 100 of the declared 101 bytes"), std::string::npos)
            << e.what();
    }
    LzmaContainerEncoder longer(99);
    EXPECT_THROW(longer.Write(input, drop), LzmaError);
}

TEST(LzmaContainer, WritesAtTheOutputPosition) {
    Bytes input = Sample(100);
    MemoryStream in(input), out;
    out.Write(Bytes{1, 2, 3});
    ASSERT_TRUE(GameEngine::Utility::Compress(&in, &out));
    EXPECT_EQ(out.Buffer()[3], 0x5D);
}

// Hostile containers: each must fail with a clear error, no crash, bounded memory.
struct BadCase {
    const char* name;
    Bytes (*make)(const Bytes& good);
};

Bytes SetSize(Bytes b, uint64_t size) {
    for (int i = 0; i < 8; ++i) b[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    return b;
}

const BadCase kBadCases[] = {
    {"header only", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + 13); }},
    {"short header", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + 7); }},
    {"truncated data", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + static_cast<long>(g.size() / 2)); }},
    {"corrupt data",
     [](const Bytes& g) {
         Bytes b = g;
         for (size_t i = 20; i < b.size(); i += 7) b[i] ^= 0x5A;
         return b;
     }},
    {"declared 2^40", [](const Bytes& g) { return SetSize(g, uint64_t{1} << 40); }},
    {"declared unknown", [](const Bytes& g) { return SetSize(g, ~uint64_t{0}); }},
    {"declared larger than data", [](const Bytes& g) { return SetSize(g, 50000); }},
    {"properties byte 225",
     [](const Bytes& g) {
         Bytes b = g;
         b[0] = 225;
         return b;
     }},
    {"lc+lp above 4",
     [](const Bytes& g) {
         Bytes b = g;
         b[0] = 3 * 9 + 8;  // lc 8, lp 3
         return b;
     }},
};

TEST(LzmaContainer, HostileInputFailsCleanly) {
    Bytes good;
    ASSERT_TRUE(Utility::Compress(Sample(20000), good));
    for (const auto& c : kBadCases) {
        SCOPED_TRACE(c.name);
        Bytes bad = c.make(good);
        Bytes out;
        EXPECT_THROW(Utility::Decompress(bad, out), LzmaError);

        for (size_t piece : {size_t{1}, size_t{4096}}) EXPECT_THROW(DecodeStreamed(bad, piece), LzmaError) << piece;

        LogCapture log;
        MemoryStream in(bad), sink;
        EXPECT_FALSE(GameEngine::Utility::Decompress(&in, &sink));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("Decompress error ", 0), 0u) << log.lines()[0];
    }
}

TEST(LzmaContainer, AHugeDeclaredSizeReservesNothingUpFront) {
    // 512 MiB declared (under the cap), a few KiB of data: the reader must fail on the missing data
    // without having reserved the declared size.
    Bytes good;
    ASSERT_TRUE(Utility::Compress(Sample(4000), good));
    Bytes bad = SetSize(good, uint64_t{512} << 20);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    Bytes out;
    EXPECT_THROW(Utility::Decompress(bad, out), LzmaError);
    MemoryStream in(bad), sink;
    EXPECT_THROW(Utility::Decompress(&in, &sink), LzmaError);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB
    EXPECT_LT(sink.Capacity(), size_t{1} << 20);
}

TEST(LzmaContainer, DeclaredSizeCapIsASetting) {
    Bytes good;
    ASSERT_TRUE(Utility::Compress(Sample(5000), good));
    const uint64_t saved = Utility::MaxDecompressedSize();
    Utility::SetMaxDecompressedSize(4000);
    Bytes out;
    EXPECT_THROW(Utility::Decompress(good, out), LzmaError);
    Utility::SetMaxDecompressedSize(saved);
    EXPECT_TRUE(Utility::Decompress(good, out));
}

TEST(LzmaContainer, MissingOutputIsAnErrorForOnePairAndFalseForTheOther) {
    MemoryStream in(Sample(10));
    EXPECT_THROW(Utility::Compress(&in, nullptr), std::invalid_argument);
    LogCapture log;
    EXPECT_FALSE(GameEngine::Utility::Compress(&in, nullptr));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Compress error ", 0), 0u);
}

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

TEST(LzmaContainer, XzReadsOurContainer) {
    test::TempDir dir("angler_lzma");
    Bytes input = Sample(200000, 3);
    Bytes packed;
    ASSERT_TRUE(Utility::Compress(input, packed));
    test::WriteFile(dir.Join("ours.lzma"), packed);
    const std::string cmd = "xz --format=lzma -d -c '" + dir.Join("ours.lzma") + "' > '" +
                            dir.Join("plain") + "'";
    ASSERT_EQ(Shell(cmd), 0);
    EXPECT_EQ(test::ReadBytes(dir.Join("plain")), input);

    // The streamed encoder's output too: empty, incompressible, and a text larger than a list.
    const std::pair<const char*, Bytes> more[] = {
        {"empty", Bytes{}}, {"incompressible", Incompressible(300000, 9)}, {"text", Sample(1500000, 11)}};
    for (const auto& [name, plain] : more) {
        SCOPED_TRACE(name);
        test::WriteFile(dir.Join("streamed.lzma"), EncodeStreamed(plain, 65536));
        ASSERT_EQ(Shell("xz --format=lzma -d -c '" + dir.Join("streamed.lzma") + "' > '" +
                        dir.Join("plain") + "'"),
                  0);
        EXPECT_EQ(test::ReadBytes(dir.Join("plain")), plain);
    }
}

TEST(LzmaContainer, WeReadTheLzmaToolsFileOnceItsSizeIsSet) {
    test::TempDir dir("angler_lzma");
    Bytes input = Sample(150000, 4);
    test::WriteFile(dir.Join("plain"), input);
    ASSERT_EQ(Shell("lzma -z -k -c '" + dir.Join("plain") + "' > '" +
                  dir.Join("theirs.lzma") + "'"),
              0);
    Bytes theirs = test::ReadBytes(dir.Join("theirs.lzma"));
    ASSERT_GT(theirs.size(), 13u);
    // The tool writes an unknown size and an end marker; our readers want the size.
    Bytes patched = SetSize(theirs, input.size());
    Bytes out;
    ASSERT_TRUE(Utility::Decompress(patched, out));
    EXPECT_EQ(out, input);
    Bytes unknown;
    EXPECT_THROW(Utility::Decompress(theirs, unknown), LzmaError);
}

}  // namespace
}  // namespace angler
