// Shader and ComputeShader: pass and kernel tables, lookups, the global property readers.
#include "engine/render/Shader.h"

#include <unordered_map>

#include "engine/render/RenderImage.h"
#include "engine/render/RenderSettings.h"

namespace engine {

// A texture that resolves to null samples as clear, so fragment functions can call this without a
// null check of their own.
Color ShaderContext::Sample(int id, Vector2 uv) const {
    const RenderImage* t = GetTexture(id);
    return t ? t->Sample(uv) : Color::clear();
}

std::string ShaderPass::lightMode() const {
    auto it = tags.find("LightMode");
    return it == tags.end() ? std::string("SRPDefaultUnlit") : it->second;
}

// Passes are only ever appended, so an index stays valid for the shader's life. A pointer from
// GetPass does not: growing the vector can move every pass.
int Shader::AddPass(ShaderPass pass) {
    passes_.push_back(std::move(pass));
    return passCount() - 1;
}

const ShaderPass* Shader::GetPass(int index) const {
    return index >= 0 && index < passCount() ? &passes_[size_t(index)] : nullptr;
}

// Compares through lightMode(), so an untagged pass is found under "SRPDefaultUnlit". With passes
// tagged A, B, B, asking for B gives 1.
int Shader::FindPassByLightMode(std::string_view lightMode) const {
    for (int i = 0; i < passCount(); ++i) {
        if (passes_[size_t(i)].lightMode() == lightMode) return i;
    }
    return -1;
}

namespace {
std::unordered_map<std::string, Ref<Shader>>& Registry() {
    static std::unordered_map<std::string, Ref<Shader>> r;
    return r;
}
}  // namespace

Ref<Shader> Shader::Create(std::string name, int renderQueue) {
    Ref<Shader> s = Object::Create<Shader>(name, renderQueue);
    // The name is moved only here, after the shader has been made from a copy of it. Assigning
    // through operator[] replaces an earlier entry of the same name.
    Registry()[std::move(name)] = s;
    return s;
}

Ref<Shader> Shader::Find(std::string_view name) {
    auto& reg = Registry();
    if (auto it = reg.find(std::string(name)); it != reg.end()) {
        if (it->second) return it->second;
        // An entry whose reference has gone null is dropped, and the search carries on below as if
        // the name had never been registered.
        reg.erase(it);
    }
    for (auto& s : Object::FindObjectsOfType<Shader>(true)) {
        if (s->name() == name) return s;
    }
    return BuiltinShaders::Make(name);
}

// An unset global reads as 0, which the caller can't tell from a stored 0.
float Shader::GetGlobalFloat(int id) {
    const float* f = GlobalShaderProperties().FindFloat(id);
    return f ? *f : 0.0f;
}

Vector4 Shader::GetGlobalVector(int id) {
    const Vector4* v = GlobalShaderProperties().FindVector(id);
    return v ? *v : Vector4{};
}

// The new kernel starts with an empty texture sheet. Adding one can move the others, so don't hold
// pointers or references from GetKernel, KernelName or kernelTextures across this call.
int ComputeShader::AddKernel(std::string name, KernelFunction fn) {
    kernels_.push_back({std::move(name), std::move(fn), {}});
    return kernelCount() - 1;
}

int ComputeShader::FindKernel(std::string_view name) const {
    for (int i = 0; i < kernelCount(); ++i) {
        if (kernels_[size_t(i)].name == name) return i;
    }
    return -1;
}

const KernelFunction* ComputeShader::GetKernel(int index) const {
    return index >= 0 && index < kernelCount() ? &kernels_[size_t(index)].fn : nullptr;
}

const std::string& ComputeShader::KernelName(int index) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return index >= 0 && index < kernelCount() ? kernels_[size_t(index)].name : none;
}

PropertySheet& ComputeShader::kernelTextures(int kernel) {
    static PropertySheet sink;  // an unknown kernel's bindings go nowhere (the dispatch reports it)
    if (kernel < 0 || kernel >= kernelCount()) {
        // The sink is shared by all shaders, so it is emptied on each request to keep earlier
        // stray bindings from piling up.
        sink.Clear();
        return sink;
    }
    return kernels_[size_t(kernel)].textures;
}

// Unlike kernelTextures, gives null for an unknown kernel, so a reader can tell it from one with
// no textures bound.
const PropertySheet* ComputeShader::FindKernelTextures(int kernel) const {
    return kernel >= 0 && kernel < kernelCount() ? &kernels_[size_t(kernel)].textures : nullptr;
}

}  // namespace engine
