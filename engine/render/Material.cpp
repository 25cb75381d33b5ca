// Material: named properties and keywords.
#include "engine/render/Material.h"

namespace engine {

namespace {
// The maps compare with std::less<>, so find takes the string_view without building a std::string.
// The value is returned as a copy.
template <class M, class V>
V Lookup(const M& map, std::string_view name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
// The key string is built only when the name is new; later writes replace the value in place.
template <class M, class V>
void Store(M& map, std::string_view name, V value) {
    auto it = map.find(name);
    if (it == map.end())
        map.emplace(std::string(name), value);
    else
        it->second = value;
}
}  // namespace

Material::Material(std::string name, std::string shaderName, std::string mainColorProperty)
    : Object(std::move(name)), shaderName_(std::move(shaderName)), mainColor_(std::move(mainColorProperty)) {}

bool Material::HasProperty(std::string_view name) const {
    return floats_.contains(name) || ints_.contains(name) || colors_.contains(name) || vectors_.contains(name);
}

// Each kind has its own map and these getters do not convert: after SetInt("x", 2), GetFloat("x")
// is still 0, while TryGetFloat gives 2.
float Material::GetFloat(std::string_view name) const { return Lookup(floats_, name, 0.0f); }
void Material::SetFloat(std::string_view name, float value) { Store(floats_, name, value); }
int Material::GetInt(std::string_view name) const { return Lookup(ints_, name, 0); }
void Material::SetInt(std::string_view name, int value) { Store(ints_, name, value); }
Color Material::GetColor(std::string_view name) const { return Lookup(colors_, name, Color::clear()); }
void Material::SetColor(std::string_view name, Color value) { Store(colors_, name, value); }
Vector4 Material::GetVector(std::string_view name) const { return Lookup(vectors_, name, Vector4{}); }
void Material::SetVector(std::string_view name, Vector4 value) { Store(vectors_, name, value); }
Ref<Object> Material::GetTexture(std::string_view name) const { return Lookup(textures_, name, Ref<Object>{}); }
void Material::SetTexture(std::string_view name, const Ref<Object>& texture) { Store(textures_, name, texture); }

// A float wins over an integer of the same name. When neither exists, *out keeps its old value;
// out must not be null.
bool Material::TryGetFloat(std::string_view name, float* out) const {
    if (auto it = floats_.find(name); it != floats_.end()) {
        *out = it->second;
        return true;
    }
    if (auto it = ints_.find(name); it != ints_.end()) {
        *out = static_cast<float>(it->second);
        return true;
    }
    return false;
}

// Same scheme as TryGetFloat: a vector wins over a colour, and a colour is handed over as r, g, b,
// a in that order.
bool Material::TryGetVector(std::string_view name, Vector4* out) const {
    if (auto it = vectors_.find(name); it != vectors_.end()) {
        *out = it->second;
        return true;
    }
    if (auto it = colors_.find(name); it != colors_.end()) {
        *out = {it->second.r, it->second.g, it->second.b, it->second.a};
        return true;
    }
    return false;
}

// A main colour that is named but not yet set also reads as white, whereas GetColor answers clear
// for the same missing property.
Color Material::color() const { return hasMainColor() ? Lookup(colors_, mainColor_, Color::white()) : Color::white(); }
void Material::SetColor(Color value) {
    if (hasMainColor()) Store(colors_, mainColor_, value);
}

// A set holds each keyword once, so enabling twice still needs only one disable.
void Material::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
void Material::DisableKeyword(std::string_view keyword) {
    // Goes through an iterator because find accepts a string_view, while set::erase by key does so
    // only from C++23.
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}
bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }

}  // namespace engine
