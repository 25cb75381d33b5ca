#include "foundation/crypto/Envelope.h"

#include "foundation/crypto/EncryptConfig.h"
#include "foundation/crypto/Xxtea.h"

namespace angler {

std::vector<uint8_t> Envelope::Seal(std::span<const uint8_t> plaintext, std::string_view name, bool withHeader) {
    std::vector<uint8_t> cipher = Xxtea::Encrypt(plaintext, EncryptConfig::GetKey(name));
    return withHeader ? EncryptConfig::AddMagicHeader(cipher) : cipher;
}

std::optional<std::vector<uint8_t>> Envelope::Open(std::span<const uint8_t> file, std::string_view name,
                                                   bool withHeader) {
    if (withHeader) {
        if (file.size() <= EncryptConfig::kHeaderSize) return Xxtea::Decrypt(file, EncryptConfig::GetKey(name));
        return Xxtea::Decrypt(file.subspan(EncryptConfig::kHeaderSize), EncryptConfig::GetKey(name));
    }
    return Xxtea::Decrypt(file, EncryptConfig::GetKey(name));
}

}  // namespace angler
