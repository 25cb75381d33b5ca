// Path, folder, file and digest helpers on real trees in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/AsciiText.h"
#include "engine/win32/Shell.h"
#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"
#include "foundation/util/DirectoryUtils.h"
#include "foundation/util/FileUtility.h"
#include "foundation/util/FileUtils.h"
#include "foundation/util/MD5Helper.h"
#include "foundation/util/PathUtility.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using Vmx::DirectoryUtils;
using Vmx::FileUtils;

class LineRecorder : public ILogAppender {
public:
    bool IsExclude() const override { return false; }
    void SetIsExclude(bool) override {}
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override {
        lines.push_back({level, LogInfo(level, format, args).GetOutFormatStr()});
    }
    LogMessageType Level() const override { return LogMessageType::MSG_NONE; }
    void SetLevel(LogMessageType) override {}
    std::vector<std::pair<LogMessageType, std::string>> lines;
};

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Reset();
        recorder = std::make_shared<LineRecorder>();
        Log::AddAppender(recorder);
    }
    void TearDown() override {
        Log::Reset();
        engine::Application::Reset();
    }
    std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    test::TempDir dir{"angler-files"};
    std::shared_ptr<LineRecorder> recorder;
};

// --- path texts -------------------------------------------------------------------------------------------

TEST_F(FileHelpers, PathTexts) {
    EXPECT_EQ(DirectoryUtils::UniformPath("a\\b\\c"), "a/b/c");
    EXPECT_EQ(DirectoryUtils::UniformPath("a/b//", true), "a/b/");
    EXPECT_EQ(DirectoryUtils::UniformPath("a\\b", true), "a/b/");
    EXPECT_EQ(DirectoryUtils::UniformPathR("a/b/", true), "a\\b\\");
    EXPECT_EQ(DirectoryUtils::GetFolderPath("c.txt"), "c.txt");
    EXPECT_EQ(DirectoryUtils::GetFolderPath("a\\b/c.txt"), "a/b");
    EXPECT_EQ(DirectoryUtils::GetFolderName("a/b/c//"), "c");
    EXPECT_EQ(DirectoryUtils::GetFolderName("solo"), "solo");
    EXPECT_EQ(DirectoryUtils::GetFilePathWithOutExt("a/b.c/d"), "a/b");
    EXPECT_EQ(DirectoryUtils::GetFilePathWithOutExt("a/b/d.txt"), "a/b/d");
    EXPECT_EQ(FileUtils::GetFileNameByPath("a/b.c.txt"), "b.c");
    EXPECT_EQ(FileUtils::GetFileNameByPath("a\\b.txt"), "b");
    EXPECT_EQ(FileUtils::GetFileNameByPath("a/readme"), "");
    EXPECT_EQ(FileUtils::GetFileNameByPath("b.txt"), "");
    EXPECT_EQ(FileUtils::GetFileNameByPath(""), "");
    EXPECT_EQ(DirectoryUtils::GetCurProjectPath(), fs::current_path().string() + "/");
    EXPECT_FALSE(DirectoryUtils::GetExePath().empty());
}

TEST_F(FileHelpers, PatternsMatchNames) {
    EXPECT_TRUE(DirectoryUtils::MatchPattern("a.txt", "*"));
    EXPECT_TRUE(DirectoryUtils::MatchPattern("a.txt", "*.*"));
    EXPECT_TRUE(DirectoryUtils::MatchPattern("a.txt", "*.txt"));
    EXPECT_TRUE(DirectoryUtils::MatchPattern("ab.txt", "a?.t*"));
    EXPECT_FALSE(DirectoryUtils::MatchPattern("a.txt", "*.bytes"));
    EXPECT_FALSE(DirectoryUtils::MatchPattern("abc", "a?"));
}

TEST_F(FileHelpers, RelativePathStripsTheLeadingPrefixOnly) {
    std::string prefix = DirectoryUtils::GetCurProjectPath();
    EXPECT_EQ(DirectoryUtils::GetRelPathToAssets(prefix + "x/y.txt"), "x/y.txt");
    // The prefix text recurs deeper: only the leading one goes.
    std::string nested = prefix + "deep/" + prefix.substr(1) + "z.txt";
    EXPECT_EQ(DirectoryUtils::GetRelPathToAssets(nested), "deep/" + prefix.substr(1) + "z.txt");
    EXPECT_EQ(DirectoryUtils::GetRelPathToAssets("/elsewhere/a.txt"), "/elsewhere/a.txt");
    EXPECT_EQ(DirectoryUtils::GetRelPathToAssets(dir.path()), dir.path() + "/");  // an existing folder
}

