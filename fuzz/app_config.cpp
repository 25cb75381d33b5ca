// Fuzz target: the launcher's command-line decoding ("AppConfig:" arguments in Base64). The bytes
// are split at NUL into arguments (each given the "AppConfig:" prefix when the first byte is odd);
// the second bit picks the Windows player's rule. Any arguments must give a text or an empty one
// with a failure each, never a crash; a decoded payload must encode and decode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/StringUtils.h"
#include "fuzz/FuzzSupport.h"
#include "shell/Launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::QuietLogs();
    const bool prefix = data[0] & 1;
    const auto platform = (data[0] & 2) ? engine::RuntimePlatform::WindowsPlayer : engine::RuntimePlatform::Android;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> args;
    for (;;) {
        const size_t nul = rest.find('\0');
        args.push_back((prefix ? "AppConfig:" : "") + std::string(rest.substr(0, nul)));
        if (nul == std::string_view::npos) break;
        rest.remove_prefix(nul + 1);
    }
    std::vector<std::string> failures;
    (void)angler::Launcher::ReadCommandLine(args, platform, &failures);
    for (const auto& f : failures)
        if (f.empty()) std::abort();
    for (const auto& arg : args) {
        std::string_view payload = arg;
        if (payload.starts_with("AppConfig:")) payload.remove_prefix(10);
        auto decoded = angler::Launcher::DecodeBase64(payload);
        if (!decoded) continue;
        const std::string again = angler::Vmx::StringUtils::Base64Encode(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(decoded->data()), decoded->size()));
        auto back = angler::Launcher::DecodeBase64(again);
        if (!back || *back != *decoded) std::abort();
    }
    return 0;
}
