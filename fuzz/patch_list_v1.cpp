// Fuzz target: the patch system's V1 resource-list reader on arbitrary bytes. A damaged list must
// give false, never crash, hang or allocate from a declared count.
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/binary/LzmaContainer.h"
#include "patch/PatchVersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool capped = [] {
        angler::Utility::SetMaxDecompressedSize(uint64_t{1} << 24);
        return true;
    }();
    (void)capped;
    angler::PatchVersionInfo list;
    list.ParseBytes(std::span<const uint8_t>(data, size), 1);
    return 0;
}
