// Tests of the resource-list forms: golden V1/V2 bytes, V0 reading rules and round trips, hostile
// bytes, unsafe names, StringHash, atomic saves and the major-version refresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "patch/DownloadSystem.h"
#include "patch/PatchVersionInfo.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

// Each pair of digits becomes one byte, and any other character is skipped without closing a
// half-read pair, so the golden strings below can be spaced by field. "ac 02" gives 0xac, 0x02:
// 'a' is held in hi as 10, then 'c' makes 10 * 16 + 12 = 172. A lone last digit is dropped.
std::vector<uint8_t> Hex(std::string_view hex) {
    std::vector<uint8_t> out;
    int hi = -1;
    for (char c : hex) {
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

// Fills the numeric fields that the binary forms store. Md5 and Hash keep their defaults, so V0
// tests set those strings themselves. The dictionary key is passed separately to TryAdd and has to
// match name, because the encoded list carries just one name for each entry.
BundleInfoPtr Entry(std::string name, int32_t pkg, int32_t branch, int64_t size, int32_t md5, int32_t hash,
                    int32_t loadType = 0, int32_t packByApp = 0, bool done = true, int32_t type = 0) {
    auto b = std::make_shared<BundleInfo>();
    b->ResourceName = std::move(name);
    b->BranchPackage = pkg;
    b->BranchVersion = branch;
    b->SizeBytes = size;
    b->IntMd5 = md5;
    b->IntHash = hash;
    b->LoadType = loadType;
    b->PackByApp = packByApp;
    b->IsDone = done;
    b->ResourceType = type;
    return b;
}

// Builds a V0 container from the inside out: a four-byte little-endian text length, the text,
// compression of both together, then the envelope under VERSION_PASS. A text of 300 bytes starts
// with 2c 01 00 00. It lets a test feed the reader text that ToText_V0 would not write.
std::vector<uint8_t> SealV0(const std::string& text) {
    std::vector<uint8_t> inner(4);
    uint32_t n = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) inner[i] = static_cast<uint8_t>(n >> (8 * i));
    inner.insert(inner.end(), text.begin(), text.end());
    std::vector<uint8_t> packed;
    Utility::Compress(inner, packed);
    return Envelope::Seal(packed, PatchVersionInfo::VERSION_PASS);
}

TEST(StringHash, PinnedValues) {
    EXPECT_EQ(StringHash(""), 371857150);
    EXPECT_EQ(StringHash("abc"), 1099313834);
    // The explicit length 4 is needed because a plain literal would end at the zero byte before
    // reaching the hash. The equality shows that hashing stops at the first zero character, so the
    // "c" has no effect.
    EXPECT_EQ(StringHash(std::string("ab\0c", 4)), StringHash("ab"));
    // A character outside the BMP counts as two UTF-16 units.
    EXPECT_NE(StringHash("\xF0\x9F\x90\x9F"), StringHash("\xEF\xBF\xBD"));
}

TEST(BundleInfo, DownloadUrlAndLoadPaths) {
    // These settings are static and shared by the whole test process, so the old values are kept
    // here and put back below, before the path checks begin.
    const std::string base = DownloadSystem::ServerBaseUrl;
    const int32_t major = DownloadSystem::Major;
    DownloadSystem::ServerBaseUrl = "http://127.0.0.1:9/res/";
    DownloadSystem::Major = 3;
    DownloadSystem::IsAddNowTick = false;
    BundleInfo b;
    b.ResourceName = "game/a.bundle";
    b.BranchVersion = 7;
    EXPECT_EQ(b.ResourceDownloadUrl(), "http://127.0.0.1:9/res/3.7/game/a.bundle");
    DownloadSystem::IsAddNowTick = true;
    const std::string ticked = b.ResourceDownloadUrl();
    // Finding the prefix at position 0 with rfind limited to 0 is a starts-with test. The rest of
    // the URL changes with the clock, so it is checked as a number next.
    EXPECT_EQ(ticked.rfind("http://127.0.0.1:9/res/3.7/game/a.bundle?", 0), 0u);
    // The bound suits ticks of 100 ns counted from year 1: 6.3e17 ticks are 6.3e10 seconds, about
    // 1996.4 years. A Unix time in milliseconds, about 1.7e12, would fail here.
    EXPECT_GT(std::stoll(ticked.substr(ticked.find('?') + 1)), 630000000000000000LL);  // after 1997
    DownloadSystem::IsAddNowTick = false;
    DownloadSystem::ServerBaseUrl = base;
    DownloadSystem::Major = major;

    test::TempDir dir;
    engine::Application::SetStreamingAssetsPath(dir.Join("stream"));
    ResourceLoaderConfig::Reset();
    ResourceLoaderConfig::SetLocalSrcPath(dir.Join("local"));
    // Both roots must be set before the first path call on b, because the cache path is kept in
    // the entry once it has been computed.
    EXPECT_EQ(b.GetStreamingLoadPath(), dir.Join("stream") + "/src/game/a.bundle");
    EXPECT_EQ(b.GetCacheLoadPath(), dir.Join("local") + "/game/a.bundle");
    ResourceLoaderConfig::SetLocalSrcPath(dir.Join("other"));
    EXPECT_EQ(b.GetCacheLoadPath(), dir.Join("local") + "/game/a.bundle");  // computed once
    ResourceLoaderConfig::Reset();
}

TEST(PatchVersionInfoV1, GoldenBytes) {
    PatchVersionInfo list;
    list.Version = 3;
    list.BranchVersion = -1;         // negative: five bytes
    list.TotalSize = 0x100000000LL;  // above 2^32
    list.SoVersion = 300;
    list.BundleInfoDict.TryAdd("a/b", Entry("a/b", 1, 2, 5000000000LL, -2, 127, 1, 1, false));
    list.BundleInfoDict.TryAdd("", Entry("", 0, 0, 0, 0, 0));
    // Numbers are written seven bits at a time, low group first, with the top bit set on each byte
    // but the last. 300 is 44 + 2 * 128, so it becomes ac 02; -1 is taken as 32 unsigned bits and
    // needs five bytes. An entry holds package, branch, size, md5, name length and name, then the
    // hash between LoadType and PackByApp, and the done mark last. Entries follow insertion order,
    // so swapping the TryAdd calls changes the bytes.
    const auto expected =
        Hex("03"                                                 // Version
            "ffffffff0f"                                         // BranchVersion -1
            "8080808010"                                         // TotalSize 2^32
            "ac02"                                               // SoVersion 300
            "02"                                                 // count
            "01 02 80e497d012 feffffff0f 03 612f62 01 7f 01 00"  // entry 1
            "00 00 00 00 00 00 00 00 01");                       // entry 2: empty name
    EXPECT_EQ(list.ToBytes_V1(), expected);

    PatchVersionInfo back;
    // The parse succeeds although one of the two entries is refused: an unusable name costs that
    // entry, not the list.
    EXPECT_TRUE(back.ParseBytes(expected, 1));
    EXPECT_EQ(back.Version, 3);
    EXPECT_EQ(back.BranchVersion, -1);
    EXPECT_EQ(back.TotalSize, 0x100000000LL);
    EXPECT_EQ(back.SoVersion, 300);
    ASSERT_EQ(back.BundleInfoDict.size(), 1u);  // the empty name is refused
    auto e = back.BundleInfoDict.Find("a/b");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->SizeBytes, 5000000000LL);
    EXPECT_EQ(e->IntMd5, -2);
    EXPECT_EQ(e->IntHash, 127);
    EXPECT_EQ(e->LoadType, 1);
    EXPECT_FALSE(e->IsDone);
    // V1 carries just the integer forms of the md5 and the hash, and no resource type, so the
    // strings come back empty and the type comes back as 0.
    EXPECT_TRUE(e->Md5.empty());
    EXPECT_TRUE(e->Hash.empty());
    EXPECT_EQ(e->ResourceType, 0);
}

