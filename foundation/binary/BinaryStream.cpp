#include "foundation/binary/BinaryStream.h"

#include <bit>
#include <cstring>

#include "foundation/binary/BinaryErrors.h"
#include "foundation/binary/BinaryExtension.h"
#include "foundation/util/Converter.h"

namespace angler {

void BinaryReader::Seek(size_t position) {
    if (position > data_.size()) throw EndOfStreamError();
    position_ = position;
}

std::span<const uint8_t> BinaryReader::Take(size_t count) {
    if (count > Remaining()) throw EndOfStreamError();
    auto s = data_.subspan(position_, count);
    position_ += count;
    return s;
}

uint8_t BinaryReader::ReadByte() { return Take(1)[0]; }

std::vector<uint8_t> BinaryReader::ReadBytes(size_t count) {
    auto s = Take(count);
    return {s.begin(), s.end()};
}

std::span<const uint8_t> BinaryReader::ReadSpan(size_t count) { return Take(count); }

namespace {
uint64_t LE(std::span<const uint8_t> s) {
    uint64_t v = 0;
    for (size_t i = 0; i < s.size(); ++i) v |= static_cast<uint64_t>(s[i]) << (8 * i);
    return v;
}
}  // namespace

int16_t BinaryReader::ReadInt16() { return static_cast<int16_t>(LE(Take(2))); }
uint16_t BinaryReader::ReadUInt16() { return static_cast<uint16_t>(LE(Take(2))); }
int32_t BinaryReader::ReadInt32() { return static_cast<int32_t>(LE(Take(4))); }
uint32_t BinaryReader::ReadUInt32() { return static_cast<uint32_t>(LE(Take(4))); }
int64_t BinaryReader::ReadInt64() { return static_cast<int64_t>(LE(Take(8))); }
uint64_t BinaryReader::ReadUInt64() { return LE(Take(8)); }
float BinaryReader::ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
double BinaryReader::ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

std::string BinaryReader::ReadString() {
    int32_t length = BinaryExtension::Read7BitEncodedInt32(*this);
    if (length < 0) throw IOError("Invalid string length: " + std::to_string(length) + ".");
    if (length == 0) return {};
    return GameEngine::Utility::Converter::DecodeUtf8(Take(static_cast<size_t>(length)));
}

void BinaryWriter::WriteLE(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void BinaryWriter::WriteSingle(float value) { WriteUInt32(std::bit_cast<uint32_t>(value)); }
void BinaryWriter::WriteDouble(double value) { WriteUInt64(std::bit_cast<uint64_t>(value)); }

void BinaryWriter::WriteString(std::string_view text) {
    if (text.size() > 0x7FFFFFFFu) throw IOError("The string is too long.");
    BinaryExtension::Write7BitEncodedInt32(*this, static_cast<int32_t>(text.size()));
    WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace angler