TEST_F(FileHelpers, PlatformNamesAndProtocol) {
    using engine::RuntimePlatform;
    EXPECT_EQ(DirectoryUtils::GetPlatformName(RuntimePlatform::Android), "android");
    EXPECT_EQ(DirectoryUtils::GetPlatformName(RuntimePlatform::IPhonePlayer), "ios");
    EXPECT_EQ(DirectoryUtils::GetPlatformName(RuntimePlatform::WindowsEditor), "windows");
    EXPECT_EQ(DirectoryUtils::GetPlatformName(RuntimePlatform::LinuxPlayer), std::nullopt);
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(DirectoryUtils::GetFileProtocol(), "file:///");
    EXPECT_EQ(DirectoryUtils::GetPlatformName(), "windows");
    engine::Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_EQ(DirectoryUtils::GetFileProtocol(), "file://");
}

// --- listings ----------------------------------------------------------------------------------------------

TEST_F(FileHelpers, ListingsOnARealTree) {
    dir.WriteFile("root/a.txt", "a");
    dir.WriteFile("root/b.bytes", "b");
    dir.WriteFile("root/sub/c.txt", "c");
    dir.WriteFile("root/sub/deeper/d.txt", "d");
    std::string root = dir.Join("root");
    EXPECT_EQ(Sorted(DirectoryUtils::GetFileListInPath(root, "*.txt", 0)), (std::vector<std::string>{root + "/a.txt"}));
    EXPECT_EQ(Sorted(DirectoryUtils::GetFileListInPath(root, "*.txt", 1)),
              (std::vector<std::string>{root + "/a.txt", root + "/sub/c.txt", root + "/sub/deeper/d.txt"}));
    auto folders = DirectoryUtils::GetFolderListInPath(root, "*", 1, true);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders.back(), root);  // the folder itself last
    EXPECT_EQ(DirectoryUtils::GetFolderAndFile(root, "*", 0, false).size(), 3u);  // sub, a.txt, b.bytes

    EXPECT_TRUE(DirectoryUtils::GetFileListInPath(dir.Join("missing"), "*", 1).empty());
    ASSERT_FALSE(recorder->lines.empty());
    EXPECT_EQ(recorder->lines.back().first, LogMessageType::MSG_ERROR);
    EXPECT_THROW(DirectoryUtils::GetAllFilesInAssets("*"), std::invalid_argument);
}

