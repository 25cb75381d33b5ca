// respack's lua subcommands end to end: pack, unpack, packtree and startup write what the client's
// readers (PackedLuaFile, PackedLuaFolder, Envelope) read; a damaged file unpacks to nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/crypto/Envelope.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/PackedLuaFolder.h"
#include "testing/Files.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

// Sets up a small source folder named vmx for the pack and unpack steps; later steps add their own
// inputs beside it under root_. The single test runs the subcommands in order, and unpack depends
// on the file that pack wrote.
class RespackLua : public ::testing::Test {
protected:
    void SetUp() override {
        src_ = root_ / "vmx";
        test::WriteFile(src_ / "main.lua", "require('vmx.ui.panel')\n");
        // The length 22 is given because the text holds a zero byte; without it the string would
        // end after the 8 bytes of "return {". The zero and the 0xff show that sources travel as
        // raw bytes.
        test::WriteFile(src_ / "ui" / "panel.lua.txt", std::string("return {\0binary-safe\xff}", 22));
        test::WriteFile(src_ / "ui" / "empty.lua", "");
        test::WriteFile(src_ / "readme.md", "not a source");
    }
    test::TempDir folder_{"angler-respack-lua"};
    // Members are initialised in the order they are declared, so folder_ must stay above root_,
    // which takes its path. src_ stays empty until SetUp fills it.
    fs::path root_{folder_.path()}, src_;
};

TEST_F(RespackLua, SubcommandRoundTrip) {
    fs::path respack = ANGLER_RESPACK;
    ASSERT_TRUE(fs::is_regular_file(respack)) << "respack is not built at " << respack;
    // Returns the raw status of std::system, which on POSIX is not the plain exit code, so callers
    // compare it only with 0. The tool's output is thrown away.
    auto run = [&](const std::string& args) {
        std::string cmd = respack.string() + " lua " + args + " > /dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    fs::path packed = root_ / "config.bytes";
    ASSERT_EQ(run("pack " + src_.string() + " " + packed.string()), 0);
    std::string bytes = test::ReadFile(packed);
    auto direct = PackedLuaFile::Pack(PackedLuaFolder::ReadSources(src_.string()));
    EXPECT_EQ(bytes, std::string(direct.begin(), direct.end()));  // the same code as the readers
    ASSERT_EQ(run("unpack " + packed.string() + " " + (root_ / "un").string()), 0);
    // The file went in as panel.lua.txt and comes out as panel.lua with the same bytes, the zero
    // included.
    EXPECT_EQ(test::ReadFile(root_ / "un" / "ui" / "panel.lua"), test::ReadFile(src_ / "ui" / "panel.lua.txt"));
    test::WriteFile(root_ / "garbage.bytes", "garbage");
    EXPECT_NE(run("unpack " + (root_ / "garbage.bytes").string() + " " + (root_ / "g").string()), 0);
    // The output folder must not even be created when the input cannot be read.
    EXPECT_FALSE(fs::exists(root_ / "g"));
    test::WriteFile(root_ / "tree" / "vmx" / "main.lua", "return 1");
    test::WriteFile(root_ / "tree" / "game" / "ui" / "a.lua.txt", "return 2");
    fs::create_directories(root_ / "tree" / "nolua");
    // Each top folder holding Lua sources becomes its own config.bytes under the same folder name;
    // one without sources gets no folder in the output.
    ASSERT_EQ(run("packtree " + (root_ / "tree").string() + " " + (root_ / "packed").string()), 0);
    EXPECT_TRUE(fs::exists(root_ / "packed" / "vmx" / "config.bytes"));
    EXPECT_TRUE(fs::exists(root_ / "packed" / "game" / "config.bytes"));
    EXPECT_FALSE(fs::exists(root_ / "packed" / "nolua"));
    test::WriteFile(root_ / "launch.lua", "print('launch')");
    ASSERT_EQ(run("startup --name launch_key " + (root_ / "launch.lua").string() + " " + (root_ / "launch.bytes").string()), 0);
    std::string sealed = test::ReadFile(root_ / "launch.bytes");
    // The name must be the one given to startup. The span only points into sealed, so that string
    // has to live until Open returns.
    auto opened = Envelope::Open(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size()),
                                 "launch_key", false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), "print('launch')");
}

}  // namespace