TEST(PatchVersionInfoV2, GoldenBytesWithFixedKey) {
    PatchVersionInfo list;
    list.VersionFileFormat = 2;
    list.Version = 1;
    list.BranchVersion = 2;
    list.TotalSize = 10;
    // Without a fixed key the list would pick its own and the expected bytes could not be written
    // down.
    list.SetKeyBytes(std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44});
    list.BundleInfoDict.TryAdd("ab", Entry("ab", 1, 1, 10, 5, 6, 0, 0, true, 1));
    list.SetIsDirty(true);
    // The header is the format number, the four raw key bytes, then the same numbers as V1. The
    // name is XORed with the key byte by byte: 'a' 0x61 ^ 0x11 = 0x70 and 'b' 0x62 ^ 0x22 = 0x40.
    // Its length stays readable, and the resource type is added after the done mark.
    const auto expected =
        Hex("02 11223344 01 02 0a 00 01"
            "01 01 0a 05 02 7040 00 06 00 01 01");  // "ab" ^ 11 22
    EXPECT_EQ(list.ToBytes_V2(), expected);
    PatchVersionInfo back;
    ASSERT_TRUE(back.ParseBytes(expected, 2));
    EXPECT_EQ(back.VersionFileFormat, 2);
    ASSERT_TRUE(back.KeyBytes());
    // The two-byte name uses the first two key bytes alone, so a wrong fourth byte would not show
    // in the name. It has to be checked directly.
    EXPECT_EQ((*back.KeyBytes())[3], 0x44);
    auto e = back.BundleInfoDict.Find("ab");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ResourceType, 1);
    EXPECT_EQ(back.ToBytes_V2(), expected);  // the key read is the key written
}

