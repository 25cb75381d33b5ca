// UtilLua: the scripts' view of the foundation's text, path, file, digest, colour, enum and id
// helpers, under CS: Vmx.DirectoryUtils (all but CopyFileToFolderAsync), Vmx.FileUtils, PathUtility,
// MD5Helper, Vmx.StringUtils (all but GetEnum) with Vmx.StringUtils.RichTextStyle, Vmx.ColorUtils,
// Vmx.EnumUtils (GetEnumDescription of a registered enum class and a value), IdWorker and QString
// (Format with an argument sequence, Concat). Colours travel as {r, g, b, a} tables.
// Main thread only (as every binding). Does not offer StringUtility (kept from scripts) or
// QString.GetShareStringBuilder (scripts have no text builder to hold).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterUtilLua(engine::lua::Registry& r);

// Makes an enum class that a registration put under CS known to Vmx.EnumUtils.GetEnumDescription:
// describe answers a value's description (its name when it has none, its number when it has no name).
void AddLuaEnum(const std::string& className, std::function<std::string(int64_t)> describe);

}  // namespace angler
