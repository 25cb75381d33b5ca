// PackedLuaFile: record layout, packing and unpacking over the envelope and the LZMA container.
#include "shell/script/PackedLuaFile.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"

namespace angler {

PackedLuaFile::ParseResult PackedLuaFile::ParseRecords(std::span<const uint8_t> data, const RecordFn& onRecord) {
    ParseResult r;
    size_t pos = 0;
    const size_t end = data.size();
    while (pos < end) {
        const size_t start = pos;
        // 7-bit length: at most 5 bytes for a 32-bit value.
        uint64_t nameLen = 0;
        int shift = 0;
        bool done = false;
        while (pos < end && shift <= 28) {
            uint8_t b = data[pos++];
            nameLen |= uint64_t(b & 0x7F) << shift;
            shift += 7;
            if ((b & 0x80) == 0) {
                done = true;
                break;
            }
        }
        if (!done || nameLen > uint64_t(std::numeric_limits<int32_t>::max()) || nameLen > end - pos) {
            r.status = ParseStatus::Truncated;
            r.offset = start;
            return r;
        }
        std::string_view name(reinterpret_cast<const char*>(data.data() + pos), static_cast<size_t>(nameLen));
        pos += static_cast<size_t>(nameLen);
        if (end - pos < 4) {
            r.status = ParseStatus::Truncated;
            r.offset = start;
            return r;
        }
        int32_t len = static_cast<int32_t>(uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                                           uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24);
        pos += 4;
        if (len < 0 || static_cast<size_t>(len) > end - pos) {
            r.status = ParseStatus::Truncated;
            r.offset = start;
            return r;
        }
        auto content = data.subspan(pos, static_cast<size_t>(len));
        pos += static_cast<size_t>(len);
        ++r.records;
        if (!onRecord(name, content)) {
            r.status = ParseStatus::Stopped;
            r.offset = start;
            return r;
        }
    }
    r.offset = pos;
    return r;
}

std::vector<uint8_t> PackedLuaFile::WriteRecords(const std::vector<Record>& records) {
    std::vector<uint8_t> out;
    for (const auto& rec : records) {
        if (rec.name.size() > size_t(std::numeric_limits<int32_t>::max()) ||
            rec.content.size() > size_t(std::numeric_limits<int32_t>::max())) {
            throw std::length_error("record too large for a packed Lua file: " + rec.name);
        }
        uint32_t n = static_cast<uint32_t>(rec.name.size());
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            out.push_back(b);
        } while (n);
        out.insert(out.end(), rec.name.begin(), rec.name.end());
        uint32_t len = static_cast<uint32_t>(rec.content.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(len >> (8 * i)));
        out.insert(out.end(), rec.content.begin(), rec.content.end());
    }
    return out;
}

std::vector<uint8_t> PackedLuaFile::Pack(const std::vector<Record>& records) {
    std::vector<uint8_t> raw = WriteRecords(records);
    std::vector<uint8_t> container;
    if (raw.empty()) {
        // The container of nothing: properties and a zero size.
        container.assign(std::begin(Utility::kLzmaProperties), std::end(Utility::kLzmaProperties));
        container.resize(Utility::kLzmaHeaderSize, 0);
    } else if (!Utility::Compress(raw, container)) {
        throw std::runtime_error("LZMA compression failed");
    }
    return Envelope::Seal(container, kKeyName, true);
}

std::optional<std::vector<uint8_t>> PackedLuaFile::Unpack(std::span<const uint8_t> file, std::string* error) {
    auto plain = Envelope::Open(file, kKeyName, true);
    if (!plain) {
        if (error) *error = "the envelope does not open (wrong key or damaged data)";
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    try {
        if (!Utility::Decompress(*plain, out)) {
            if (error) *error = "the LZMA container is empty or damaged";
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return out;
}

}  // namespace angler
