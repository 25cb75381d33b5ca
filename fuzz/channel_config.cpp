// Fuzz target: the "ChannelID" JSON reader. Any text must give a record or an error, never a crash,
// and a record's version-file type must be one of the three formats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/config/ChannelConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    angler::ChannelConfigReadResult r = angler::ReadChannelConfigJson(text);
    if (r.config) {
        auto t = static_cast<int32_t>(r.config->GetVersionFileType());
        if (t < 0 || t > 2) std::abort();
        (void)r.config->GetDomainConfig();
        (void)r.config->GetChannelId("ios");
    } else if (r.error.empty()) {
        std::abort();
    }
    return 0;
}
