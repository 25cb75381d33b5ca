// ChannelConfig: record queries, the JSON reader (nlohmann, without exceptions reaching the caller)
// and the loader with its cache and logging effects.
#include "shell/config/ChannelConfig.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/TextAsset.h"
#include "shell/config/ConfigLog.h"
#include "shell/config/MemoryCache.h"

namespace angler {
namespace {

using Json = nlohmann::json;

const char* TypeName(const Json& v) { return v.type_name(); }

void ReadText(const Json& obj, const char* key, const std::string& label, std::string& out,
              std::vector<std::string>& warnings) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_string()) {
        warnings.push_back("ChannelID field " + label + " should be a text but is a " + TypeName(*it) +
                           "; read as empty");
        return;
    }
    out = it->get<std::string>();
}

void ReadInt(const Json& obj, const char* key, int32_t& out, std::vector<std::string>& warnings) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    const Json& v = *it;
    constexpr auto lo = std::numeric_limits<int32_t>::min();
    constexpr auto hi = std::numeric_limits<int32_t>::max();
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        auto n = v.get<int64_t>();
        if (n >= lo && n <= hi) {
            out = static_cast<int32_t>(n);
            return;
        }
    } else if (v.is_number_unsigned()) {
        auto n = v.get<uint64_t>();
        if (n <= static_cast<uint64_t>(hi)) {
            out = static_cast<int32_t>(n);
            return;
        }
    } else if (v.is_number_float()) {
        // 1.0 is a whole number written as a fraction; accept it like the engine's reader would.
        double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d >= lo && d <= hi) {
            out = static_cast<int32_t>(d);
            return;
        }
    }
    std::string what = v.is_number() ? "out of range or fractional (" + v.dump() + ")" : std::string("a ") + TypeName(v);
    warnings.push_back(std::string("ChannelID field ") + key + " should be a 32-bit integer but is " + what +
                       "; read as 0");
}

// Problems of one text are reported once per process: a reload after ClearChannelConfig of the same
// broken package does not repeat them.
std::optional<std::string>& LastReportedText() {
    static std::optional<std::string> text;
    return text;
}

ChannelIdTextSource& Source() {
    static ChannelIdTextSource source;
    return source;
}

// The engine's built-in text assets, where the package's "ChannelID" lives.
std::optional<std::string> BuiltInLookup() {
    std::string bytes;
    if (!engine::BuiltinAssets::TryGet(std::string(kChannelIdAssetName), bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

void ChannelConfig::GetDefaultConfig() {
    defaultChannel = "5A001";
    android = "5A001";
    iOS = "5A002";
    standalone = "pc5A001";
    openharmony = "5A010";
    languageId = 1;
    serverType = 4;
    versionFileFormat = 0;
    domainConfig = std::make_shared<DomainConfig>(
        DomainConfig{std::string(kBuiltInInternalDomain), std::string(kBuiltInOverseasDomain)});
}

const std::string& ChannelConfig::GetChannelId(std::string_view curPlatform) const {
    if (curPlatform == "android") return android;
    if (curPlatform == "ios") return iOS;
    if (curPlatform == "windows") return standalone;
    if (curPlatform == "openharmony") return openharmony;
    return defaultChannel;
}

std::string ChannelConfig::GetDomainConfig() const {
    if (languageId == 2) {
        if (domainConfig && !domainConfig->overseasDomain.empty()) return domainConfig->overseasDomain;
        return std::string(kBuiltInOverseasDomain);
    }
    if (domainConfig && !domainConfig->internalDomain.empty()) return domainConfig->internalDomain;
    return std::string(kBuiltInInternalDomain);
}

VersionFileType ChannelConfig::GetVersionFileType() const { return VersionFileTypeFromInt(versionFileFormat); }

ChannelConfigReadResult ReadChannelConfigJson(std::string_view text) {
    ChannelConfigReadResult result;
    Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        result.error = "ChannelID is not valid JSON";
        return result;
    }
    if (!root.is_object()) {
        result.error = std::string("ChannelID holds a JSON ") + root.type_name() + ", not an object";
        return result;
    }
    ChannelConfig cfg;
    auto& w = result.warnings;
    ReadText(root, "defaultChannel", "defaultChannel", cfg.defaultChannel, w);
    ReadText(root, "android", "android", cfg.android, w);
    ReadText(root, "iOS", "iOS", cfg.iOS, w);
    ReadText(root, "standalone", "standalone", cfg.standalone, w);
    ReadText(root, "openharmony", "openharmony", cfg.openharmony, w);
    ReadInt(root, "languageId", cfg.languageId, w);
    ReadInt(root, "serverType", cfg.serverType, w);
    ReadInt(root, "versionFileFormat", cfg.versionFileFormat, w);
    if (auto it = root.find("domainConfig"); it != root.end() && !it->is_null()) {
        if (it->is_object()) {
            auto domain = std::make_shared<ChannelConfig::DomainConfig>();
            ReadText(*it, "internalDomain", "domainConfig.internalDomain", domain->internalDomain, w);
            ReadText(*it, "overseasDomain", "domainConfig.overseasDomain", domain->overseasDomain, w);
            cfg.domainConfig = std::move(domain);
        } else {
            w.push_back(std::string("ChannelID field domainConfig should be an object but is a ") + TypeName(*it) +
                        "; read as none");
        }
    }
    result.config = std::move(cfg);
    return result;
}

std::shared_ptr<ChannelConfig> LoadChannelConfig(const std::optional<std::string>& packagedText) {
    auto record = std::make_shared<ChannelConfig>();
    if (!packagedText) {
        record->GetDefaultConfig();
    } else {
        ChannelConfigReadResult read = ReadChannelConfigJson(*packagedText);
        bool report = LastReportedText() != packagedText;
        if (report && (!read.config || !read.warnings.empty())) LastReportedText() = packagedText;
        if (report) {
            for (const auto& warning : read.warnings) configlog::Warn(warning);
        }
        if (read.config) {
            *record = std::move(*read.config);
            MemoryCache::SetValue(kServerTypeCacheKey, record->serverType);
        } else {
            if (report) configlog::Error(read.error + "; the built-in channel configuration is used");
            record->GetDefaultConfig();
        }
    }
    configlog::ApplyServerType(record->serverType);
    return record;
}

void SetChannelIdTextSource(ChannelIdTextSource source) { Source() = std::move(source); }

std::optional<std::string> ReadChannelIdText() {
    if (Source()) return Source()();
    return BuiltInLookup();
}

}  // namespace angler