// The boundary is tested from both sides: 255 bytes survive a round trip and 256 make ToBytes_V2
// throw. SaveFile_V2 turns the same condition into a returned reason, so its callers must look at
// the result instead of catching.
TEST(PatchVersionInfoV2, NameLengthLimit) {
    PatchVersionInfo list;
    list.SetKeyBytes(std::array<uint8_t, 4>{1, 2, 3, 4});
    std::string n255(255, 'x');
    list.BundleInfoDict.TryAdd(n255, Entry(n255, 0, 0, 0, 0, 0));
    auto bytes = list.ToBytes_V2();
    PatchVersionInfo back;
    ASSERT_TRUE(back.ParseBytes_V2(bytes));
    EXPECT_TRUE(back.BundleInfoDict.Contains(n255));
    std::string n256(256, 'y');
    list.BundleInfoDict.TryAdd(n256, Entry(n256, 0, 0, 0, 0, 0));
    EXPECT_THROW(list.ToBytes_V2(), std::runtime_error);

    test::TempDir dir;
    const std::string path = dir.Join("ResourceList_V2.bytes");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the save starts.
    std::ofstream(path) << "old";
    list.SetIsDirty(true);
    EXPECT_TRUE(list.SaveFile_V2(path).has_value());  // the reason
    EXPECT_TRUE(list.IsDirty());
    std::ifstream in(path);
    std::string old;
    in >> old;
    EXPECT_EQ(old, "old");  // a failed save leaves the previous file
}

TEST(PatchVersionInfoV2, SmallestEntriesFitTheCountCheck) {
    // Two entries of ten bytes each (empty names are written, then refused on reading).
    const auto bytes =
        Hex("00 01020304 00 00 00 00 02  00 00 00 00 00 00 00 00 01 00  00 00 00 00 00 00 00 00 01 00");
    PatchVersionInfo list;
    EXPECT_TRUE(list.ParseBytes(bytes, 2));
    EXPECT_EQ(list.BundleInfoDict.size(), 0u);
    EXPECT_FALSE(list.ParseBytes(std::span(bytes).first(bytes.size() - 1), 2));
}

