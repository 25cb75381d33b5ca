// DownloadUtils: the update log helpers of the bundle version manager ("[更新] " in front, through
// Log at info, warning or error level) and DownloadEnum's Error_Type. Also the path rule every file
// name taken from a list, a journal or a script must pass before it is joined to a root folder.
// Does not: download (DownloaderManager does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace angler {

namespace DownloadUtils {
void Info(std::string_view message);
void Warn(std::string_view message);
void Error(std::string_view message);

// True when `name` is a relative path that stays inside any root it is joined to
// (PathUtility::IsSafeResourceName, the rule the patch lists use too).
bool IsSafeRelativeName(std::string_view name);
// root + "/" + name, or "" when the name is not safe (logged as an error).
std::string JoinUnderRoot(std::string_view root, std::string_view name);
}  // namespace DownloadUtils

struct DownloadEnum {
    enum class Error_Type : int32_t { DL_File_Error = 10001, DL_NetWork_Error = 10002 };
    static const char* ToString(Error_Type type);
};

}  // namespace angler
