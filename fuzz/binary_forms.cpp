// Fuzz target: the 7-bit integer and string readers. The first byte picks a sequence of reads;
// malformed data must end in IOError / EndOfStreamError, never a crash or a huge allocation.
#include <cstddef>
#include <cstdint>

#include "foundation/binary/BinaryErrors.h"
#include "foundation/binary/BinaryExtension.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t program = data[0];
    angler::BinaryReader reader({data + 1, size - 1});
    const uint8_t key[4] = {0x13, 0x37, 0xC0, 0xDE};
    try {
        for (int step = 0; step < 64 && reader.Remaining() > 0; ++step) {
            switch ((program >> (2 * (step % 4))) & 3) {
                case 0: angler::BinaryExtension::Read7BitEncodedInt32(reader); break;
                case 1: angler::BinaryExtension::Read7BitEncodedInt64(reader); break;
                case 2: reader.ReadString(); break;
                case 3: angler::BinaryExtension::ReadEncryptedString(reader, key); break;
            }
        }
    } catch (const angler::IOError&) {
    }
    return 0;
}
