// The scripts' view of the foundation helpers: every registered member of the path, file and digest
// helpers, and of the text, colour, enum, id and QString helpers, called once from a real Lua state.
// Where the answer is the helper's own computation, the row expects what the C++ call answers, so
// the row checks that the binding hands the arguments and the result over unchanged.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/util/ColorUtils.h"
#include "foundation/util/DirectoryUtils.h"
#include "foundation/util/FileUtils.h"
#include "foundation/util/MD5Helper.h"
#include "foundation/util/StringUtils.h"
#include "foundation/util/UtilLua.h"
#include "testing/LuaTestSupport.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

using Vmx::DirectoryUtils;
using Vmx::StringUtils;

// Each test hands ExpectEach a table of rows: a chunk of Lua source and the text it must return.
// SetUp registers the bindings, makes a fresh Lua state and sets short globals in it that the rows
// use. The rows of a test share that state, and in the path and file test also one folder on disk,
// so they act as a script whose later rows read what earlier ones wrote. Text, LuaNumber and Color
// turn C++ results into the text Lua would print, so both sides compare as strings.
class UtilLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::SetMainThread();
        engine::Debug::SetConsoleEnabled(false);
        Log::Reset();
        // Registered before the state is made, since the Exec below already reads CS.Vmx. The
        // registry is global and SetUp runs once per test, so the same function is added again for
        // each test.
        engine::lua::Registry::Global().Add(&RegisterUtilLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
        // These are globals because each row is its own chunk, where a local would not last. The
        // path is pasted between single quotes unescaped, so it must hold no quote or backslash.
        Exec("dir = '" + dir.path() +
             "'; DU = CS.Vmx.DirectoryUtils; FU = CS.Vmx.FileUtils; SU = CS.Vmx.StringUtils");
    }
    void TearDown() override {
        // The state goes first, while the log and application are still as the test left them. The
        // folder outlives it, being a member destroyed after TearDown.
        lua_.reset();
        Log::Reset();
        // Undoes the switch made in SetUp, so later tests in the same process print again.
        engine::Debug::SetConsoleEnabled(true);
        engine::Application::Reset();
    }
    // An empty optional reads "nil", as Lua's tostring writes it, so a helper without an answer
    // can still be compared with its row.
    static std::string Text(const std::optional<std::string>& s) { return s ? *s : "nil"; }
    // A number as Lua's tostring writes it.
    static std::string LuaNumber(double v) {
        char buf[64];
        // The format Lua uses for floats by default: 14 significant digits.
        std::snprintf(buf, sizeof buf, "%.14g", v);
        std::string t = buf;
        // Lua marks a whole float with ".0", so 3 becomes "3.0". Text with a point or exponent
        // stays as it is, and the 'n' leaves "inf" and "nan" alone.
        if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
        return t;
    }
    static std::string Color(const engine::Color& c) {
        // std::to_string writes six decimals, as %f does, so 0.25 gives "0.250000" on both sides.
        // Differences too small to change the sixth decimal go unseen.
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
               std::to_string(c.a);
    }

    test::TempDir dir{"angler-utillua"};
};

// Lua's view of a colour table, in the same digits as Color() above.
const char* kColorText = "function ctext(c) return string.format('%f,%f,%f,%f', c.r, c.g, c.b, c.a) end";

