// ScriptHelpersLua: the script helpers' classes for scripts.
#include "shell/script/ScriptHelpersLua.h"

#include "shell/script/LocalizeUtil.h"

namespace angler {

void RegisterScriptHelpersLua(engine::lua::Registry& r) {
    struct LocalizeTag {};
    r.Class<LocalizeTag>("LocalizeUtil")
        .Property(
            "language", [] { return static_cast<int32_t>(LocalizeUtil::language()); },
            [](int32_t v) { LocalizeUtil::SetLanguage(static_cast<LanguageType>(v)); })
        .Property(
            "IsManualControl", [] { return LocalizeUtil::IsManualControl; },
            [](bool v) { LocalizeUtil::IsManualControl = v; })
        .Function("SetToLauguage", [](std::string_view pairs) { LocalizeUtil::SetToLauguage(pairs); })
        .Function("ToLanguageString", [](std::string_view t) { return LocalizeUtil::ToLanguageString(t); })
        .Function("ToTraditionalChinese", [](std::string_view t) { return LocalizeUtil::ToTraditionalChinese(t); })
        .Function("ToSimpifiedChinese", [](std::string_view t) { return LocalizeUtil::ToSimpifiedChinese(t); });
    struct LanguageTag {};
    r.Class<LanguageTag>("LanguageType")
        .Property("ChineseSimplified", [] { return 1; })
        .Property("ChineseTraditional", [] { return 2; });
}

}  // namespace angler
