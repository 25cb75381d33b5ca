// Fuzz target: the encoded log file reader (Log::ReadDecodingLog: Base64 lines decoded, other lines
// kept) and the Base64 line decoder under it. A damaged file must decode what it can into
// "<file>.txt" beside it, never crash; a decoded line must encode and decode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = (fuzz::Folder() / "game.log").string();
    fuzz::WriteFile(path, text);
    angler::Log::ReadDecodingLog(path).wait();
    // The first line alone, through the decoder the reader uses.
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string decoded = angler::Vmx::StringUtils::Base64ToString(line);
    if (!decoded.empty() && angler::Vmx::StringUtils::Base64ToString(angler::Vmx::StringUtils::StringToBase64(decoded)) != decoded)
        std::abort();
    return 0;
}