// Row order matters here: d/f.txt is written as "hello", extended to "hello!" and then copied,
// measured and digested. A new row that changes or removes it must come after the last digest row.
TEST_F(UtilLuaTest, PathFileAndDigestHelpers) {
    // Only names the path for an expected value; a Lua row writes the file later.
    const std::string f = dir.Join("d/f.txt");
    // A file of the same bytes elsewhere: what the file digests must answer.
    test::TempDir other{"angler-utillua-same"};
    const std::string same = other.WriteFile("f.txt", "hello!");
    // Backslashes are escaped twice, for C++ and for Lua: four in the source reach the helper as
    // one. The extra brackets around pcall keep its first result only, so a raised error reads
    // "false" without its message. The newest-folder rows expect d and must stay ahead of the
    // copies, which add e, h and k. The EngineDeleteFilesInFolder row expects f.txt to survive,
    // and the PathUtility and digest rows below depend on that.
    ExpectEach({
        {"return DU.FO_DELETE .. ',' .. DU.FOF_ALLOWUNDO .. ',' .. DU.FOF_NOCONFIRMATION", "3,64,16"},
        {"return DU.UniformPath('a\\\\b\\\\', true)", DirectoryUtils::UniformPath("a\\b\\", true)},
        {"return DU.UniformPathR('a/b')", DirectoryUtils::UniformPathR("a/b")},
        {"return DU.GetFolderPath('a\\\\b/c.txt')", "a/b"},
        {"return DU.GetFolderName('a/b//')", "b"},
        {"return DU.GetFilePathWithOutExt('a/b.c.d')", "a/b.c"},
        {"return DU.GetExePath()", DirectoryUtils::GetExePath()},
        {"return DU.GetCurProjectPath()", DirectoryUtils::GetCurProjectPath()},
        {"return DU.GetEditorAssetsPath() .. DU.GetFilePathFromFileName('a', 'b') .. "
         "DU.GetPathFromFileName('a', 'b')",
         ""},
        {"return DU.GetRelPathToAssets(DU.GetCurProjectPath() .. 'x/y')", "x/y"},
        {"return (pcall(DU.GetAllFilesInAssets, '*'))", "false"},
        {"return DU.GetPlatformName(2)", "windows"},
        {"return DU.GetPlatformName()", Text(DirectoryUtils::GetPlatformName())},
        {"return DU.GetFileProtocol", DirectoryUtils::GetFileProtocol()},
        {"DU.EnsurePath(dir .. '/d/f.txt'); FU.WriteToFile(dir .. '/d/f.txt', 'hello'); return "
         "FU.IsFileExists(dir .. '/d/f.txt')",
         "true"},
        {"FU.AddToFile(dir .. '/d/f.txt', '!'); return FU.ReadFromFile(dir .. '/d/f.txt')", "hello!"},
        {"return FU.GetFileNameByPath('a/b/c.txt')", Vmx::FileUtils::GetFileNameByPath("a/b/c.txt")},
        {"return DU.GetFileListInPath(dir .. '/d', '*.txt', 1)[1]", DirectoryUtils::UniformPath(f)},
        {"return #DU.GetFolderListInPath(dir, '*', 0, true)", "2"},
        {"return #DU.GetFolderAndFile(dir .. '/d', '*', 0, false)", "1"},
        {"return DU.GetNewFolderNameInPath(dir)", "d"},
        {"return DU.GetNewFolderInPath(dir):sub(-2)", "/d"},
        {"return DU.FileExistsWithDifferentCase(dir .. '/d/f.txt')", "true"},
        {"return DU.FileExistsWithDifferentCase(dir .. '/d/F.TXT')", "false"},
        {"return DU.GetFileSize(dir .. '/d/f.txt')", "6"},
        {"return DU.ReadAllBytes(dir .. '/d/f.txt')", "hello!"},
        {"DU.CopyFileTo(dir .. '/d/f.txt', dir .. '/e/g.txt', false); return FU.IsFileExists(dir .. "
         "'/e/g.txt')",
         "true"},
        {"DU.CopyFileToFolder(dir .. '/d/f.txt', dir .. '/h'); return FU.IsFileExists(dir .. '/h/f.txt')",
         "true"},
        {"DU.CopyFolderTo(dir .. '/d', dir .. '/k', false); return #DU.GetFileListInPath(dir .. '/k', '*', "
         "1)",
         "1"},
        {"return DU.IsOccupied(dir .. '/d/f.txt')", "false"},
        {"DU.DeleteFilesInFolder(dir .. '/e', '*.txt', 0); return FU.IsFileExists(dir .. '/e/g.txt')",
         "false"},
        {"DU.EngineDeleteFilesInFolder(dir .. '/d', '*', 1); return FU.IsFileExists(dir .. '/d/f.txt')",
         "true"},
        {"DU.DeleteFilesInFolder_Trash(dir .. '/h'); return 'called'", "called"},
        {"DU.DeleteFolder(dir .. '/k'); return #DU.GetFileListInPath(dir .. '/k', '*', 1)", "0"},
        {"return DU.MatchPattern('a.txt', '*.txt')", "true"},
        // PathUtility.
        {"CS.PathUtility.EnsureExistDirectory(dir .. '/p/q'); return #DU.GetFolderListInPath(dir .. '/p', "
         "'q', 0, false)",
         "1"},
        {"CS.PathUtility.EnsureExistFileDirectory(dir .. '/r/s.txt'); return #DU.GetFolderListInPath(dir, "
         "'r', 0, false)",
         "1"},
        {"return CS.PathUtility.CopyFlie(dir .. '/d/f.txt', dir .. '/p/q/c.txt')", "true"},
        {"return CS.PathUtility.CopyFolder(dir .. '/p', dir .. '/p2') and FU.IsFileExists(dir .. "
         "'/p2/q/c.txt')",
         "true"},
        {"CS.PathUtility.EnsureNotExistFile(dir .. '/p/q/c.txt'); return FU.IsFileExists(dir .. "
         "'/p/q/c.txt')",
         "false"},
        {"CS.PathUtility.EnsureNotExistFileDirectory(dir .. '/r/s.txt'); return #DU.GetFolderListInPath(dir, "
         "'r', 0, false)",
         "0"},
        {"CS.PathUtility.EnsureNotExistDirectory(dir .. '/p2'); return #DU.GetFolderListInPath(dir, 'p2', 0, "
         "false)",
         "0"},
        // MD5Helper.
        {"return CS.MD5Helper.ComputeStringMD5('abc')", MD5Helper::ComputeStringMD5("abc")},
        {"return CS.MD5Helper.ComputeStringSha1('abc')", MD5Helper::ComputeStringSha1("abc")},
        {"return CS.MD5Helper.ComputeFileMD5(dir .. '/d/f.txt', true)",
         MD5Helper::ComputeFileMD5(same, true)},
        {"return CS.MD5Helper.ComputeFileSha1(dir .. '/d/f.txt')", MD5Helper::ComputeFileSha1(same)},
        {"return CS.MD5Helper.GetMD5HashFromFile(dir .. '/d/f.txt')", MD5Helper::GetMD5HashFromFile(same)},
        {"return CS.MD5Helper.ByteArrayToHexString('\\1\\255') .. CS.MD5Helper.ByteArrayToHexString('\\171', "
         "true)",
         "01FFab"},
    });
}

