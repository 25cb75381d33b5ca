// Reader and writer of the path tool's node files.
#include "presentation/fishing/FishNodeFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/AsciiText.h"
#include "foundation/util/WholeFile.h"

namespace angler {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t b = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::string* error) : error_(error) {}

    bool Fail(size_t line, const std::string& why) {
        if (error_) *error_ = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    bool Number(size_t line, std::string_view word, const char* what, float& out) {
        const char* first = word.data();
        const char* last = word.data() + word.size();
        if (first != last && *first == '+') ++first;
        float v = 0.0f;
        auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last || !std::isfinite(v))
            return Fail(line, std::string(what) + " is not a finite number: \"" + std::string(word) + "\"");
        out = v;
        return true;
    }

    bool Vector(size_t line, const std::vector<std::string_view>& w, size_t& i, const char* what, CustomVector3& out) {
        if (i + 3 > w.size()) return Fail(line, std::string(what) + " needs three numbers");
        if (!Number(line, w[i], what, out.x) || !Number(line, w[i + 1], what, out.y) ||
            !Number(line, w[i + 2], what, out.z))
            return false;
        i += 3;
        return true;
    }

    bool Node(size_t line, const std::vector<std::string_view>& w, FishingData& d) {
        size_t i = 1;
        if (!Vector(line, w, i, "node position", d.WayPoint)) return false;
        bool seen[6] = {};
        while (i < w.size()) {
            std::string_view key = w[i++];
            static constexpr std::string_view kKeys[6] = {"duration", "stay", "velocity", "rotation", "scale", "anim"};
            size_t k = 0;
            while (k < 6 && kKeys[k] != key) ++k;
            if (k == 6) return Fail(line, "unknown node field \"" + std::string(key) + "\"");
            if (seen[k]) return Fail(line, "node field " + std::string(key) + " given twice");
            seen[k] = true;
            if (k == 3 || k == 4) {
                if (!Vector(line, w, i, k == 3 ? "rotation" : "scale", k == 3 ? d.Rotation : d.Scale)) return false;
                continue;
            }
            if (i >= w.size()) return Fail(line, std::string(key) + " needs a value");
            std::string_view value = w[i++];
            if (k == 5) {
                d.AnimationName = std::string(value);
                continue;
            }
            float v = 0.0f;
            if (!Number(line, value, std::string(key).c_str(), v)) return false;
            if (k == 0) {
                if (v < 0.0f) return Fail(line, "duration must not be negative");
                d.Duration = v;
            } else if (k == 1) {
                if (v < 0.0f) return Fail(line, "stay must not be negative");
                d.StaySec = v;
            } else {
                if (!(v > 0.0f)) return Fail(line, "velocity must be positive");
                d.Velocity = v;
            }
        }
        return true;
    }

    FishingDatasPtr Parse(std::string_view text) {
        auto path = std::make_shared<FishingDatas>();
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        bool seenId = false, seenDesc = false, seen3d = false;
        size_t number = 0;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t nl = text.find('\n', pos);
            std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
            ++number;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            for (char c : raw)
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
                    Fail(number, "control character in the line");
                    return nullptr;
                }
            std::vector<std::string_view> w = Words(raw);
            if (w.empty() || w[0].front() == '#') continue;
            const std::string_view key = w[0];
            if (key == "node") {
                if (path->Datas.size() >= FishNodeFile::kMaxNodes) {
                    Fail(number, "more than " + std::to_string(FishNodeFile::kMaxNodes) + " nodes");
                    return nullptr;
                }
                FishingData d;
                if (!Node(number, w, d)) return nullptr;
                path->Datas.push_back(std::move(d));
            } else if (key == "id") {
                if (seenId) return Fail(number, "id given twice"), nullptr;
                seenId = true;
                if (w.size() != 2) return Fail(number, "id takes one number"), nullptr;
                const char* first = w[1].data();
                auto [end, ec] = std::from_chars(first, first + w[1].size(), path->ID);
                if (ec != std::errc() || end != first + w[1].size())
                    return Fail(number, "id is not an unsigned 32-bit number: \"" + std::string(w[1]) + "\""), nullptr;
            } else if (key == "desc") {
                if (seenDesc) return Fail(number, "desc given twice"), nullptr;
                seenDesc = true;
                std::string_view rest = engine::TrimAscii(raw);
                rest.remove_prefix(4);
                path->Desc = std::string(engine::TrimAscii(rest));
            } else if (key == "is3d") {
                if (seen3d) return Fail(number, "is3d given twice"), nullptr;
                seen3d = true;
                if (w.size() != 2) return Fail(number, "is3d takes true or false"), nullptr;
                if (w[1] == "true" || w[1] == "1")
                    path->Is3D = true;
                else if (w[1] == "false" || w[1] == "0")
                    path->Is3D = false;
                else
                    return Fail(number, "is3d takes true or false"), nullptr;
            } else {
                return Fail(number, "unknown key \"" + std::string(key) + "\""), nullptr;
            }
        }
        if (path->Datas.size() < 2) return Fail(number, "a path needs at least two nodes"), nullptr;
        path->UpdateDuration();
        return path;
    }

private:
    std::string* error_;
};

std::string Float(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}
std::string Vec(const CustomVector3& v) { return Float(v.x) + " " + Float(v.y) + " " + Float(v.z); }

}  // namespace

FishingDatasPtr FishNodeFile::Parse(std::string_view text, std::string* error) {
    Reader reader(error);
    return reader.Parse(text);
}

FishingDatasPtr FishNodeFile::Read(const std::string& path, std::string* error) {
    std::string why;
    std::optional<std::string> text = WholeFile::ReadText(path, kMaxBytes, &why);
    if (!text) {
        if (error) *error = why;
        return nullptr;
    }
    FishingDatasPtr parsed = Parse(*text, &why);
    if (!parsed && error) *error = path + ": " + why;
    return parsed;
}

std::string FishNodeFile::Write(const FishingDatas& path) {
    std::string out = "id " + std::to_string(path.ID) + "\n";
    // The reader takes the rest of one line: line breaks and other control bytes cannot travel.
    std::string desc;
    for (char c : path.Desc) desc += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    if (!desc.empty()) out += "desc " + desc + "\n";
    out += std::string("is3d ") + (path.Is3D ? "true" : "false") + "\n";
    for (const FishingData& d : path.Datas) {
        out += "node " + Vec(d.WayPoint) + " duration " + Float(d.Duration) + " stay " + Float(d.StaySec) +
               " velocity " + Float(d.Velocity) + " rotation " + Vec(d.Rotation) + " scale " + Vec(d.Scale);
        if (!d.AnimationName.empty()) out += " anim " + d.AnimationName;
        out += "\n";
    }
    return out;
}

}  // namespace angler
