// BinaryReader / BinaryWriter: little-endian readers and writers of the primitive binary forms
// (bytes, fixed-width integers, floats, 7-bit-length strings) over byte arrays. The system's file
// formats are built from these plus BinaryExtension. Reads past the end raise EndOfStreamError and
// never allocate from an untrusted length before checking it against the data that is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class BinaryReader {
public:
    explicit BinaryReader(std::span<const uint8_t> data) : data_(data) {}

    size_t Position() const { return position_; }
    void Seek(size_t position);
    size_t Length() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - position_; }

    uint8_t ReadByte();
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    bool ReadBoolean() { return ReadByte() != 0; }
    // Exactly count bytes, or EndOfStreamError with nothing consumed.
    std::vector<uint8_t> ReadBytes(size_t count);
    std::span<const uint8_t> ReadSpan(size_t count);
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // The ordinary string read: a 7-bit encoded byte count, then that many UTF-8 bytes (invalid
    // sequences become U+FFFD). A negative count is an IOError.
    std::string ReadString();

private:
    std::span<const uint8_t> Take(size_t count);

    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

class BinaryWriter {
public:
    // Appends to its own buffer.
    BinaryWriter() : out_(&own_) {}
    // Appends to the caller's buffer, which must outlive the writer.
    explicit BinaryWriter(std::vector<uint8_t>& out) : out_(&out) {}
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    const std::vector<uint8_t>& Data() const { return *out_; }
    std::vector<uint8_t> Take() { return std::move(*out_); }
    size_t Length() const { return out_->size(); }

    void Write(uint8_t value) { out_->push_back(value); }
    void WriteByte(uint8_t value) { out_->push_back(value); }
    void WriteBoolean(bool value) { out_->push_back(value ? 1 : 0); }
    void WriteBytes(std::span<const uint8_t> bytes) { out_->insert(out_->end(), bytes.begin(), bytes.end()); }
    void WriteInt16(int16_t value) { WriteLE(static_cast<uint16_t>(value), 2); }
    void WriteUInt16(uint16_t value) { WriteLE(value, 2); }
    void WriteInt32(int32_t value) { WriteLE(static_cast<uint32_t>(value), 4); }
    void WriteUInt32(uint32_t value) { WriteLE(value, 4); }
    void WriteInt64(int64_t value) { WriteLE(static_cast<uint64_t>(value), 8); }
    void WriteUInt64(uint64_t value) { WriteLE(value, 8); }
    void WriteSingle(float value);
    void WriteDouble(double value);
    // The ordinary string write: 7-bit encoded byte count, then the bytes of the UTF-8 text.
    void WriteString(std::string_view text);

private:
    void WriteLE(uint64_t value, int bytes);

    std::vector<uint8_t> own_;
    std::vector<uint8_t>* out_;
};

}  // namespace angler