TEST_F(UtilLuaTest, TextColourEnumIdAndFormatHelpers) {
    // Defines ctext as a global before the table runs, since the colour rows call it from their
    // own chunks.
    Exec(kColorText);
    // The same colour as the Lua tables with r = 0.25, g = 0.5, b = 0.75. These fractions are
    // exact in binary, so C++ floats and Lua doubles hold equal values.
    const engine::Color sea{0.25f, 0.5f, 0.75f, 1.0f};
    // Some rows fold several calls into one answer: 42 - 2 + 255 (hex ff) + 1000 gives 1295, and
    // 2.5 + 0.5 gives "3.0" because the sum stays a float. In the QString row {1,3} pads 7 to
    // three places, and true is written "True". New ids differ from run to run, so those rows
    // check only type, sign and hex form, while the limits fit each other: 4 bits give a highest
    // sequence of 15.
    ExpectEach({
        {"return SU.FormatJsonString('{\"a\":[1,2]}')", StringUtils::FormatJsonString("{\"a\":[1,2]}")},
        {"return SU.Wrap('a\\\\nb')", "a\nb"},
        {"return SU.WrapSlash('a\\\\b')", "ab"},
        {"return SU.WrapSpace('a\\\\u3000b')", StringUtils::WrapSpace("a\\u3000b")},
        {"return SU.FormatStr('a\\\\nb')", StringUtils::FormatStr("a\\nb")},
        {"return table.concat(SU.SplitStringFromNum('abcde', 2), '|')",
         [] {
             // Joins the pieces with '|' as table.concat does on the Lua side, so the split is
             // compared piece by piece and not just by its total text.
             std::string t;
             for (const auto& piece : StringUtils::SplitStringFromNum("abcde", 2))
                 t += (t.empty() ? "" : "|") + piece;
             return t;
         }()},
        {"return SU.SubString('abcdef', 1, 3)", "bcd"},
        {"return SU.ToUint32('42') + SU.ToInt32('-2') + SU.ToInt32('ff', 16) + SU.ToInt64('1000')", "1295"},
        {"return SU.ToDouble('2.5') + SU.ToFloat('0.5')", "3.0"},
        {"return SU.ToBool('true', false)", Vmx::StringUtils::ToBool("true", false) ? "true" : "false"},
        {"return SU.SetRichTextColor('x', 'ff0000')", StringUtils::SetRichTextColor("x", "ff0000")},
        {"return SU.SetRichTextColor('x', {r = 0.25, g = 0.5, b = 0.75, a = 1})",
         StringUtils::SetRichTextColor("x", sea)},
        {"return SU.SetRichTextSize('x', 12) .. SU.SetRichTextBold('y') .. SU.SetRichTextItalic('z')",
         StringUtils::SetRichTextSize("x", 12) + StringUtils::SetRichTextBold("y") +
             StringUtils::SetRichTextItalic("z")},
        {"local st = CS.Vmx.StringUtils.RichTextStyle.New('b'); st.styleParam = ''; return "
         "SU.SetRichText('x', {st, CS.Vmx.StringUtils.RichTextStyle.New('size', '9')})",
         [] {
             // The same two styles in the same order as the Lua row, where the parameter of 'b' is
             // set to an empty string by hand to match.
             const Vmx::RichTextStyle styles[] = {{"b", ""}, {"size", "9"}};
             return StringUtils::SetRichText("x", styles);
         }()},
        {"return tostring(SU.CheckStringChineseReg('鱼a')) .. tostring(SU.IsOnlyContainsChinese('鱼'))",
         std::string(StringUtils::CheckStringChineseReg("鱼a") ? "true" : "false") +
             (StringUtils::IsOnlyContainsChinese("鱼") ? "true" : "false")},
        {"return SU.FormatDateSize(2048, 1)", StringUtils::FormatDateSize(2048, 1)},
        {"return SU.StringReplace('a-b_c', {'-', '_'}, {'+', '='})", "a+b=c"},
        {"return SU.Base64ToString(SU.StringToBase64('渔夫'))", "渔夫"},
        // ColorUtils.
        {"return CS.Vmx.ColorUtils.ColorToHex({r = 1, g = 0, b = 0, a = 1})",
         Vmx::ColorUtils::ColorToHex({1, 0, 0, 1})},
        {"return ctext(CS.Vmx.ColorUtils.HexToColor('#3366CC'))",
         Color(Vmx::ColorUtils::HexToColor("#3366CC"))},
        {"return ctext(CS.Vmx.ColorUtils.Color(255, 0, 128, 255))",
         Color(Vmx::ColorUtils::Color(255, 0, 128, 255))},
        {"return ctext(CS.Vmx.ColorUtils.Color(0.5, 0.25, 1.0, 1.0))",
         Color(Vmx::ColorUtils::Color(0.5f, 0.25f, 1.0f, 1.0f))},
        {"return CS.Vmx.ColorUtils.GetHDRColorBrightness({r = 0.25, g = 0.5, b = 0.75, a = 1})",
         LuaNumber(Vmx::ColorUtils::GetHDRColorBrightness(sea))},
        {"return ctext(CS.Vmx.ColorUtils.Grey) .. ctext(CS.Vmx.ColorUtils.Translucent) .. "
         "ctext(CS.Vmx.ColorUtils.Red) .. ctext(CS.Vmx.ColorUtils.StageColor)",
         Color(Vmx::ColorUtils::Grey) + Color(Vmx::ColorUtils::Translucent) + Color(Vmx::ColorUtils::Red) +
             Color(Vmx::ColorUtils::StageColor)},
        // EnumUtils of a class that is no enum.
        {"return (pcall(CS.Vmx.EnumUtils.GetEnumDescription, CS.QString, 1))", "false"},
        // IdWorker and QString.
        {"local a = CS.IdWorker.NextId(); return math.type(a) == 'integer' and a > 0", "true"},
        {"return CS.IdWorker.IdString():match('^%x+$') ~= nil", "true"},
        {"return CS.IdWorker.sequenceBits .. ',' .. CS.IdWorker.maxSeq", "4,15"},
        {"return CS.QString.Format('{0}-{1,3}-{2}', {'a', 7, true})", "a-  7-True"},
        {"return CS.QString.Format('', {})", ""},
        {"return CS.QString.Concat('a', 'b') .. CS.QString.Concat('c', 'd', 'e')", "abcde"},
    });
}

}  // namespace
}  // namespace angler
