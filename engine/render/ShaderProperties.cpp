// Shader property ids (one table for the process) and property sheets.
#include "engine/render/ShaderProperties.h"

#include <deque>
#include <unordered_map>

namespace engine {

namespace {
// Keeps one process-wide table that turns shader property names into integer ids and back, and
// looks up the values property sheets store under those ids. PropertyToID fills the table on a
// name's first use; PropertyName and the printing of render target identifiers read it. An empty
// string holds index 0 from the start and is the answer for ids out of range.
struct IdTable {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names{""};  // index = id; stable references
};
IdTable& Ids() {
    static IdTable t;
    return t;
}
}  // namespace

int PropertyToID(std::string_view name) {
    IdTable& t = Ids();
    std::string key(name);
    auto it = t.ids.find(key);
    if (it != t.ids.end()) return it->second;
    // The list's size is the next free id: with only the empty entry it is 1, so the first name
    // gets 1 and the second 2.
    int id = static_cast<int>(t.names.size());
    t.names.push_back(key);
    // The key may be moved only now, after the list has taken its copy.
    t.ids.emplace(std::move(key), id);
    return id;
}

const std::string& PropertyName(int id) {
    IdTable& t = Ids();
    if (id <= 0 || id >= static_cast<int>(t.names.size())) return t.names[0];
    return t.names[size_t(id)];
}

std::string RenderTargetIdentifier::ToString() const {
    switch (kind) {
        case RenderTargetKind::CameraTarget:
            return "CameraTarget";
        case RenderTargetKind::PropertyName:
            // An id whose name is empty prints as its number, so -5 gives "id:-5".
            return PropertyName(nameId).empty() ? "id:" + std::to_string(nameId) : PropertyName(nameId);
        case RenderTargetKind::Texture: {
            Object* o = texture.get();
            return "texture:" + (o ? o->name() : std::string("<destroyed>"));
        }
        case RenderTargetKind::None:
            break;
    }
    return "none";
}

// The pointer aims into the map: adding other ids leaves it valid, a later SetFloat on the same id
// changes what it reads, and Clear invalidates it.
const float* PropertySheet::FindFloat(int id) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? nullptr : &it->second;
}
const Vector4* PropertySheet::FindVector(int id) const {
    auto it = vectors_.find(id);
    return it == vectors_.end() ? nullptr : &it->second;
}
const Matrix4x4* PropertySheet::FindMatrix(int id) const {
    auto it = matrices_.find(id);
    return it == matrices_.end() ? nullptr : &it->second;
}
const std::vector<Vector4>* PropertySheet::FindVectorArray(int id) const {
    auto it = vectorArrays_.find(id);
    return it == vectorArrays_.end() ? nullptr : &it->second;
}
const RenderTargetIdentifier* PropertySheet::FindTexture(int id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : &it->second;
}
bool PropertySheet::HasProperty(int id) const {
    return floats_.count(id) || vectors_.count(id) || matrices_.count(id) || textures_.count(id);
}
void PropertySheet::Clear() {
    floats_.clear();
    vectors_.clear();
    matrices_.clear();
    vectorArrays_.clear();
    textures_.clear();
    keywords_.clear();
}

PropertySheet& GlobalShaderProperties() {
    static PropertySheet sheet;
    return sheet;
}

}  // namespace engine
