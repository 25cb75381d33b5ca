// Fuzz target: the packed Lua file reader. First byte even: the bytes are records (the split alone);
// odd: a whole file (envelope, LZMA container, then the split). Malformed data must end in a
// Truncated status or a refused file, never a crash, an out-of-bounds read or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/binary/LzmaContainer.h"
#include "shell/script/PackedLuaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool capped = (angler::Utility::SetMaxDecompressedSize(uint64_t{64} << 20), true);
    (void)capped;
    std::span<const uint8_t> input(data + 1, size - 1);
    size_t total = 0;
    auto count = [&](std::string_view name, std::span<const uint8_t> content) {
        total += name.size() + content.size();
        return true;
    };
    if ((data[0] & 1) == 0) {
        angler::PackedLuaFile::ParseRecords(input, count);
    } else if (auto plain = angler::PackedLuaFile::Unpack(input)) {
        angler::PackedLuaFile::ParseRecords(*plain, count);
    }
    return total > size * 1024 ? 1 : 0;
}
