// Fuzz target: the game-folder choice from a "dirs.txt" text (EnvHelper::GameNameFromDirsText). Any
// text must give a name or none, never a crash; a name is one trimmed line of the text and never one
// of the folders the rule passes over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/EnvHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = angler::EnvHelper::GameNameFromDirsText(text);
    if (name.empty()) return 0;
    if (name.find('\n') != std::string::npos || text.find(name) == std::string_view::npos) std::abort();
    if (name == "vmx" || name == "platform_zkt" || name == "updater") std::abort();
    const unsigned char first = static_cast<unsigned char>(name.front());
    const unsigned char last = static_cast<unsigned char>(name.back());
    if (first == ' ' || first == '\t' || first == '\r' || last == ' ' || last == '\t' || last == '\r') std::abort();
    return 0;
}
