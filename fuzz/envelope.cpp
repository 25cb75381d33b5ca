// Fuzz target: opening the encrypted-file envelope (with and without its header) on arbitrary
// bytes, and the seal/open round trip on the same bytes taken as plaintext.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/crypto/Envelope.h"
#include "foundation/crypto/XorEncrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    auto a = angler::Envelope::Open(in, "fuzz");
    auto b = angler::Envelope::Open(in, "fuzz", false);
    if (a && a->size() > size) __builtin_trap();
    if (b && b->size() > size) __builtin_trap();
    auto sealed = angler::Envelope::Seal(in, "fuzz");
    auto opened = angler::Envelope::Open(sealed, "fuzz");
    if (!opened || !std::equal(opened->begin(), opened->end(), in.begin(), in.end())) __builtin_trap();
    std::vector<uint8_t> copy(in.begin(), in.end());
    angler::XorEncrypt::Xor256(copy, "fuzz");
    angler::XorEncrypt::Xor256(copy, "fuzz");
    if (!std::equal(copy.begin(), copy.end(), in.begin(), in.end())) __builtin_trap();
    return 0;
}
