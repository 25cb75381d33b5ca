// Bundle byte form: writer and checked parser (see AssetBundleFormat.h). The engine sits below the
// foundation, so the small cursor and writer here are its own.
#include "engine/asset/AssetBundleFormat.h"

#include <png.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> d) : d_(d) {}
    size_t remaining() const { return d_.size() - pos_; }
    uint8_t U8() {
        Need(1);
        return d_[pos_++];
    }
    uint64_t LE(int n) {
        Need(static_cast<size_t>(n));
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(d_[pos_ + i]) << (8 * i);
        pos_ += static_cast<size_t>(n);
        return v;
    }
    float F32() {
        uint32_t bits = static_cast<uint32_t>(LE(4));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint64_t Var() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = U8();
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Damaged("a 7-bit integer is too long");
    }
    // A count of elements that each take at least minBytes: never more than the bytes left allow.
    size_t Count(size_t minBytes) {
        uint64_t n = Var();
        if (minBytes == 0) minBytes = 1;
        if (n > remaining() / minBytes) throw Damaged("a count is larger than the data that remains");
        return static_cast<size_t>(n);
    }
    std::span<const uint8_t> Bytes(size_t n) {
        Need(n);
        auto s = d_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::string Str() {
        uint64_t n = Var();
        if (n > remaining()) throw Damaged("a string is longer than the data that remains");
        auto s = Bytes(static_cast<size_t>(n));
        return std::string(s.begin(), s.end());
    }

private:
    void Need(size_t n) const {
        if (n > remaining()) throw Damaged("the data ends too early");
    }
    std::span<const uint8_t> d_;
    size_t pos_ = 0;
};

class Out {
public:
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void LE(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        LE(bits, 4);
    }
    void Var(uint64_t v) {
        while (v >= 0x80) {
            b.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        b.push_back(static_cast<uint8_t>(v));
    }
    void Str(std::string_view s) {
        Var(s.size());
        b.insert(b.end(), s.begin(), s.end());
    }
    void Bytes(std::span<const uint8_t> s) { b.insert(b.end(), s.begin(), s.end()); }
};

void WriteNode(Out& o, const PrefabNode& n) {
    o.Str(n.name);
    o.U8(n.active ? 1 : 0);
    o.LE(static_cast<uint32_t>(n.layer), 4);
    o.Str(n.tag);
    o.F32(n.position.x), o.F32(n.position.y), o.F32(n.position.z);
    o.F32(n.rotation.x), o.F32(n.rotation.y), o.F32(n.rotation.z), o.F32(n.rotation.w);
    o.F32(n.scale.x), o.F32(n.scale.y), o.F32(n.scale.z);
    o.Var(n.children.size());
    for (const auto& c : n.children) WriteNode(o, c);
}

// Smallest node: empty name (1), active (1), layer (4), empty tag (1), 10 floats (40), no children (1).
constexpr size_t kMinNodeBytes = 48;

PrefabNode ReadNode(Cursor& c, int depth) {
    if (depth > AssetBundleFormat::kMaxNodeDepth) throw Damaged("objects are nested too deeply");
    PrefabNode n;
    n.name = c.Str();
    n.active = c.U8() != 0;
    n.layer = static_cast<int32_t>(static_cast<uint32_t>(c.LE(4)));
    n.tag = c.Str();
    n.position = {c.F32(), c.F32(), c.F32()};
    float x = c.F32(), y = c.F32(), z = c.F32(), w = c.F32();
    n.rotation = Quaternion(x, y, z, w);
    n.scale = {c.F32(), c.F32(), c.F32()};
    size_t count = c.Count(kMinNodeBytes);
    for (size_t i = 0; i < count; ++i) n.children.push_back(ReadNode(c, depth + 1));
    return n;
}

// Slicing-by-8 tables: the check runs over every byte of every bundle opened.
struct CrcTables {
    std::array<std::array<uint32_t, 256>, 8> t{};
    CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i) {
            for (size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xff];
        }
    }
};

}  // namespace