TEST(PatchVersionInfoV2, RandomKeyKeptAcrossSaves) {
    PatchVersionInfo list;
    list.BundleInfoDict.TryAdd("a", Entry("a", 0, 0, 0, 0, 0));
    // No key was set, so the first encoding has to choose one and keep it in the list. A new key
    // for each encoding would change the key bytes and the masked name, and the two results would
    // differ.
    auto first = list.ToBytes_V2();
    auto second = list.ToBytes_V2();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], 0);  // never read from V2: format number 0
}

TEST(PatchVersionInfoV0, RoundTripAndSoVersionHeader) {
    PatchVersionInfo list;
    list.Version = 7;
    list.BranchVersion = 3;
    list.TotalSize = 99;
    auto e = Entry("updater/res/video/bg.mp4", 2, 3, 4, 0, 0, 1, 1, false);
    e->Md5 = "d41d8cd98f00b204e9800998ecf8427e";
    e->Hash = "h1";
    list.BundleInfoDict.TryAdd(e->ResourceName, e);
    // The columns are package, branch, size, Md5, name, LoadType, a constant 0, Hash, PackByApp
    // and the done mark. Lines are joined by a newline with none after the last. A zero so-version
    // leaves the header at three columns, and the reader then reports 0.
    EXPECT_EQ(
        list.ToText_V0(),
        "7\t3\t99\n2\t3\t4\td41d8cd98f00b204e9800998ecf8427e\tupdater/res/video/bg.mp4\t1\t0\th1\t1\t0");
    PatchVersionInfo back;
    ASSERT_TRUE(back.ParseBytes(list.ToBytes_V0(), 0));
    EXPECT_EQ(back.SoVersion, 0);
    auto b = back.BundleInfoDict.Find("updater/res/video/bg.mp4");
    ASSERT_TRUE(b);
    // V0 stores the strings and not the integers, which are 0 in the source entry. The reader
    // derives both with StringHash, so lists read from V0 can be compared with V1 and V2 lists by
    // number.
    EXPECT_EQ(b->IntMd5, StringHash(e->Md5));
    EXPECT_EQ(b->IntHash, StringHash("h1"));
    EXPECT_FALSE(b->IsDone);
    EXPECT_EQ(b->PackByApp, 1);
    list.SoVersion = 5;
    // A so-version other than 0 adds a fourth header column. The nine characters compared include
    // the newline, so nothing else may follow the 5.
    EXPECT_EQ(list.ToText_V0().substr(0, 9), "7\t3\t99\t5\n");
}

// A V0 snapshot is the list at the moment it was taken: numbers the main thread changes afterwards
// (load type, done mark, branch numbers) and entries replaced or removed afterwards do not reach it.
TEST(PatchVersionInfoV0, SnapshotIsTheListWhenTaken) {
    PatchVersionInfo list;
    list.Version = 7;
    list.BranchVersion = 3;
    list.TotalSize = 99;
    list.SoVersion = 4;
    for (int i = 0; i < 40; ++i) {  // more than the copy fetches ahead
        auto e = Entry("res/f" + std::to_string(i) + ".ab", i % 3, i, 100 + i, 0, 0, i % 2, i % 2, i % 3 != 0);
        e->Md5 = "md5-" + std::to_string(i);
        e->Hash = "hash-" + std::to_string(i);
        list.BundleInfoDict.TryAdd(e->ResourceName, e);
    }
    const std::string before = list.ToText_V0();
    // The snapshot is a callable that encodes later. It runs further down, after each change has
    // been made, so it must already hold its own copy of the values.
    auto encode = list.SnapshotFor(0);
    // The dictionary hands out shared pointers, so these writes reach the very objects that were
    // in the list when the snapshot was taken. A snapshot that had copied just the pointers would
    // encode the new numbers. Names, Md5 and Hash are not changed in place here.
    list.BundleInfoDict.ForEach([](const std::string&, const BundleInfoPtr& e) {
        e->LoadType = 9;
        e->IsDone = !e->IsDone;
        e->BranchVersion = -1;
        e->BranchPackage = 8;
        e->PackByApp = 5;
    });
    // Set and Remove change the dictionary itself, not an entry, and so test that the snapshot
    // does not walk the live dictionary when it encodes.
    list.BundleInfoDict.Set("res/f1.ab", Entry("res/f1.ab", 1, 1, 1, 0, 0));
    list.BundleInfoDict.Remove("res/f2.ab");
    list.Version = 8;
    PatchVersionInfo back;
    ASSERT_TRUE(back.ParseBytes(encode(), 0));
    EXPECT_EQ(back.ToText_V0(), before);
}

