// UtilLua: adapters from script values to the helpers' C++ forms; overloads that C++ tells apart by
// type are told apart here by the Lua value's type.
#include "foundation/util/UtilLua.h"

#include <map>
#include <optional>
#include <stdexcept>

#include "engine/lua/Lua.h"
#include "foundation/util/ColorUtils.h"
#include "foundation/util/DirectoryUtils.h"
#include "foundation/util/FileUtils.h"
#include "foundation/util/FormatArgLua.h"
#include "foundation/util/IdWorker.h"
#include "foundation/util/MD5Helper.h"
#include "foundation/util/PathUtility.h"
#include "foundation/util/QString.h"
#include "foundation/util/StringUtils.h"

namespace angler {
namespace {

using engine::lua::LuaRef;
using Vmx::DirectoryUtils;
using Vmx::StringUtils;

std::map<std::string, std::function<std::string(int64_t)>>& Enums() {
    static auto* m = new std::map<std::string, std::function<std::string(int64_t)>>();
    return *m;
}

// The value of a script argument as T (a mismatch throws, and the call fails with it).
template <class T>
T As(const LuaRef& v) {
    auto core = v.LockState();
    if (!core) throw std::invalid_argument("the argument's Lua state is gone");
    lua_State* L = v.State();
    v.PushRef(L);
    try {
        T out = engine::lua::Stack<T>::Get(L, -1);
        lua_pop(L, 1);
        return out;
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
}

bool IsInteger(const LuaRef& v) {
    auto core = v.LockState();
    if (!core) return false;
    lua_State* L = v.State();
    v.PushRef(L);
    const bool yes = lua_isinteger(L, -1) != 0;
    lua_pop(L, 1);
    return yes;
}

void RegisterDirectoryUtils(engine::lua::Registry& r) {
    struct Tag {};
    using S = std::string;
    r.Class<Tag>("Vmx.DirectoryUtils")
        .Property("FO_DELETE", [] { return DirectoryUtils::FO_DELETE; })
        .Property("FOF_ALLOWUNDO", [] { return DirectoryUtils::FOF_ALLOWUNDO; })
        .Property("FOF_NOCONFIRMATION", [] { return DirectoryUtils::FOF_NOCONFIRMATION; })
        .Function(
            "UniformPath",
            [](S p, std::optional<bool> e) { return DirectoryUtils::UniformPath(p, e.value_or(false)); })
        .Function(
            "UniformPathR",
            [](S p, std::optional<bool> e) { return DirectoryUtils::UniformPathR(p, e.value_or(false)); })
        .Function("GetFolderPath", [](S p) { return DirectoryUtils::GetFolderPath(p); })
        .Function("GetFolderName", [](S p) { return DirectoryUtils::GetFolderName(p); })
        .Function("GetFilePathWithOutExt", [](S p) { return DirectoryUtils::GetFilePathWithOutExt(p); })
        .Function("GetExePath", [] { return DirectoryUtils::GetExePath(); })
        .Function("GetCurProjectPath", [] { return DirectoryUtils::GetCurProjectPath(); })
        .Function("GetEditorAssetsPath", [] { return DirectoryUtils::GetEditorAssetsPath(); })
        .Function("GetFilePathFromFileName",
                  [](S a, S b) { return DirectoryUtils::GetFilePathFromFileName(a, b); })
        .Function("GetPathFromFileName", [](S a, S b) { return DirectoryUtils::GetPathFromFileName(a, b); })
        .Function("GetRelPathToAssets", [](S p) { return DirectoryUtils::GetRelPathToAssets(p); })
        .Function("GetAllFilesInAssets", [](S p) { return DirectoryUtils::GetAllFilesInAssets(p); })
        .Function("GetFileListInPath",
                  [](S f, S p, int o) { return DirectoryUtils::GetFileListInPath(f, p, o); })
        .Function(
            "GetFolderListInPath",
            [](S f, S p, int o, bool self) { return DirectoryUtils::GetFolderListInPath(f, p, o, self); })
        .Function("GetFolderAndFile",
                  [](S f, S p, int o, bool self) { return DirectoryUtils::GetFolderAndFile(f, p, o, self); })
        .Function("GetNewFolderInPath", [](S f) { return DirectoryUtils::GetNewFolderInPath(f); })
        .Function("GetNewFolderNameInPath", [](S f) { return DirectoryUtils::GetNewFolderNameInPath(f); })
        .Function("GetPlatformName",
                  [](std::optional<engine::RuntimePlatform> p) {
                      return p ? DirectoryUtils::GetPlatformName(*p) : DirectoryUtils::GetPlatformName();
                  })
        .Property("GetFileProtocol", [] { return DirectoryUtils::GetFileProtocol(); })
        .Function("FileExistsWithDifferentCase",
                  [](S p) { return DirectoryUtils::FileExistsWithDifferentCase(p); })
        .Function("GetFileSize", [](S p) { return DirectoryUtils::GetFileSize(p); })
        .Function("ReadAllBytes", [](S p) { return DirectoryUtils::ReadAllBytes(p); })
        .Function("EnsurePath", [](S p) { DirectoryUtils::EnsurePath(p); })
        .Function("CopyFileTo", [](S a, S b, bool o) { DirectoryUtils::CopyFileTo(a, b, o); })
        .Function("CopyFileToFolder", [](S a, S b) { DirectoryUtils::CopyFileToFolder(a, b); })
        .Function("CopyFolderTo", [](S a, S b, bool c) { DirectoryUtils::CopyFolderTo(a, b, c); })
        .Function("DeleteFolder", [](S f) { DirectoryUtils::DeleteFolder(f); })
        .Function("IsOccupied", [](S p) { return DirectoryUtils::IsOccupied(p); })
        .Function("DeleteFilesInFolder",
                  [](S f, S p, int o) { DirectoryUtils::DeleteFilesInFolder(f, p, o); })
        .Function("EngineDeleteFilesInFolder",
                  [](S f, S p, int o) { DirectoryUtils::EngineDeleteFilesInFolder(f, p, o); })
        .Function("DeleteFilesInFolder_Trash", [](S f) { DirectoryUtils::DeleteFilesInFolder_Trash(f); })
        .Function("MatchPattern", [](S n, S p) { return DirectoryUtils::MatchPattern(n, p); });
}

void RegisterFiles(engine::lua::Registry& r) {
    using S = std::string;
    struct FileTag {};
    r.Class<FileTag>("Vmx.FileUtils")
        .Function("IsFileExists", [](S p) { return Vmx::FileUtils::IsFileExists(p); })
        .Function("ReadFromFile", [](S p) { return Vmx::FileUtils::ReadFromFile(p); })
        .Function("WriteToFile", [](S p, S t) { Vmx::FileUtils::WriteToFile(p, std::string_view(t)); })
        .Function("AddToFile", [](S p, std::vector<uint8_t> b) { Vmx::FileUtils::AddToFile(p, b); })
        .Function("GetFileNameByPath", [](S p) { return Vmx::FileUtils::GetFileNameByPath(p); });
    struct PathTag {};
    r.Class<PathTag>("PathUtility")
        .Function("EnsureExistDirectory", [](S p) { PathUtility::EnsureExistDirectory(p); })
        .Function("EnsureExistFileDirectory", [](S p) { PathUtility::EnsureExistFileDirectory(p); })
        .Function("EnsureNotExistDirectory", [](S p) { PathUtility::EnsureNotExistDirectory(p); })
        .Function("EnsureNotExistFileDirectory", [](S p) { PathUtility::EnsureNotExistFileDirectory(p); })
        .Function("EnsureNotExistFile", [](S p) { PathUtility::EnsureNotExistFile(p); })
        .Function("CopyFolder", [](S a, S b) { return PathUtility::CopyFolder(a, b); })
        .Function("CopyFlie", [](S a, S b) { return PathUtility::CopyFlie(a, b); });
    struct Md5Tag {};
    r.Class<Md5Tag>("MD5Helper")
        .Function("ComputeStringMD5", [](S t) { return MD5Helper::ComputeStringMD5(t); })
        .Function("ComputeStringSha1", [](S t) { return MD5Helper::ComputeStringSha1(t); })
        .Function("ComputeFileMD5",
                  [](S p, std::optional<bool> lower) {
                      return MD5Helper::ComputeFileMD5(p, lower.value_or(false));
                  })
        .Function("ComputeFileSha1", [](S p) { return MD5Helper::ComputeFileSha1(p); })
        .Function("GetMD5HashFromFile", [](S p) { return MD5Helper::GetMD5HashFromFile(p); })
        .Function("ByteArrayToHexString", [](std::vector<uint8_t> b, std::optional<bool> lower) {
            return MD5Helper::ByteArrayToHexString(b, lower.value_or(false));
        });
}

void RegisterStringUtils(engine::lua::Registry& r) {
    using S = std::string;
    struct Tag {};
    r.Class<Vmx::RichTextStyle>("Vmx.StringUtils.RichTextStyle")
        .Function("New",
                  [](std::optional<S> type, std::optional<S> param) {
                      return std::make_shared<Vmx::RichTextStyle>(
                          Vmx::RichTextStyle{type.value_or(""), param.value_or("")});
                  })
        .Field("styleType", &Vmx::RichTextStyle::styleType)
        .Field("styleParam", &Vmx::RichTextStyle::styleParam);
    r.Class<Tag>("Vmx.StringUtils")
        .Function("FormatJsonString", [](S s) { return StringUtils::FormatJsonString(s); })
        .Function("Wrap", [](S s) { return StringUtils::Wrap(s); })
        .Function("WrapSlash", [](S s) { return StringUtils::WrapSlash(s); })
        .Function("WrapSpace", [](S s) { return StringUtils::WrapSpace(s); })
        .Function("FormatStr", [](S s) { return StringUtils::FormatStr(s); })
        .Function("SplitStringFromNum", [](S s, int n) { return StringUtils::SplitStringFromNum(s, n); })
        .Function("SubString", [](S s, int i, int n) { return StringUtils::SubString(s, i, n); })
        .Function("ToUint32", [](S s) { return StringUtils::ToUint32(s); })
        .Function("ToInt32",
                  [](S s, std::optional<int> base) {
                      return base ? StringUtils::ToInt32(s, *base) : StringUtils::ToInt32(s);
                  })
        .Function("ToInt64", [](S s) { return StringUtils::ToInt64(s); })
        .Function("ToDouble", [](S s) { return StringUtils::ToDouble(s); })
        .Function("ToFloat", [](S s) { return StringUtils::ToFloat(s); })
        .Function("ToBool", [](S s, bool v) { return StringUtils::ToBool(s, v); })
        // SetRichTextColor(text, "#hex") or SetRichTextColor(text, {r, g, b, a}).
        .Function("SetRichTextColor",
                  [](S s, LuaRef color) {
                      if (color.Type() == LUA_TTABLE)
                          return StringUtils::SetRichTextColor(s, As<engine::Color>(color));
                      return StringUtils::SetRichTextColor(s, As<std::string>(color));
                  })
        .Function("SetRichTextSize", [](S s, int n) { return StringUtils::SetRichTextSize(s, n); })
        .Function("SetRichTextBold", [](S s) { return StringUtils::SetRichTextBold(s); })
        .Function("SetRichTextItalic", [](S s) { return StringUtils::SetRichTextItalic(s); })
        .Function("SetRichText",
                  [](S s, std::vector<std::shared_ptr<Vmx::RichTextStyle>> styles) {
                      std::vector<Vmx::RichTextStyle> v;
                      for (const auto& st : styles)
                          if (st) v.push_back(*st);
                      return StringUtils::SetRichText(s, v);
                  })
        .Function("CheckStringChineseReg", [](S s) { return StringUtils::CheckStringChineseReg(s); })
        .Function("IsOnlyContainsChinese", [](S s) { return StringUtils::IsOnlyContainsChinese(s); })
        .Function("FormatDateSize", [](float s, int round) { return StringUtils::FormatDateSize(s, round); })
        .Function("StringReplace", [](S s, std::vector<S> from,
                                      std::vector<S> to) { return StringUtils::StringReplace(s, from, to); })
        .Function("StringToBase64", [](S s) { return StringUtils::StringToBase64(s); })
        .Function("Base64ToString", [](S s) { return StringUtils::Base64ToString(s); });
}

void RegisterColorsEnumsIdsAndQString(engine::lua::Registry& r) {
    struct ColorTag {};
    using Vmx::ColorUtils;
    r.Class<ColorTag>("Vmx.ColorUtils")
        .Function("ColorToHex", [](engine::Color c) { return ColorUtils::ColorToHex(c); })
        .Function("HexToColor", [](std::string s) { return ColorUtils::HexToColor(s); })
        // Color(r, g, b, a): integers are 0..255 channels, other numbers 0..1 channels.
        .Function("Color",
                  [](LuaRef r_, LuaRef g, LuaRef b, LuaRef a) {
                      if (IsInteger(r_) && IsInteger(g) && IsInteger(b) && IsInteger(a)) {
                          return ColorUtils::Color(As<int>(r_), As<int>(g), As<int>(b), As<int>(a));
                      }
                      return ColorUtils::Color(As<float>(r_), As<float>(g), As<float>(b), As<float>(a));
                  })
        .Function("GetHDRColorBrightness",
                  [](engine::Color c) { return ColorUtils::GetHDRColorBrightness(c); })
        .Property("Grey", [] { return ColorUtils::Grey; })
        .Property("Translucent", [] { return ColorUtils::Translucent; })
        .Property("Red", [] { return ColorUtils::Red; })
        .Property("StageColor", [] { return ColorUtils::StageColor; });

    struct EnumTag {};
    r.Class<EnumTag>("Vmx.EnumUtils")
        .Function("GetEnumDescription", [](engine::lua::HostClass cls, int64_t value) {
            auto it = cls.info ? Enums().find(cls.info->name) : Enums().end();
            if (it == Enums().end()) throw std::invalid_argument("not an enum class known to scripts");
            return it->second(value);
        });

    struct IdTag {};
    r.Class<IdTag>("IdWorker")
        .Function("NextId", [] { return IdWorker::NextId(); })
        .Function("IdString", [] { return IdWorker::IdString(); })
        .Property("sequenceBits", [] { return IdWorker::sequenceBits; })
        .Property("maxSeq", [] { return IdWorker::maxSeq; });

    struct QTag {};
    r.Class<QTag>("QString")
        .Function("Format",
                  [](std::string format, std::optional<engine::lua::LuaTable> args) {
                      return QString::Format(format, FormatArgsFromLua(args));
                  })
        .Function("Concat", [](std::string a, std::string b, std::optional<std::string> c) {
            return c ? QString::Concat(a, b, *c) : QString::Concat(a, b);
        });
}

}  // namespace

void AddLuaEnum(const std::string& className, std::function<std::string(int64_t)> describe) {
    Enums()[className] = std::move(describe);
}

void RegisterUtilLua(engine::lua::Registry& r) {
    RegisterDirectoryUtils(r);
    RegisterFiles(r);
    RegisterStringUtils(r);
    RegisterColorsEnumsIdsAndQString(r);
}

}  // namespace angler
