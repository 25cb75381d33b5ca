// Fuzz target: a reply's Content-Range text as the download manager reads it before it appends a
// body to a partial file (ParseContentRange). Any text gives a range or none, never a crash; a range
// never ends before it starts, and a known total always lies past its last byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/net/DownloadManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto range = angler::ParseContentRange(text);
    if (!range) return 0;
    if (range->first < 0 || range->last < range->first) std::abort();
    if (range->total != -1 && range->total <= range->last) std::abort();
    return 0;
}