// The entries count is compared just for rows with ok set; for the failing rows it is a filler.
struct V0Case {
    const char* name;
    std::string text;
    bool ok;
    size_t entries;
};

TEST(PatchVersionInfoV0, ReadingRules) {
    // A line with fewer than three columns is skipped, while one with three or seven columns fails
    // the list, since an entry needs eight. The last two columns may be absent. Names are trimmed
    // before the duplicate test, so " a" collides with "a" and fails the list. A name that is
    // absolute, holds a colon or backslash, or has a ".." segment costs its own entry alone;
    // "g/x.." is kept because its dots are part of a longer segment.
    const std::vector<V0Case> cases = {
        {"crlf and cr line ends", "1\t2\t3\r\n0\t0\t1\tm\ta\t0\t9\th\r0\t0\t1\tm\tb\t0\t0\th", true, 2},
        {"short line skipped", "1\t2\t3\n\n0\t0\n0\t0\t1\tm\ta\t0\t0\th", true, 1},
        {"three columns fail", "1\t2\t3\n0\t0\t1", false, 0},
        {"missing hash column fails", "1\t2\t3\n0\t0\t1\tm\ta\t0\t0", false, 0},
        {"header too short", "1\t2", false, 0},
        {"header not a number", "1\tx\t3", false, 0},
        {"entry field not a number", "1\t2\t3\n0\tq\t1\tm\ta\t0\t0\th", false, 0},
        {"duplicate trimmed name", "1\t2\t3\n0\t0\t1\tm\ta\t0\t0\th\n0\t0\t1\tm\t a\t0\t0\th", false, 0},
        {"unsafe names skipped",
         "1\t2\t3\n0\t0\t1\tm\t../x\t0\t0\th\n0\t0\t1\tm\t/etc/"
         "p\t0\t0\th\n0\t0\t1\tm\tc:x\t0\t0\th\n0\t0\t1\tm\ta\\b\t0\t0\th\n0\t0\t1\tm\tok\t0\t0\th",
         true, 1},
        {"dots inside a name kept, dot segments skipped",
         "1\t2\t3\n0\t0\t1\tm\ta..b.bundle\t0\t0\th\n0\t0\t1\tm\tg/x..\t0\t0\th\n"
         "0\t0\t1\tm\ta/../b\t0\t0\th\n0\t0\t1\tm\ta/..\t0\t0\th\n0\t0\t1\tm\t..\t0\t0\th",
         true, 2},
        {"empty text", "", false, 0},
    };
    for (const auto& c : cases) {
        PatchVersionInfo list;
        EXPECT_EQ(list.ParseBytes_V0(SealV0(c.text)), c.ok) << c.name;
        if (c.ok) EXPECT_EQ(list.BundleInfoDict.size(), c.entries) << c.name;
    }
}

