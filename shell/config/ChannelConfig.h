// ChannelConfig: the packaged channel configuration (channel ids per platform, language region,
// server type, version-file format, domain prefixes), read from the built-in JSON text asset
// "ChannelID" or made from the built-in defaults.
//
// This file holds the record, its queries, the JSON reader and the loader that turns the asset's
// text (or its absence) into a record with its side effects. The one shared record is kept by
// ApplicationHelper::GetChannelConfig / ClearChannelConfig (shell/ApplicationHelper.h).
//
// Reading rules for a packaged text: keys match fields by exact name; a key the text lacks leaves its
// field empty or 0 (not at its built-in default); unknown keys are ignored. A field of the wrong JSON
// type (a number where a text is expected, a text where a number is expected, a fraction or an
// integer outside 32 bits) is read as if the key were absent, with a warning naming the field. A text
// that is not a JSON object at all is reported once and the built-in defaults are used, so a broken
// package still boots. A JSON null for a text or for `domainConfig` means "none" and is not warned.
//
// Main thread only. Does not: cache the record, choose a platform, talk to the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/config/VersionFileFormat.h"

namespace angler {

class ChannelConfig {
public:
    struct DomainConfig {
        std::string internalDomain;  // host-name prefix of the domestic servers
        std::string overseasDomain;  // host-name prefix of the overseas servers
    };

    // Deployment settings: the built-in domain prefixes, also the fall-backs of GetDomainConfig.
    static constexpr std::string_view kBuiltInInternalDomain = "cn";
    static constexpr std::string_view kBuiltInOverseasDomain = "intl";

    // Every field public and script-readable and -writable. A new record is empty / 0 with no
    // domain config; GetDefaultConfig fills in the built-in defaults.
    std::string defaultChannel;  // channel id for a platform not listed below
    std::string android;
    std::string iOS;
    std::string standalone;  // Windows
    std::string openharmony;
    int32_t languageId = 0;  // 1 simplified Chinese (domestic), 2 traditional Chinese (overseas)
    int32_t serverType = 0;  // 1: error-level, Base64-line logging
    int32_t versionFileFormat = 0;  // 0 V0, 1 V1, 2 V2
    std::shared_ptr<DomainConfig> domainConfig;  // null: the record has none

    // Sets every field to its built-in default and gives the record a new DomainConfig holding the
    // two built-in prefixes.
    void GetDefaultConfig();

    // "android", "ios", "windows", "openharmony" (exact, case-sensitive) pick their field; anything
    // else, and no platform at all, gives defaultChannel. The field is returned as it is, empty or not.
    const std::string& GetChannelId(std::string_view curPlatform) const;
    const std::string& GetChannelId() const { return defaultChannel; }

    // languageId 2: the overseas prefix, else the domestic one; the built-in prefix when there is no
    // domainConfig or its text is empty.
    std::string GetDomainConfig() const;

    // 2 → V2, 1 → V1, every other value → Default.
    VersionFileType GetVersionFileType() const;
};

// What reading a "ChannelID" text gave. `config` is set when the text is a JSON object; otherwise
// `error` says why. `warnings` names each field that was present with the wrong type.
struct ChannelConfigReadResult {
    std::optional<ChannelConfig> config;
    std::string error;
    std::vector<std::string> warnings;
};
ChannelConfigReadResult ReadChannelConfigJson(std::string_view text);

// The record for a packaged text, or for no asset (nullopt), with the loader's side effects:
// - packaged and readable: the record as read; its serverType is stored under "qph_server_type";
// - absent: the built-in defaults; nothing is stored in the cache;
// - unreadable: the built-in defaults; nothing is stored; the failure is logged (each distinct text
//   once per process), as are the wrong-type warnings;
// and in every case the record's server type is handed to the logging facade.
std::shared_ptr<ChannelConfig> LoadChannelConfig(const std::optional<std::string>& packagedText);

// Where the "ChannelID" text comes from: by default the engine's built-in text assets
// (engine::BuiltinAssets). The slot lets a host replace the lookup; nullopt means the asset is absent.
// An empty function restores the default.
using ChannelIdTextSource = std::function<std::optional<std::string>()>;
void SetChannelIdTextSource(ChannelIdTextSource source);
std::optional<std::string> ReadChannelIdText();

// The name of the built-in text asset.
inline constexpr std::string_view kChannelIdAssetName = "ChannelID";
// The cache key that receives a packaged configuration's server type.
inline constexpr std::string_view kServerTypeCacheKey = "qph_server_type";

}  // namespace angler