TEST_F(FileHelpers, NewestFolder) {
    EXPECT_EQ(DirectoryUtils::GetNewFolderInPath(dir.Join("none")), "");
    ASSERT_EQ(recorder->lines.size(), 1u);
    EXPECT_EQ(recorder->lines[0].first, LogMessageType::MSG_WARNING);
    EXPECT_EQ(recorder->lines[0].second, "读取的目录不存在,请检查目录: " + dir.Join("none"));
    fs::create_directories(dir.Join("p"));
    EXPECT_EQ(DirectoryUtils::GetNewFolderInPath(dir.Join("p")), "");
    fs::create_directories(dir.Join("p/old"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::create_directories(dir.Join("p/new"));
    EXPECT_EQ(DirectoryUtils::GetNewFolderInPath(dir.Join("p")), fs::absolute(dir.Join("p/new")).string());
    // Split at either separator: the name, not the whole path.
    EXPECT_EQ(DirectoryUtils::GetNewFolderNameInPath(dir.Join("p")), "new");
    EXPECT_EQ(DirectoryUtils::GetNewFolderNameInPath(dir.Join("none")), "");
}

TEST_F(FileHelpers, FileExistsWithDifferentCase) {
    std::string stored = dir.WriteFile("Case/Stored.TXT", "x");
    EXPECT_TRUE(DirectoryUtils::FileExistsWithDifferentCase(stored));
    EXPECT_TRUE(DirectoryUtils::FileExistsWithDifferentCase(dir.path() + "//Case/Stored.TXT"));
    EXPECT_FALSE(DirectoryUtils::FileExistsWithDifferentCase(dir.Join("Case/stored.txt")));  // missing here
    EXPECT_FALSE(DirectoryUtils::FileExistsWithDifferentCase(dir.Join("Case/none.txt")));
}

// --- copies and deletions -----------------------------------------------------------------------------------

TEST_F(FileHelpers, CopyFileToAndToFolder) {
    std::string src = dir.WriteFile("s/file.txt", "payload");
    DirectoryUtils::CopyFileTo(src, dir.Join("t1/x/copy.txt"), false);
    EXPECT_EQ(dir.ReadFile("t1/x/copy.txt"), "payload");
    EXPECT_THROW(DirectoryUtils::CopyFileTo(src, dir.Join("t1/x/copy.txt"), false), fs::filesystem_error);
    dir.WriteFile("s/file.txt", "second");
    DirectoryUtils::CopyFileTo(src, dir.Join("t1/x/copy.txt"), true);
    EXPECT_EQ(dir.ReadFile("t1/x/copy.txt"), "second");

    // No trailing slash: the folder itself is made.
    DirectoryUtils::CopyFileToFolder(src, dir.Join("t2/folder"));
    EXPECT_EQ(dir.ReadFile("t2/folder/file.txt"), "second");
    EXPECT_THROW(DirectoryUtils::CopyFileToFolder(src, dir.Join("t2/folder/")), fs::filesystem_error);

    DirectoryUtils::CopyFileToFolderAsync(src, dir.Join("t3")).wait();
    EXPECT_EQ(dir.ReadFile("t3/file.txt"), "second");
    DirectoryUtils::CopyFileToFolderAsync(dir.Join("s/missing.txt"), dir.Join("t3")).wait();
    ASSERT_FALSE(recorder->lines.empty());
    EXPECT_EQ(recorder->lines.back().second.rfind("拷贝文件失败: ", 0), 0u);
}

TEST_F(FileHelpers, CopyFolderToWithASourceNameThatRecursDeeper) {
    // The source folder's own path text appears again below it.
    std::string src = dir.Join("data");
    dir.WriteFile("data/top.txt", "1");
    dir.WriteFile("data/data/inner.txt", "2");
    dir.WriteFile("data/x/data/deep.txt", "3");
    DirectoryUtils::CopyFolderTo(src, dir.Join("out"), false);
    EXPECT_EQ(dir.ReadFile("out/data/top.txt"), "1");
    EXPECT_EQ(dir.ReadFile("out/data/data/inner.txt"), "2");
    EXPECT_EQ(dir.ReadFile("out/data/x/data/deep.txt"), "3");
    DirectoryUtils::CopyFolderTo(src + "/", dir.Join("kids"), true);
    EXPECT_EQ(dir.ReadFile("kids/top.txt"), "1");
    EXPECT_EQ(dir.ReadFile("kids/data/inner.txt"), "2");
    EXPECT_EQ(dir.ReadFile("kids/x/data/deep.txt"), "3");
}

TEST_F(FileHelpers, DeleteFolderKeepsFoldersAndBusyFiles) {
    dir.WriteFile("del/a.txt", "a");
    std::string busy = dir.WriteFile("del/sub/busy.txt", "b");
    int fd = ::open(busy.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(DirectoryUtils::IsOccupied(busy));
    EXPECT_TRUE(DirectoryUtils::IsOccupied(dir.Join("del/missing.txt")));
    DirectoryUtils::DeleteFolder(dir.Join("del"));
    EXPECT_FALSE(dir.Exists("del/a.txt"));
    EXPECT_TRUE(dir.Exists("del/sub/busy.txt"));
    EXPECT_TRUE(dir.Exists("del/sub"));
    ::close(fd);
    EXPECT_FALSE(DirectoryUtils::IsOccupied(busy));
    EXPECT_NO_THROW(DirectoryUtils::DeleteFolder(dir.Join("nothing-here")));
}

TEST_F(FileHelpers, DeleteFilesInFolderByPattern) {
    dir.WriteFile("pat/a.log", "a");
    dir.WriteFile("pat/b.txt", "b");
    dir.WriteFile("pat/s/c.log", "c");
    DirectoryUtils::DeleteFilesInFolder(dir.Join("pat"), "*.log", 1);
    EXPECT_FALSE(dir.Exists("pat/a.log"));
    EXPECT_FALSE(dir.Exists("pat/s/c.log"));
    EXPECT_TRUE(dir.Exists("pat/b.txt"));
}

TEST_F(FileHelpers, TrashGoesThroughTheWindowsShellOnly) {
    engine::win32::ShellFake::Reset();
    engine::win32::ShellFake::SetRecycleBinFolder(dir.Join("bin"));
    dir.WriteFile("trash/a.txt", "a");
    dir.WriteFile("trash/sub/b.txt", "b");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    DirectoryUtils::DeleteFilesInFolder_Trash(dir.Join("trash"));
    EXPECT_TRUE(engine::win32::ShellFake::Calls().empty());
    EXPECT_TRUE(dir.Exists("trash/a.txt"));

    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    DirectoryUtils::DeleteFilesInFolder_Trash(dir.Join("trash"));
    auto calls = engine::win32::ShellFake::Calls();
    ASSERT_EQ(calls.size(), 1u);  // only the file directly in the folder
    EXPECT_EQ(calls[0].wFunc, engine::win32::FO_DELETE);
    EXPECT_EQ(calls[0].fFlags, 0x50);
    EXPECT_EQ(calls[0].from, (std::vector<std::string>{dir.Join("trash/a.txt")}));
    EXPECT_FALSE(dir.Exists("trash/a.txt"));
    EXPECT_TRUE(dir.Exists("trash/sub/b.txt"));
    EXPECT_EQ(engine::win32::ShellFake::Recycled(), (std::vector<std::string>{dir.Join("trash/a.txt")}));
    engine::win32::ShellFake::Reset();
}

TEST_F(FileHelpers, FileSizesAndBytes) {
    std::string f = dir.WriteFile("sz/f.bin", std::string("\0\1\2", 3));
    EXPECT_EQ(DirectoryUtils::GetFileSize(f), 3);
    EXPECT_EQ(DirectoryUtils::GetFileSize(dir.Join("sz/none")), 0);
    EXPECT_EQ(DirectoryUtils::ReadAllBytes(f), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_THROW(DirectoryUtils::ReadAllBytes(dir.Join("sz/none")), fs::filesystem_error);
    EXPECT_EQ(FileUtility::GetFileSize(f), 3);
    EXPECT_THROW(FileUtility::GetFileSize(dir.Join("sz/none")), fs::filesystem_error);
    DirectoryUtils::EnsurePath(dir.Join("ep/a/b/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir.Join("ep/a/b")));
}

TEST_F(FileHelpers, WholeFileReadsAndWrites) {
    std::string f = dir.Join("w/t.txt");
    fs::create_directories(dir.Join("w"));
    FileUtils::WriteToFile(f, std::string_view("日志"));
    EXPECT_EQ(FileUtils::ReadFromFile(f), "日志");
    const uint8_t more[] = {'!', '?'};
    FileUtils::AddToFile(f, more);
    EXPECT_EQ(FileUtils::ReadFromFile(f), "日志!?");
    dir.WriteFile("w/bom.txt", "\xEF\xBB\xBFtext");
    EXPECT_EQ(FileUtils::ReadFromFile(dir.Join("w/bom.txt")), "text");
    EXPECT_EQ(FileUtils::ReadFromFile(dir.Join("w/none.txt")), "");
    EXPECT_TRUE(FileUtils::IsFileExists(f));
    EXPECT_FALSE(FileUtils::IsFileExists(dir.Join("w")));

    FileUtility::CreateFile(dir.Join("fu/x/rec.json"), "{\"CacheAppVersion\":3}");
    EXPECT_EQ(FileUtility::ReadFile(dir.Join("fu/x/rec.json")), "{\"CacheAppVersion\":3}");
    FileUtility::CreateFile(dir.Join("fu/x/rec.json"), "short");
    EXPECT_EQ(FileUtility::ReadFile(dir.Join("fu/x/rec.json")), "short");
    EXPECT_EQ(FileUtility::ReadFile(dir.Join("fu/none")), "");
    FileUtility::CreateDirectory(dir.Join("fu/made"));
    EXPECT_TRUE(fs::is_directory(dir.Join("fu/made")));
}

TEST_F(FileHelpers, PathUtilityEnsures) {
    PathUtility::EnsureExistDirectory(dir.Join("pu/a/b"));
    EXPECT_TRUE(fs::is_directory(dir.Join("pu/a/b")));
    PathUtility::EnsureExistFileDirectory(dir.Join("pu/c/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir.Join("pu/c")));
    dir.WriteFile("pu/c/file.txt", "x");
    PathUtility::EnsureNotExistFile(dir.Join("pu/c/file.txt"));
    EXPECT_FALSE(dir.Exists("pu/c/file.txt"));
    dir.WriteFile("pu/d/file.txt", "x");
    PathUtility::EnsureNotExistFileDirectory(dir.Join("pu/d/file.txt"));
    EXPECT_FALSE(dir.Exists("pu/d"));
    PathUtility::EnsureNotExistDirectory(dir.Join("pu"));
    EXPECT_FALSE(dir.Exists("pu"));
    EXPECT_NO_THROW(PathUtility::EnsureNotExistDirectory(dir.Join("pu")));
}

TEST_F(FileHelpers, CopyFolderAndCopyFlie) {
    dir.WriteFile("cf/a.txt", "a");
    dir.WriteFile("cf/s/b.txt", "b");
    dir.WriteFile("cf/s/t/c.txt", "c");
    EXPECT_TRUE(PathUtility::CopyFolder(dir.Join("cf"), dir.Join("cf2")));
    EXPECT_EQ(dir.ReadFile("cf2/a.txt"), "a");
    EXPECT_EQ(dir.ReadFile("cf2/s/t/c.txt"), "c");
    dir.WriteFile("cf/a.txt", "A");
    EXPECT_TRUE(PathUtility::CopyFolder(dir.Join("cf"), dir.Join("cf2")));  // overwrites
    EXPECT_EQ(dir.ReadFile("cf2/a.txt"), "A");

    // A failed copy deeper down makes the whole copy a failure.
    dir.WriteFile("bad/ok.txt", "ok");
    dir.WriteFile("bad/s/x.txt", "x");
    fs::create_directories(dir.Join("bad2/s/x.txt/blocker"));  // a non-empty folder where the file goes
    EXPECT_FALSE(PathUtility::CopyFolder(dir.Join("bad"), dir.Join("bad2")));
    EXPECT_EQ(dir.ReadFile("bad2/ok.txt"), "ok");
    EXPECT_FALSE(PathUtility::CopyFolder(dir.Join("no-such"), dir.Join("bad3")));

    EXPECT_TRUE(PathUtility::CopyFlie(dir.Join("cf/a.txt"), dir.Join("one/two/a.txt")));
    EXPECT_EQ(dir.ReadFile("one/two/a.txt"), "A");
    EXPECT_FALSE(PathUtility::CopyFlie(dir.Join("cf/none.txt"), dir.Join("one/none.txt")));
}

// --- digests --------------------------------------------------------------------------------------------------

TEST_F(FileHelpers, DigestsOfTexts) {
    EXPECT_EQ(MD5Helper::ComputeStringMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5Helper::ComputeStringMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5Helper::ComputeStringSha1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(MD5Helper::ComputeStringSha1(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    const uint8_t bytes[] = {0x00, 0xAB, 0xFF};
    EXPECT_EQ(MD5Helper::ByteArrayToHexString(bytes), "00ABFF");
    EXPECT_EQ(MD5Helper::ByteArrayToHexString(bytes, true), "00abff");
    EXPECT_EQ(MD5Helper::ByteArrayToHexString({}), "");
}

TEST_F(FileHelpers, DigestsOfFiles) {
    std::string big(3 * 1048576 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
    std::string f = dir.WriteFile("md5/big.bin", big);
    std::string upper = MD5Helper::ComputeFileMD5(f);
    EXPECT_EQ(upper, MD5Helper::ComputeStringMD5(big));
    EXPECT_EQ(MD5Helper::GetMD5HashFromFile(f), upper);
    std::string lower = MD5Helper::ComputeFileMD5(f, true);
    EXPECT_EQ(lower, engine::ToLowerAscii(upper));
    EXPECT_EQ(MD5Helper::ComputeFileSha1(f), MD5Helper::ComputeStringSha1(big));

    // The same digest from uneven pieces; after FinalHex the stream starts again.
    MD5Stream stream;
    const auto* bytes = reinterpret_cast<const uint8_t*>(big.data());
    for (size_t at = 0, piece = 1; at < big.size(); at += piece, piece = piece * 3 + 1)
        stream.Update({bytes + at, std::min(piece, big.size() - at)});
    EXPECT_EQ(stream.FinalHex(true), lower);
    EXPECT_EQ(stream.FinalHex(), "D41D8CD98F00B204E9800998ECF8427E");

    recorder->lines.clear();
    EXPECT_EQ(MD5Helper::ComputeFileMD5(dir.Join("md5/none")), "");
    EXPECT_EQ(MD5Helper::ComputeFileSha1(dir.Join("md5/none")), "");
    EXPECT_TRUE(recorder->lines.empty());
    EXPECT_EQ(MD5Helper::GetMD5HashFromFile(dir.Join("md5/none")), "");
    ASSERT_EQ(recorder->lines.size(), 1u);
    EXPECT_EQ(recorder->lines[0].second, "文件不存在,无法获取MD5");
}

TEST_F(FileHelpers, DigestsFromManyThreadsAtOnce) {
    std::string f = dir.WriteFile("md5/t.bin", std::string(200000, 'q'));
    const std::string want = MD5Helper::ComputeFileMD5(f);
    const std::string wantText = MD5Helper::ComputeStringSha1("thread text");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (MD5Helper::ComputeFileMD5(f) != want) ++wrong;
                if (MD5Helper::ComputeStringSha1("thread text") != wantText) ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace angler
