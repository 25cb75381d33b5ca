// respack's lzma and envelope subcommands end to end: files it writes open with the library's
// readers and the other way round; bad input exits non-zero with a message and writes nothing; every
// bad command line is one line on stderr (raw bytes of the input escaped), nothing on stdout; the
// program (built without AddressSanitizer) starts without the network library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "testing/Files.h"
#include "testing/ProcessRun.h"
#include "testing/TempDir.h"
#include "tools/tests/ToolRun.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using Result = test::ProcessRun;  // code, and standard output and error merged

// Each test writes its inputs into a temporary folder, runs the program there, and compares the
// results with the library's own code or with expected messages. Run gives one merged output,
// which is enough to search for a message; tests that must tell stdout from stderr call
// test::RunTool directly.
class RespackCli : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = ANGLER_RESPACK;
        ASSERT_TRUE(fs::is_regular_file(tool_)) << "respack is not built at " << tool_;
    }
    Result Run(const std::string& args) { return test::Exec(test::ShellWord(tool_.string()) + " " + args); }
    // Quotes the full path for the shell with plain single quotes, so names passed in must not
    // contain a single quote themselves.
    std::string P(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
    void Write(const std::string& name, const Bytes& b) { test::WriteFile(dir_ / name, b); }
    // A missing file reads as empty, so comparing it with non-empty expected bytes fails as a
    // normal check.
    Bytes Read(const std::string& name) { return Exists(name) ? test::ReadBytes(dir_ / name) : Bytes{}; }
    bool Exists(const std::string& name) const { return fs::exists(dir_ / name); }

    fs::path tool_;
    test::TempDir folder_{"angler_respack"};
    // Takes its path from folder_, so it must stay declared after it.
    fs::path dir_{folder_.path()};
};

// Checks both directions, tool to library and library to tool, so that an error made the same way
// in the tool's own pack and unpack could not hide.
TEST_F(RespackCli, LzmaShareTheLibrarysFormat) {
    Bytes plain(5000);
    // The text is 13 characters long, so the index runs from 0 to 12 and never reaches the closing
    // zero.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>("fishing line "[i % 13]);
    Write("plain", plain);
    ASSERT_EQ(Run("lzma pack " + P("plain") + " " + P("packed")).code, 0);
    Bytes packed = Read("packed");
    Bytes back;
    ASSERT_TRUE(Utility::Decompress(packed, back));
    EXPECT_EQ(back, plain);

    Bytes ours;
    ASSERT_TRUE(Utility::Compress(plain, ours));
    Write("ours", ours);
    ASSERT_EQ(Run("lzma unpack " + P("ours") + " " + P("out")).code, 0);
    EXPECT_EQ(Read("out"), plain);

    // The first 40 bytes keep the whole 13-byte header and 27 bytes of data. The declared size of
    // 5000 can still be read, but the data runs out before it is met.
    Write("damaged", Bytes(ours.begin(), ours.begin() + 40));
    Result r = Run("lzma unpack " + P("damaged") + " " + P("bad"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("ends before the declared size"), std::string::npos) << r.output;
    EXPECT_FALSE(Exists("bad"));
}

TEST_F(RespackCli, LzmaStreamsLargeFilesBothWays) {
    // Several read pieces each way; xz reads what pack wrote.
    Bytes plain(3 << 20);
    // A fixed seed makes the bytes the same on each run, so a failure can be repeated.
    uint32_t x = 1;
    for (size_t i = 0; i < plain.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // Blocks of 64 bytes take turns: bytes 0 to 63 are noise, 64 to 191 are repeated text,
        // then noise again. The noise, a third of the 3 MiB, hardly shrinks, so the packed file
        // stays large as well and unpacking also has to read it in several pieces.
        plain[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>("row\tcell\n"[i % 9]);
    }
    Write("plain", plain);
    ASSERT_EQ(Run("lzma pack " + P("plain") + " " + P("packed")).code, 0);
    Bytes packed = Read("packed");
    ASSERT_GT(packed.size(), 13u);
    // The standard .lzma header: one properties byte, the dictionary size in 4 bytes and the
    // unpacked size in 8, both low byte first. Here 00 00 40 00 is 4 MiB, and 00 00 30 followed by
    // zeros is 0x300000 = 3145728, the size of plain.
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 13),
              (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00}));
    ASSERT_EQ(Run("lzma unpack " + P("packed") + " " + P("back")).code, 0);
    EXPECT_EQ(Read("back"), plain);
    // An independent reader confirms the format, which the tool's own unpack could not do alone.
    // The xz program must be installed where the test runs.
    ASSERT_EQ(std::system(("xz --format=lzma -d -c " + P("packed") + " > " + P("byxz")).c_str()), 0);
    EXPECT_EQ(Read("byxz"), plain);
}

