// Tests of the game-folder rule: "dirs.txt" in players, the command-line exception, the editor's
// folder listing, and the asking again while the name is empty.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "shell/EnvHelper.h"
#include "shell/LauncherState.h"
#include "shell/ShellReset.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Checks how EnvHelper settles on a game folder, using files written into the stepped player's
// temporary folder. SetUp chooses Android, so the name comes from streaming/src/dirs.txt unless a
// test switches to the editor or sets a command line. init() makes the first attempt, GameName()
// shows what is stored, and GetGameName() tries again while the name is empty.
class EnvHelperTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Application::SetPlatform(engine::RuntimePlatform::Android); }
    void WriteDirs(const std::string& text) { sp.folder().WriteFile("streaming/src/dirs.txt", text); }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};  // resets before SetUp and after TearDown
};

// The first line that is left after trimming and is not blank, "vmx", "updater" or "platform_zkt"
// wins. In the first case two names and a blank line are passed over and "  fish01  " is trimmed
// to "fish01". A leading UTF-8 byte order mark is dropped, and the last line needs no line break.
TEST_F(EnvHelperTest, DirsTextCases) {
    struct Case {
        std::string text, expected;
    };
    for (const auto& c : std::vector<Case>{
             {"vmx\r\nupdater\r\n\r\n  fish01  \r\n", "fish01"},
             {"platform_zkt\nvmx\nupdater\n", ""},
             {"\xEF\xBB\xBFgame\n", "game"},
             {"a\nb", "a"},
             {"", ""},
             {"\tvmx \n\t  \nlast", "last"},
         })
        EXPECT_EQ(EnvHelper::GameNameFromDirsText(c.text), c.expected) << c.text;
}

TEST_F(EnvHelperTest, PlayerReadsDirsTxtFromThePackage) {
    WriteDirs("vmx\r\nupdater\r\n\r\n fish01 \r\n");
    EnvHelper::init();
    EXPECT_EQ(EnvHelper::GameName(), "fish01");
}

TEST_F(EnvHelperTest, CommandLineLeavesTheNameToTheScripts) {
    WriteDirs("fish01\n");
    LauncherState::SetCommandLine("{\"x\":1}");
    EnvHelper::init();
    EXPECT_EQ(EnvHelper::GetGameName(), "");
    // Asked twice on purpose: an empty name triggers another attempt, and with a command line that
    // attempt must not fall back to dirs.txt either.
    EXPECT_EQ(EnvHelper::GetGameName(), "");
    EnvHelper::SetGameName("fromScript");
    EXPECT_EQ(EnvHelper::GetGameName(), "fromScript");
}

TEST_F(EnvHelperTest, MissingDirsTxtKeepsTheNameEmptyAndAsksAgain) {
    EnvHelper::init();
    EXPECT_EQ(EnvHelper::GameName(), "");
    WriteDirs("later\n");
    EXPECT_EQ(EnvHelper::GetGameName(), "later");
    WriteDirs("other\n");
    EXPECT_EQ(EnvHelper::GetGameName(), "later");  // found once, kept
}

TEST_F(EnvHelperTest, OversizedDirsTxtIsRefusedByItsSizeAndTheNameStaysEmpty) {
    // resize_file needs an existing file, so an empty one is written first.
    WriteDirs("");
    // Sparse: all zero bytes, which a read would take for a (2 GiB) folder name.
    std::filesystem::resize_file(sp.folder().Join("streaming/src/dirs.txt"), uint64_t{2} << 30);
    EnvHelper::init();
    EXPECT_EQ(EnvHelper::GameName(), "");
    WriteDirs("fish01\n");
    EXPECT_EQ(EnvHelper::GetGameName(), "fish01");
}

TEST_F(EnvHelperTest, EditorTakesTheFirstQualifyingFolder) {
    // The editor looks in Assets/Res relative to the working directory. That directory belongs to
    // the whole process, so it is saved here and restored before the check.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(sp.folder().path());
    // "zgame" is created before "game", yet "game" must win, so the choice follows the names and
    // not the order of creation. The dot folder, "updater" and "vmx" do not qualify.
    for (const char* d : {"Assets/Res/.hidden", "Assets/Res/updater", "Assets/Res/vmx", "Assets/Res/zgame",
                          "Assets/Res/game"})
        std::filesystem::create_directories(d);
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    LauncherState::SetCommandLine("ignored in the editor");
    EnvHelper::init();
    std::filesystem::current_path(old);
    EXPECT_EQ(EnvHelper::GameName(), "game");
}

}  // namespace
}  // namespace angler
