#include "engine/core/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Player.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;
using test::LogCatcher;

class PlayerPrefsTest : public EngineTest {
protected:
    std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteAll(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
};

TEST_F(PlayerPrefsTest, ValuesHaveDefaultsAndTypes) {
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");
    PlayerPrefs::SetInt("i", -5);
    PlayerPrefs::SetFloat("f", 0.1f);
    PlayerPrefs::SetString("s", std::string("中文\0bytes", 11));
    EXPECT_EQ(PlayerPrefs::GetInt("i"), -5);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("s"), std::string("中文\0bytes", 11));
    EXPECT_EQ(PlayerPrefs::GetFloat("i", 2.5f), 2.5f);  // stored as another type
    EXPECT_TRUE(PlayerPrefs::HasKey("i"));
    PlayerPrefs::DeleteKey("i");
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
}

TEST_F(PlayerPrefsTest, SavedValuesSurviveAReloadUnsavedOnesDoNot) {
    PlayerPrefs::SetInt("level", 12);
    PlayerPrefs::SetFloat("volume", -0.75f);
    PlayerPrefs::SetString("name", "angler");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("unsaved", 1);
    Player::Reset();  // drops what is in memory
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), -0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "angler");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_FALSE(std::filesystem::exists(PlayerPrefs::FilePath() + ".tmp"));
    EXPECT_EQ(std::filesystem::path(PlayerPrefs::FilePath()).parent_path(), std::filesystem::path(folder.path()));
}

TEST_F(PlayerPrefsTest, TruncatedOrDamagedFileReadsAsEmptyAndIsLogged) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "two");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string whole = ReadAll(PlayerPrefs::FilePath());
    std::vector<std::string> damaged;
    for (size_t n : {size_t(0), size_t(3), size_t(12), whole.size() / 2, whole.size() - 1}) {
        damaged.push_back(whole.substr(0, n));
    }
    std::string flipped = whole;
    flipped[14] ^= 0x40;
    damaged.push_back(flipped);
    damaged.push_back(whole + "x");
    damaged.push_back("not a prefs file at all");
    for (size_t i = 0; i < damaged.size(); ++i) {
        WriteAll(PlayerPrefs::FilePath(), damaged[i]);
        PlayerPrefs::Reload();
        LogCatcher logs;
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << "case " << i;
        EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1) << "case " << i;
        EXPECT_EQ(logs.Count(LogType::Error), 1u) << "case " << i;
    }
    // An empty set can be saved over the damaged file and read back.
    PlayerPrefs::SetInt("fresh", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 3);
}

TEST_F(PlayerPrefsTest, FailedSaveLeavesThePreviousFileWhole) {
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string before = ReadAll(PlayerPrefs::FilePath());
    // A folder where the temporary file should go makes the write fail.
    std::filesystem::create_directory(PlayerPrefs::FilePath() + ".tmp");
    PlayerPrefs::SetInt("kept", 2);
    LogCatcher logs;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(logs.Count(LogType::Error), 1u);
    EXPECT_EQ(ReadAll(PlayerPrefs::FilePath()), before);
    std::filesystem::remove(PlayerPrefs::FilePath() + ".tmp");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
}

TEST_F(PlayerPrefsTest, AnotherPersistentFolderHasItsOwnPrefs) {
    PlayerPrefs::SetInt("x", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    test::TempFolder other;
    Application::SetPersistentDataPath(other.path());
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    Application::SetPersistentDataPath(folder.path());
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

TEST_F(PlayerPrefsTest, ShutdownSavesOnlyUnsavedChanges) {
    player().Shutdown();
    EXPECT_FALSE(std::filesystem::exists(PlayerPrefs::FilePath()));
    Player::Reset();
    PlayerPrefs::SetString("k", "v");
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    player().Shutdown();
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    Player::Reset();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

}  // namespace
}  // namespace engine