TEST_F(RespackCli, LzmaUnpackOfABadFileLeavesNoTarget) {
    Bytes plain(200000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    Bytes good;
    ASSERT_TRUE(Utility::Compress(plain, good));
    Bytes longer = good;
    // Byte 5 is the lowest byte of the declared size, after one properties byte and four
    // dictionary bytes. 200000 is 0x30D40, so 0x40 becomes 0x41 without a carry and the header
    // says 200001.
    longer[5] = static_cast<uint8_t>(longer[5] + 1);  // one byte more declared than the data holds
    struct Case {
        const char* name;
        Bytes file;
        std::string says;
    } cases[] = {
        {"truncated", Bytes(good.begin(), good.end() - static_cast<long>(good.size() / 3)), "ends before the declared size"},
        {"declares more than it holds", longer, "ends before the declared size: 200000 of 200001 bytes"},
        {"header cut", Bytes(good.begin(), good.begin() + 9), "the header alone takes 13"},
    };
    // Stands for a target from an earlier run. A failed unpack must leave its content as it was,
    // not empty or half written.
    Write("kept", {'o', 'l', 'd'});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad", c.file);
        // Both situations are tried for each damaged file: a target that does not exist yet and
        // one that does.
        for (const char* target : {"fresh", "kept"}) {
            test::ToolRun r = test::RunTool(test::ShellWord(tool_.string()) + " lzma unpack " + P("bad") + " " + P(target));
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(test::LineCount(r.err), 1u) << r.err;
            // Finding the text at position 0 means that the line starts with the name of the
            // command that failed.
            EXPECT_EQ(r.err.rfind("respack lzma: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
        EXPECT_FALSE(Exists("fresh"));
        EXPECT_EQ(Read("kept"), (Bytes{'o', 'l', 'd'}));
        std::set<fs::path> left;
        // Lists the whole folder, so a temporary file left behind by a failed unpack is found
        // under whatever name it has.
        for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename());
        EXPECT_EQ(left, (std::set<fs::path>{"bad", "kept"}));
    }
}

TEST_F(RespackCli, EnvelopeSealOpenAndWrongName) {
    Bytes plain = {'r', 'e', 't', 'u', 'r', 'n', ' ', '1'};
    Write("plain", plain);
    ASSERT_EQ(Run("envelope seal --name lua " + P("plain") + " " + P("sealed")).code, 0);
    // Opened by the library with its default arguments, so the tool writes the header unless
    // --no-header is given.
    EXPECT_EQ(Envelope::Open(Read("sealed"), "lua"), plain);
    ASSERT_EQ(Run("envelope seal --no-header --name launch " + P("plain") + " " + P("bare")).code, 0);
    // A byte-for-byte comparison, which holds only because sealing the same bytes under the same
    // name gives the same result each time.
    EXPECT_EQ(Read("bare"), Envelope::Seal(plain, "launch", false));

    Write("lib", Envelope::Seal(plain, "catalog"));
    ASSERT_EQ(Run("envelope open --name catalog " + P("lib") + " " + P("opened")).code, 0);
    EXPECT_EQ(Read("opened"), plain);

    // The name given when sealing is needed again to open. Another name is reported as such, with
    // exit 1 and no output file.
    Result wrong = Run("envelope open --name other " + P("lib") + " " + P("nope"));
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.output.find("wrong name"), std::string::npos);
    EXPECT_FALSE(Exists("nope"));
}

// Inputs that are lists or recipes above the list cap (sparse files here) are refused by their
// size: exit 1 with one message naming the file, its size and the cap; nothing written.
TEST_F(RespackCli, OversizedListAndRecipeInputsAreRefusedByTheirSize) {
    Write("huge", {});
    // The file grows to 2 GiB without data being written. The shift is done in 64 bits because 2
    // << 30 does not fit a 32-bit int. The cap in the message, 268435456, is 256 MiB, so the file
    // is eight times too large.
    fs::resize_file(dir_ / "huge", uint64_t{2} << 30);
    const std::string message =
        (dir_ / "huge").string() + " is 2147483648 bytes, above the cap of 268435456 bytes";
    for (const std::string& args : {"list dump " + P("huge"), "tree " + P("huge") + " " + P("out"),
                                    "depcheck " + P("huge"), "packmap-txt " + P("huge") + " " + P("out")}) {
        Result r = Run(args);
        EXPECT_EQ(r.code, 1) << args << ": " << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << args << ": " << r.output;
        EXPECT_FALSE(Exists("out")) << args;
    }
}

// Fixes the exit codes scripts can rely on: 0 for help, 2 for a command line that cannot be run as
// written, 1 for a proper command that fails on its files.
TEST_F(RespackCli, UsageAndHelp) {
    EXPECT_EQ(Run("").code, 2);
    Result help = Run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("lzma"), std::string::npos);
    EXPECT_NE(help.output.find("envelope"), std::string::npos);
    for (const char* cmd : {"lzma", "envelope", "md5"}) {
        Result r = Run(std::string(cmd) + " --help");
        EXPECT_EQ(r.code, 0) << cmd;
        EXPECT_NE(r.output.find("usage: respack"), std::string::npos) << cmd;
    }
    // Neither x nor y exists, so code 2 rather than 1 also shows that the options are checked
    // before the input is opened.
    EXPECT_EQ(Run("envelope seal " + P("x") + " " + P("y")).code, 2);  // --name missing
    EXPECT_EQ(Run("lzma pack " + P("missing") + " " + P("y")).code, 1);
    EXPECT_EQ(Run("nosuch").code, 2);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this predefined macro.
#define ANGLER_RESPACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature instead. The test for it sits in an #if of its own, since a
// compiler without __has_feature could not parse the call on the same line as the defined() check.
#define ANGLER_RESPACK_ASAN 1
#endif
#endif
#ifndef ANGLER_RESPACK_ASAN
// The program names only the shared libraries its commands use: the network library (and the
// thirty or so it brings) would be mapped and relocated at every start, the largest part of an
// unpack's peak. Not built with AddressSanitizer: it registers every global of each object the link
// takes in, which keeps all their code, so a sanitized respack names every library.
TEST_F(RespackCli, StartsWithoutTheNetworkLibrary) {
    Result r = test::Exec("readelf -d " + test::ShellWord(tool_.string()));
    ASSERT_EQ(r.code, 0) << r.output;
    // Finding liblzma first proves that readelf printed its list in the expected form; otherwise
    // the missing libcurl below would prove nothing.
    EXPECT_NE(r.output.find("Shared library: [liblzma.so"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("libcurl"), std::string::npos) << r.output;
}
#endif

// Each row gives the arguments, the exit code and a part of the message. The checks in the loop
// apply to all rows alike, so a new row needs no code of its own, only inputs that exist before
// the snapshot is taken.
TEST_F(RespackCli, BadCommandLinesAreOneLineOnStderr) {
    Write("F", {'x'});
    fs::create_directories(dir_ / "adir");
    fs::create_directories(dir_ / "tree");
    const std::string raw = "\x01\x1b[31m";  // control bytes: valid UTF-8, echoed escaped
    const std::string badLine = raw + " x\n";
    Write("bad.txt", Bytes(badLine.begin(), badLine.end()));
    // A recipe holding a lone comment line, so the two pack rows have a file they can open and the
    // complaint must be about --key. One key has a letter outside hex, the other is eight
    // characters long but starts with a space.
    Write("recipe.txt", {'#', '\n'});
    struct Case {
        std::string args;
        int code;
        std::string says;  // a part of the stderr line
    } cases[] = {
        {"", 2, "usage: respack COMMAND"},
        {"nosuch", 2, "unknown command 'nosuch'"},
        {"lzma", 2, "expected 'pack IN OUT'"},
        {"lzma pack " + P("F"), 2, "(try 'respack lzma --help')"},
        {"lzma pack " + P("F") + " " + P("adir"), 1, "cannot replace " + (dir_ / "adir").string() + ": Is a directory"},
        {"lzma pack " + P("adir") + " " + P("out"), 1, "it is a folder, not a file"},
        {"lzma pack " + P("缺失") + " " + P("out"), 1, "缺失: No such file or directory"},  // UTF-8 stays
        {"envelope seal --name n " + P("adir") + " " + P("out"), 1, "it is a folder, not a file"},
        {"tree " + P("bad.txt") + " " + P("out"), 1, "recipe line 1: \\x01\\x1b[31m outside a bundle"},
        {"tree " + P("adir") + " " + P("out"), 1, "it is a folder, not a file"},
        {"pack --key 1z345678 " + P("recipe.txt") + " " + P("out"), 2, "--key takes 8 hex digits"},
        {"pack --key ' 1234567' " + P("recipe.txt") + " " + P("out"), 2, "--key takes 8 hex digits"},
        {"list --format V0 --recipe " + P("adir") + " --out " + P("out") + " " + P("tree"), 1,
         "cannot read recipe " + (dir_ / "adir").string() + ": it is a folder, not a file"},
        {"list --format V0 --version 1e3 --out " + P("out") + " " + P("tree"), 2, "--version needs a 32-bit number"},
    };
    // Taken once, after the inputs are made and before the first run. It compares paths, so it
    // shows files added or removed, not changed content.
    std::set<fs::path> before;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) before.insert(e.path());
    for (const auto& c : cases) {
        test::ToolRun r = test::RunTool(test::ShellWord(tool_.string()) + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(test::LineCount(r.err), 1u) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("respack", 0), 0u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // The cast matters where char is signed: bytes of UTF-8 text such as 缺失 are above 0x7F and
        // would count as negative, below 0x20. With it they pass, while raw control bytes such as
        // 0x1b fail.
        for (char ch : r.err) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << c.args;
        // "Success" is the text glibc gives for error number 0, so its presence would mean that a
        // message was built from errno when no system call had failed.
        EXPECT_EQ(r.err.find("Success"), std::string::npos) << c.args;
        std::set<fs::path> after;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) after.insert(e.path());
        // Run after each row, so a stray file is reported against the arguments that made it.
        EXPECT_EQ(after, before) << c.args;
    }
}

}  // namespace
}  // namespace angler