// A V0 container whose size field declares more text than a list may hold (64 MiB) is refused before
// anything is unpacked, with a line that says so; the list keeps what it held. At the cap itself the
// size is allowed (this short stream then fails as a stream).
TEST(PatchVersionInfoV0, DeclaredTextOverTheCapIsRefused) {
    constexpr uint64_t kCap = uint64_t{64} << 20;
    const std::string text = "1\t2\t3\n0\t0\t1\tm\ta\t0\t0\th";
    std::vector<uint8_t> inner(4);
    for (int i = 0; i < 4; ++i) inner[i] = static_cast<uint8_t>(text.size() >> (8 * i));
    inner.insert(inner.end(), text.begin(), text.end());
    std::vector<uint8_t> packed;
    // The container is built by hand instead of by SealV0, because the size field has to be
    // changed between compressing and sealing.
    ASSERT_TRUE(Utility::Compress(inner, packed));
    const std::string capLine = "more than the " + std::to_string(kCap) + " a list may hold";
    struct Case {
        uint64_t declared;
        bool capLine;
    };
    // The cap is 64 * 2^20 = 67108864. One above it and the largest 64-bit value must both give
    // the cap line; the second also guards against a signed comparison, where it would read as -1.
    // The cap itself must pass the size check and fail later.
    for (const Case& c : {Case{kCap + 1, true}, Case{~uint64_t{0}, true}, Case{kCap, false}}) {
        std::vector<uint8_t> hostile = packed;
        // The size field is eight little-endian bytes after the five property bytes of the LZMA
        // header. For the cap plus one they become 01 00 00 04 00 00 00 00.
        for (int i = 0; i < 8; ++i) hostile[5 + i] = static_cast<uint8_t>(c.declared >> (8 * i));
        test::LogCapture log;
        PatchVersionInfo list;
        list.BundleInfoDict.TryAdd("keep", Entry("keep", 0, 0, 1, 2, 3));
        SCOPED_TRACE(c.declared);
        // Sealing comes after the change, so the envelope opens normally and the refusal comes
        // from the declared size.
        EXPECT_FALSE(list.ParseBytes_V0(Envelope::Seal(hostile, PatchVersionInfo::VERSION_PASS)));
        EXPECT_EQ(log.Contains(capLine), c.capLine);
        // The general error line appears once for each of the three sizes; the cap line is
        // additional to it, not a replacement.
        EXPECT_EQ(log.CountStartingWith("[PatchVersionInfo.ParseBytes] Decompress error!!!"), 1u);
        EXPECT_TRUE(list.BundleInfoDict.Find("keep"));
    }
    // The unchanged container reads: only the size field made the difference.
    PatchVersionInfo list;
    EXPECT_TRUE(list.ParseBytes_V0(Envelope::Seal(packed, PatchVersionInfo::VERSION_PASS)));
}

TEST(PatchVersionInfoV0, DoneColumnAndColumnSeven) {
    PatchVersionInfo list;
    // Entry "a" ends at the hash column and counts as done. Entry "b" has 2 in the done column and
    // does not, so the column is not a plain nonzero test. The 77 in column 7 is read without
    // complaint and not kept.
    ASSERT_TRUE(
        list.ParseBytes_V0(SealV0("1\t2\t3\t4\n0\t0\t1\tm\ta\t0\t77\th\n0\t0\t1\tm\tb\t0\t0\th\t0\t2")));
    EXPECT_EQ(list.SoVersion, 4);
    EXPECT_TRUE(list.BundleInfoDict.Find("a")->IsDone);
    EXPECT_FALSE(list.BundleInfoDict.Find("b")->IsDone);
    EXPECT_NE(list.ToText_V0().find("\ta\t0\t0\th\t0\t1"), std::string::npos);  // column 7 written as 0
}

