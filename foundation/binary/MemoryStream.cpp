#include "foundation/binary/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "foundation/binary/BinaryErrors.h"

namespace angler {

MemoryStream::MemoryStream(std::vector<uint8_t> data, bool writable) : data_(std::move(data)), writable_(writable) {}

MemoryStream::MemoryStream(std::span<const uint8_t> data, bool writable)
    : data_(data.begin(), data.end()), writable_(writable) {}

void MemoryStream::SetPosition(int64_t position) {
    if (position < 0) throw std::out_of_range("Non-negative number required. (Parameter 'value')");
    position_ = position;
}

void MemoryStream::SetCapacity(size_t capacity) {
    CheckWritable();
    if (capacity > data_.capacity()) data_.reserve(capacity);
}

size_t MemoryStream::Read(std::span<uint8_t> dest) {
    if (position_ >= Length() || dest.empty()) return 0;
    size_t n = std::min(dest.size(), static_cast<size_t>(Length() - position_));
    std::memcpy(dest.data(), data_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

int MemoryStream::ReadByte() {
    if (position_ >= Length()) return -1;
    return data_[static_cast<size_t>(position_++)];
}

void MemoryStream::Write(std::span<const uint8_t> bytes) {
    CheckWritable();
    if (bytes.empty()) return;
    size_t pos = static_cast<size_t>(position_);
    size_t end = pos + bytes.size();
    if (pos > data_.size()) data_.resize(pos);  // the gap a far position leaves reads as zeros
    // Overwrite what is there, append the rest (appending never zero-fills bytes about to be written).
    const size_t over = std::min(bytes.size(), data_.size() - pos);
    if (over) std::memcpy(data_.data() + pos, bytes.data(), over);
    data_.insert(data_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(over), bytes.end());
    position_ = static_cast<int64_t>(end);
}

void MemoryStream::WriteByte(uint8_t value) { Write(std::span<const uint8_t>(&value, 1)); }

void MemoryStream::SetLength(int64_t length) {
    CheckWritable();
    if (length < 0) throw std::out_of_range("Non-negative number required. (Parameter 'value')");
    data_.resize(static_cast<size_t>(length));
    position_ = std::min(position_, length);
}

std::vector<uint8_t> MemoryStream::Take() {
    std::vector<uint8_t> out = std::move(data_);
    data_.clear();
    position_ = 0;
    return out;
}

void MemoryStream::CheckWritable() const {
    if (!writable_) throw NotSupportedError("Stream does not support writing.");
}

}  // namespace angler
