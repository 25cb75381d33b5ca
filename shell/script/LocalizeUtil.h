// LocalizeUtil: conversion of Chinese text between simplified and traditional characters, by a
// character-pair table and the language region. The table is the built-in text "language": pairs
// of UTF-16 code units, each the traditional form then the simplified one; at first use both maps
// are built from it, the first pair for a character winning. SetToLauguage overwrites from a text of
// pairs of its own, the last pair winning. While IsManualControl is false the language follows the
// channel configuration's languageId on every read (and a write is ignored); while it is true the
// stored value is read and written.
// Failure: without the "language" text, or with an odd-length one, the class cannot start, and every
// use of it fails (std::runtime_error, the same text each time) until ResetStatics; an odd-length
// text given to SetToLauguage applies its complete pairs and then fails on the last unit.
// Main thread only (the result is built in QString's shared builder).
// Does not: convert anything outside the table (such units pass unchanged), or know more languages.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace angler {

enum class LanguageType : int32_t { ChineseSimplified = 1, ChineseTraditional = 2 };

class LocalizeUtil {
public:
    static LanguageType language();
    static void SetLanguage(LanguageType value);
    static bool IsManualControl;

    // Simplified -> traditional, and traditional -> simplified (UTF-16 code units).
    static const std::unordered_map<char16_t, char16_t>& TraditionalDictionary();
    static const std::unordered_map<char16_t, char16_t>& SimpifiedDictionary();

    static void SetToLauguage(std::string_view pairs);
    static std::string ToLanguageString(std::string_view text);
    static std::string ToTraditionalChinese(std::string_view text);
    static std::string ToSimpifiedChinese(std::string_view text);

    // Maps dropped (built again at next use), manual control off, language simplified (tests).
    static void ResetStatics();
};

}  // namespace angler
