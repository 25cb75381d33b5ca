// DownloadUtils: the update log helpers of the bundle version manager ("[更新] " in front, through
// Log at info, warning or error level) and DownloadEnum's Error_Type. Also the path rule every file
// name taken from a list, a journal or a script must pass before it is joined to a root folder.
// Any thread. Does not: download (DownloaderManager does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/log/Log.h"

namespace angler {

namespace DownloadUtils {
void Info(std::string_view message);
void Warn(std::string_view message);
void Error(std::string_view message);
// The same with a message made only when its level is on: Info([&] { return "..." + name; }).
template <class F>
requires std::is_invocable_v<F&>
void Info(F&& make) {
    if (Log::IsEnabled(LogMessageType::MSG_INFO)) Info(std::string_view(std::string(make())));
}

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