TEST(PatchVersionInfo, DamagedBytesFailCleanly) {
    PatchVersionInfo good;
    good.Version = 1;
    for (int i = 0; i < 50; ++i)
        good.BundleInfoDict.TryAdd("f" + std::to_string(i), Entry("f" + std::to_string(i), 1, 2, i, i, i));
    // A fixed key keeps the V2 bytes the same in each run, so a failing cut position can be
    // reproduced.
    good.SetKeyBytes(std::array<uint8_t, 4>{9, 9, 9, 9});
    for (int form : {1, 2}) {
        auto bytes = form == 1 ? good.ToBytes_V1() : good.ToBytes_V2();
        // Steps of seven move the cut through different fields of the header and the entries. Each
        // shortened list must be refused as a whole, even when many complete entries come before
        // the cut.
        for (size_t cut = 1; cut < bytes.size(); cut += 7) {
            PatchVersionInfo list;
            EXPECT_FALSE(list.ParseBytes(std::span(bytes).first(cut), form)) << form << " cut " << cut;
        }
    }
    // A huge declared count and an over-long integer.
    PatchVersionInfo list;
    // ffffffff07 decodes to 2^28 - 1 + 7 * 2^28 = 2147483647, a valid positive int with no entry
    // bytes behind it. The count must be checked against the bytes left before it is used.
    EXPECT_FALSE(list.ParseBytes(Hex("01 01 01 01 ffffffff07"), 1));
    // A 32-bit number takes at most five bytes, and here the fifth still asks for another.
    EXPECT_FALSE(list.ParseBytes(Hex("ffffffffff01"), 1));
    EXPECT_FALSE(list.ParseBytes(Hex("01 01 01 01 01 00 00 00 00 ffffffff07"), 1));  // name length
    EXPECT_FALSE(list.ParseBytes(std::vector<uint8_t>{}, 1));
    EXPECT_FALSE(list.ParseBytes(std::vector<uint8_t>(40, 0xAB), 0));
}

TEST(PatchVersionInfo, SaveIsAtomicAndOnlyWhenDirty) {
    test::TempDir dir;
    const std::string path = dir.Join("sub/ResourceList_V1.bytes");
    PatchVersionInfo list;
    list.BundleInfoDict.TryAdd("a", Entry("a", 0, 0, 1, 2, 3));
    // An empty result means no error, which covers the case where there was nothing to save.
    // Callers cannot read it as proof that a file exists.
    EXPECT_EQ(list.SaveFile_V1(path), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path));  // not dirty: nothing written
    list.SetIsDirty(true);
    // The folder "sub" does not exist yet, so a successful save also has to create it.
    EXPECT_EQ(list.SaveFile_V1(path), std::nullopt);
    EXPECT_FALSE(list.IsDirty());
    EXPECT_EQ(std::filesystem::file_size(path), list.ToBytes_V1().size());
    for (const auto& f : std::filesystem::directory_iterator(dir.Join("sub")))
        EXPECT_EQ(f.path().filename(), "ResourceList_V1.bytes");  // no temporary file left

    // A reader that opened the list before a save reads the old list whole: the save puts a new
    // file under the name and leaves the old bytes alone.
    const std::vector<uint8_t> before = test::ReadBytes(path);
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(reader);
    list.BundleInfoDict.TryAdd("b", Entry("b", 0, 0, 4, 5, 6));
    list.SetIsDirty(true);
    ASSERT_EQ(list.SaveFile_V1(path), std::nullopt);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(reader), {}), before);
    EXPECT_EQ(test::ReadBytes(path), list.ToBytes_V1());

    // A write that fails part way (here the file-size limit of a child process) returns its reason
    // and leaves the saved list whole and no temporary file behind; the list stays marked changed.
    const std::vector<uint8_t> saved = test::ReadBytes(path);
    list.BundleInfoDict.TryAdd("c", Entry("c", 0, 0, 7, 8, 9));
    // The limit applies to a whole process, so it is set in a child to leave later tests free to
    // write. The child works on its own copy of the list, and its test failures would not reach
    // the parent, so it reports through exit codes. It uses _exit to skip the parent's exit
    // handlers and buffered output.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Four bytes are fewer than the list needs, so the write starts and then stops part way.
        // Lowering just the soft limit needs no privilege.
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        list.SetIsDirty(true);
        std::optional<std::string> error = list.SaveFile_V1(path);
        if (!error) ::_exit(10);
        if (error->find(std::strerror(EFBIG)) == std::string::npos) ::_exit(11);
        ::_exit(list.IsDirty() ? 0 : 12);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so this is checked before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no error, 11: the error does not say why, 12: not dirty";
    EXPECT_EQ(test::ReadBytes(path), saved);
    for (const auto& f : std::filesystem::directory_iterator(dir.Join("sub")))
        EXPECT_EQ(f.path().filename(), "ResourceList_V1.bytes");
}

