// MemoryStream: a growable in-memory byte stream with a read/write position, the unit the LZMA
// container and the envelope work between. Writing past the end extends it; a stream made
// read-only refuses writes. Not thread-safe: one stream belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace angler {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> data, bool writable = true);
    explicit MemoryStream(std::span<const uint8_t> data, bool writable = true);

    int64_t Length() const { return static_cast<int64_t>(data_.size()); }
    int64_t Position() const { return position_; }
    // Any non-negative position is allowed; reading there gives nothing, writing there zero-fills.
    void SetPosition(int64_t position);
    size_t Capacity() const { return data_.capacity(); }
    void SetCapacity(size_t capacity);
    bool CanWrite() const { return writable_; }

    // Reads up to dest.size() bytes from the position; returns how many were read.
    size_t Read(std::span<uint8_t> dest);
    // The next byte, or -1 at the end.
    int ReadByte();
    void Write(std::span<const uint8_t> bytes);
    void WriteByte(uint8_t value);
    void Flush() {}
    void SetLength(int64_t length);

    // The whole content, independent of the position.
    const std::vector<uint8_t>& Buffer() const { return data_; }
    std::vector<uint8_t> ToArray() const { return data_; }
    // Hands the content out and leaves the stream empty.
    std::vector<uint8_t> Take();

private:
    void CheckWritable() const;

    std::vector<uint8_t> data_;
    int64_t position_ = 0;
    bool writable_ = true;
};

}  // namespace angler
