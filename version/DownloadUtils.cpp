// DownloadUtils log helpers and the safe-name rule.
#include "version/DownloadUtils.h"

#include "foundation/log/Log.h"
#include "foundation/util/PathUtility.h"

namespace angler {

namespace DownloadUtils {

void Info(std::string_view message) {
    Log::Info("{0}", Log::Lazy([&] { return "[更新] " + std::string(message); }));
}
void Warn(std::string_view message) {
    Log::Warn("{0}", Log::Lazy([&] { return "[更新] " + std::string(message); }));
}
void Error(std::string_view message) {
    Log::Error("{0}", Log::Lazy([&] { return "[更新] " + std::string(message); }));
}

bool IsSafeRelativeName(std::string_view name) { return PathUtility::IsSafeResourceName(name); }

std::string JoinUnderRoot(std::string_view root, std::string_view name) {
    if (!IsSafeRelativeName(name)) {
        Error("unsafe resource name refused: \"" + std::string(name) + "\"");
        return {};
    }
    std::string out(root);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace DownloadUtils

const char* DownloadEnum::ToString(Error_Type type) {
    switch (type) {
        case Error_Type::DL_File_Error: return "DL_File_Error";
        case Error_Type::DL_NetWork_Error: return "DL_NetWork_Error";
    }
    return "";
}

}  // namespace angler
