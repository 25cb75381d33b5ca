// LocalizeUtil: the pair table, the language region and the two conversions.
#include "shell/script/LocalizeUtil.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/TextAsset.h"
#include "foundation/util/Converter.h"
#include "foundation/util/QString.h"
#include "shell/ApplicationHelper.h"

namespace angler {

bool LocalizeUtil::IsManualControl = false;

namespace {

using GameEngine::Utility::Converter;
using GameEngine::Utility::Encoding;

struct Tables {
    std::unordered_map<char16_t, char16_t> traditional;  // simplified -> traditional
    std::unordered_map<char16_t, char16_t> simplified;   // traditional -> simplified
};

struct State {
    std::optional<Tables> tables;
    std::string startError;  // set once the start has failed
    LanguageType language = LanguageType::ChineseSimplified;
};
State& S() {
    static State s;
    return s;
}

std::u16string ToUnits(std::string_view text) {
    const Encoding* utf16 = Encoding::Unicode();
    std::vector<uint8_t> bytes(utf16->GetByteCount(text));
    utf16->Encode(text, bytes);
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return units;
}

std::string FromUnits(const std::u16string& units) {
    std::vector<uint8_t> bytes(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return Encoding::Unicode()->GetString(bytes);
}

Tables& Ready() {
    State& s = S();
    if (s.tables) return *s.tables;
    if (!s.startError.empty()) throw std::runtime_error(s.startError);
    std::string text;
    if (!engine::BuiltinAssets::TryGet("language", text)) {
        s.startError = "LocalizeUtil cannot start: the built-in text \"language\" is missing";
        throw std::runtime_error(s.startError);
    }
    const std::u16string units = ToUnits(text);
    if (units.size() % 2 != 0) {
        s.startError = "LocalizeUtil cannot start: the text \"language\" has an odd number of characters (" +
                       std::to_string(units.size()) + ")";
        throw std::runtime_error(s.startError);
    }
    Tables t;
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        const char16_t trad = units[i], simp = units[i + 1];
        t.traditional.try_emplace(simp, trad);
        t.simplified.try_emplace(trad, simp);
    }
    s.tables = std::move(t);
    return *s.tables;
}

std::string Convert(std::string_view text, const std::unordered_map<char16_t, char16_t>& map) {
    std::u16string units = ToUnits(text);
    for (char16_t& u : units) {
        auto it = map.find(u);
        if (it != map.end()) u = it->second;
    }
    std::string& builder = QString::GetShareStringBuilder();
    builder = FromUnits(units);
    return std::string(builder);
}

}  // namespace

LanguageType LocalizeUtil::language() {
    Ready();
    if (!IsManualControl) S().language = static_cast<LanguageType>(ApplicationHelper::GetChannelConfig()->languageId);
    return S().language;
}

void LocalizeUtil::SetLanguage(LanguageType value) {
    Ready();
    if (IsManualControl) S().language = value;
}

const std::unordered_map<char16_t, char16_t>& LocalizeUtil::TraditionalDictionary() { return Ready().traditional; }
const std::unordered_map<char16_t, char16_t>& LocalizeUtil::SimpifiedDictionary() { return Ready().simplified; }

void LocalizeUtil::SetToLauguage(std::string_view pairs) {
    Tables& t = Ready();
    const std::u16string units = ToUnits(pairs);
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        t.traditional[units[i + 1]] = units[i];
        t.simplified[units[i]] = units[i + 1];
    }
    if (units.size() % 2 != 0) {
        throw std::out_of_range("SetToLauguage: the last character (" + std::to_string(units.size() - 1) +
                                ") has no pair");
    }
}

std::string LocalizeUtil::ToLanguageString(std::string_view text) {
    switch (static_cast<int32_t>(language())) {
        case 1: return ToSimpifiedChinese(text);
        case 2: return ToTraditionalChinese(text);
        default: return std::string(text);
    }
}

std::string LocalizeUtil::ToTraditionalChinese(std::string_view text) { return Convert(text, Ready().traditional); }
std::string LocalizeUtil::ToSimpifiedChinese(std::string_view text) { return Convert(text, Ready().simplified); }

void LocalizeUtil::ResetStatics() {
    S() = State{};
    IsManualControl = false;
}

}  // namespace angler