// A save that cannot be made says why: the folder's path and errno's meaning, for every form; the
// list stays marked changed so a later save tries again.
TEST(PatchVersionInfo, AFailedSaveReturnsItsReason) {
    test::TempDir dir;
    // A regular file stands where the save needs a folder, which makes the system report ENOTDIR
    // even for a user whom permissions would not stop.
    const std::string blocked = dir.WriteFile("blocked", "a file where the folder must be");
    for (int form : {0, 1, 2}) {
        PatchVersionInfo list;
        list.BundleInfoDict.TryAdd("a", Entry("a", 0, 0, 1, 2, 3));
        list.SetIsDirty(true);
        std::optional<std::string> error = list.SaveFileAs(form, blocked + "/ResourceList.bytes");
        ASSERT_TRUE(error) << form;
        EXPECT_NE(error->find(blocked), std::string::npos) << *error;
        EXPECT_NE(error->find(std::strerror(ENOTDIR)), std::string::npos) << *error;
        EXPECT_TRUE(list.IsDirty());
    }
    EXPECT_EQ(dir.ReadFile("blocked"), "a file where the folder must be");
}

TEST(PatchVersionInfo, FoundMajorVersionLocalClear) {
    test::TempDir dir;
    engine::Application::SetPersistentDataPath(dir.path());
    // The stored mark decides whether the clear runs at all. A 9 left over from an earlier run
    // would turn the first call below into a no-op, so the preferences are reloaded and emptied
    // first.
    engine::PlayerPrefs::Reload();
    engine::PlayerPrefs::DeleteAll();
    PatchVersionInfo local, server;
    server.Version = 9;
    local.BundleInfoDict.TryAdd("platform_zkt/config.bytes",
                                Entry("platform_zkt/config.bytes", 0, 4, 1, 1, 42));
    local.BundleInfoDict.TryAdd("x", Entry("x", 0, 4, 1, 1, 1));
    server.BundleInfoDict.TryAdd("platform_zkt/config.bytes",
                                 Entry("platform_zkt/config.bytes", 0, 5, 1, 1, 42));
    // "x" is absent from the server list and gets branch -1. The config entry is on both sides
    // with hash 42 and keeps its own branch 4; it does not take the server's 5.
    local.FoundMajorVersionLocalClear(server);
    EXPECT_EQ(local.BundleInfoDict.Find("platform_zkt/config.bytes")->BranchVersion, 4);
    EXPECT_EQ(local.BundleInfoDict.Find("x")->BranchVersion, -1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TAG_MAJOR_VERSION_CLEAR"), 9);
    // The branch is put back by hand so that a second clear would be visible as -1.
    local.BundleInfoDict.Find("x")->BranchVersion = 4;
    local.FoundMajorVersionLocalClear(server);  // second call for the same version: no change
    EXPECT_EQ(local.BundleInfoDict.Find("x")->BranchVersion, 4);
    // The first call changed an entry, yet the list is not marked dirty. Code that needs the
    // cleared branches on disk cannot count on the dirty flag for it.
    EXPECT_FALSE(local.IsDirty());
    engine::PlayerPrefs::DeleteAll();
}

}  // namespace
}  // namespace angler
