// Fuzz target: the path tool's node-file reader (FishNodeFile::Parse). Any text must give a path or
// null with an error text naming a line, never a crash; a parsed path must write a node text that
// reads back, and whose second writing is the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "presentation/fishing/FishNodeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    angler::FishingDatasPtr path = angler::FishNodeFile::Parse(text, &error);
    if (!path) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    if (path->Datas.size() < 2 || path->Datas.size() > angler::FishNodeFile::kMaxNodes) std::abort();
    const std::string once = angler::FishNodeFile::Write(*path);
    angler::FishingDatasPtr back = angler::FishNodeFile::Parse(once, &error);
    if (!back || back->Datas.size() != path->Datas.size()) std::abort();
    if (angler::FishNodeFile::Write(*back) != once) std::abort();
    return 0;
}
