#include "foundation/crypto/EncryptConfig.h"

#include <cstring>

namespace angler {
namespace {

// Format constants (see the header comment). Changing any of them makes every existing resource
// file unreadable: respack and all readers take them from here.
constexpr char kMagic[] = "@AnglerEnvelope/v1+xxtea";
static_assert(sizeof kMagic - 1 == EncryptConfig::kHeaderSize, "the envelope header is 24 bytes");
constexpr char kSalt[] = "Fq7w";
static_assert(sizeof kSalt - 1 == 4, "the salt is 4 characters");
constexpr char kSeparator = '|';

}  // namespace

const std::array<uint8_t, EncryptConfig::kHeaderSize>& EncryptConfig::MagicCode() {
    static const std::array<uint8_t, kHeaderSize> code = [] {
        std::array<uint8_t, kHeaderSize> a{};
        std::memcpy(a.data(), kMagic, kHeaderSize);
        return a;
    }();
    return code;
}

const std::string& EncryptConfig::MagicCodeStr() {
    static const std::string text(kMagic, kHeaderSize);
    return text;
}

const std::string& EncryptConfig::Salt() {
    static const std::string salt(kSalt);
    return salt;
}

char EncryptConfig::Separator() { return kSeparator; }

std::string EncryptConfig::GetKey(std::string_view name) {
    std::string key;
    key.reserve(4 + 2 + name.size() + kHeaderSize);
    key.append(Salt()).push_back(kSeparator);
    key.append(name).push_back(kSeparator);
    key.append(MagicCodeStr());
    return key;
}

std::vector<uint8_t> EncryptConfig::AddMagicHeader(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + bytes.size());
    out.insert(out.end(), MagicCode().begin(), MagicCode().end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> EncryptConfig::RemoveMagicHeader(std::vector<uint8_t> bytes) {
    if (bytes.size() <= kHeaderSize) return bytes;
    bytes.erase(bytes.begin(), bytes.begin() + kHeaderSize);
    return bytes;
}

}  // namespace angler