uint32_t AssetBundleFormat::Crc32(std::span<const uint8_t> bytes) {
    static const CrcTables tables;
    const auto& t = tables.t;
    uint32_t c = 0xFFFFFFFFu;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    while (n >= 8) {
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) c = t[0][(c ^ *p++) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> AssetBundleFormat::Write(const BundleData& bundle) {
    Out body;
    body.Str(bundle.name);
    body.Var(bundle.dependencies.size());
    for (const auto& d : bundle.dependencies) body.Str(d);
    body.Var(bundle.assets.size());
    for (const auto& a : bundle.assets) {
        body.Str(a.name);
        body.U8(static_cast<uint8_t>(a.kind));
        body.Var(a.payload.size());
        body.Bytes(a.payload);
    }
    body.Var(bundle.scenes.size());
    for (const auto& s : bundle.scenes) {
        body.Str(s.name);
        body.Var(s.roots.size());
        for (const auto& r : s.roots) WriteNode(body, r);
    }
    Out all;
    all.LE(kMagic, 4);
    all.LE(kVersion, 2);
    all.LE(0, 2);
    all.LE(body.b.size(), 8);
    all.LE(Crc32(body.b), 4);
    all.Bytes(body.b);
    return std::move(all.b);
}

std::vector<uint8_t> AssetBundleFormat::WriteSingleFile(const BundleData& bundle) {
    static constexpr char kLead[] = "ANGBFILE";
    std::vector<uint8_t> out(kLead, kLead + kSingleFileOffset);
    auto b = Write(bundle);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::optional<AssetBundleFormat::Header> AssetBundleFormat::ReadHeader(std::span<const uint8_t> bytes,
                                                                       std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::optional<Header>{};
    };
    if (bytes.size() < kHeaderSize) return fail("the data is shorter than a bundle header");
    Cursor c(bytes.first(kHeaderSize));
    if (c.LE(4) != kMagic) return fail("not a bundle (wrong magic)");
    Header h;
    h.version = static_cast<uint16_t>(c.LE(2));
    c.LE(2);
    h.bodyLength = c.LE(8);
    h.crc = static_cast<uint32_t>(c.LE(4));
    if (h.version != kVersion) return fail("unknown bundle format version");
    return h;
}

std::optional<BundleData> AssetBundleFormat::Parse(std::span<const uint8_t> bytes, uint32_t crc, std::string* error) {
    auto h = ReadHeader(bytes, error);
    if (!h) return std::nullopt;
    if (h->bodyLength > bytes.size() - kHeaderSize) {
        if (error) *error = "the bundle is truncated";
        return std::nullopt;
    }
    auto body = bytes.subspan(kHeaderSize, static_cast<size_t>(h->bodyLength));
    if (Crc32(body) != h->crc) {
        if (error) *error = "the bundle's checksum does not match its data";
        return std::nullopt;
    }
    if (crc != 0 && crc != h->crc) {
        if (error) *error = "the bundle's checksum differs from the one asked for";
        return std::nullopt;
    }
    return ParseBody(body, error);
}

std::optional<BundleData> AssetBundleFormat::ParseBody(std::span<const uint8_t> body, std::string* error) {
    try {
        Cursor c(body);
        BundleData d;
        d.name = c.Str();
        size_t deps = c.Count(1);
        for (size_t i = 0; i < deps; ++i) d.dependencies.push_back(c.Str());
        size_t assets = c.Count(3);
        for (size_t i = 0; i < assets; ++i) {
            BundleAssetData a;
            a.name = c.Str();
            uint8_t kind = c.U8();
            if (kind < 1 || kind > 5) throw Damaged("unknown asset kind");
            a.kind = static_cast<AssetKind>(kind);
            uint64_t n = c.Var();
            if (n > c.remaining()) throw Damaged("an asset is longer than the data that remains");
            auto p = c.Bytes(static_cast<size_t>(n));
            a.payload.assign(p.begin(), p.end());
            d.assets.push_back(std::move(a));
        }
        size_t scenes = c.Count(2);
        for (size_t i = 0; i < scenes; ++i) {
            BundleSceneData s;
            s.name = c.Str();
            size_t roots = c.Count(kMinNodeBytes);
            for (size_t r = 0; r < roots; ++r) s.roots.push_back(ReadNode(c, 1));
            d.scenes.push_back(std::move(s));
        }
        return d;
    } catch (const Damaged& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::vector<uint8_t> AssetBundleFormat::EncodeSprite(const SpriteData& s) {
    Out o;
    o.Str(s.texture);
    o.F32(s.rect.x), o.F32(s.rect.y), o.F32(s.rect.width), o.F32(s.rect.height);
    o.F32(s.pivot.x), o.F32(s.pivot.y);
    o.F32(s.pixelsPerUnit);
    return std::move(o.b);
}

std::optional<SpriteData> AssetBundleFormat::DecodeSprite(std::span<const uint8_t> payload) {
    try {
        Cursor c(payload);
        SpriteData s;
        s.texture = c.Str();
        s.rect = {c.F32(), c.F32(), c.F32(), c.F32()};
        float px = c.F32(), py = c.F32();
        s.pivot = {px, py};
        s.pixelsPerUnit = c.F32();
        return s;
    } catch (const Damaged&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> AssetBundleFormat::EncodePrefab(const PrefabNode& node) {
    Out o;
    WriteNode(o, node);
    return std::move(o.b);
}

std::optional<PrefabNode> AssetBundleFormat::DecodePrefab(std::span<const uint8_t> payload) {
    try {
        Cursor c(payload);
        return ReadNode(c, 1);
    } catch (const Damaged&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> AssetBundleFormat::EncodeVariants(const std::vector<std::string>& variants) {
    Out o;
    o.Var(variants.size());
    for (const auto& v : variants) o.Str(v);
    return std::move(o.b);
}

std::optional<std::vector<std::string>> AssetBundleFormat::DecodeVariants(std::span<const uint8_t> payload) {
    try {
        Cursor c(payload);
        size_t n = c.Count(1);
        std::vector<std::string> out;
        for (size_t i = 0; i < n; ++i) out.push_back(c.Str());
        return out;
    } catch (const Damaged&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace engine
