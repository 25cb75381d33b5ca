/*
 * Lends out render textures and takes them back, matching requests by their full description. One
 * process-wide Pool keeps a texture in held while it is lent and in spare after its release, while
 * known maps it to its description in both states. GetTemporary first drops null references, then
 * takes the first matching spare or creates a texture. ReleaseTemporary accepts only what is in
 * held, so a second release is refused.
 */
#include "engine/render/RenderTexturePool.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/Debug.h"

namespace engine {

namespace {

struct Pool {
    std::unordered_map<Ref<RenderTexture>, RenderTextureDesc> known;
    std::vector<Ref<RenderTexture>> held;
    std::vector<Ref<RenderTexture>> spare;
    int created = 0;
};
Pool& P() {
    static Pool p;
    return p;
}

// Drops references that have become null, so they are neither handed out nor counted.
void Prune(std::vector<Ref<RenderTexture>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<RenderTexture>& r) { return !r; }),
               list.end());
}

}  // namespace

Ref<RenderTexture> RenderTexturePool::GetTemporary(int width, int height, int depthBufferBits,
                                                   RenderTextureFormat format, int msaaSamples) {
    Pool& p = P();
    Prune(p.spare);
    Prune(p.held);
    // Normalised before the search, so equivalent requests match: width 0 becomes 1 and 3 samples
    // become 1.
    RenderTextureDesc desc{std::max(1, width), std::max(1, height), depthBufferBits, format,
                           (msaaSamples == 2 || msaaSamples == 4 || msaaSamples == 8) ? msaaSamples : 1};
    for (auto it = p.spare.begin(); it != p.spare.end(); ++it) {
        if (p.known[*it] == desc) {
            // Copied before the erase, which invalidates the iterator.
            Ref<RenderTexture> t = *it;
            p.spare.erase(it);
            p.held.push_back(t);
            return t;
        }
    }
    Ref<RenderTexture> t = Object::Create<RenderTexture>(desc.width, desc.height);
    t->SetName("TempBuffer " + std::to_string(++p.created) + " " + std::to_string(desc.width) + "x" +
               std::to_string(desc.height));
    p.known[t] = desc;
    p.held.push_back(t);
    return t;
}

void RenderTexturePool::ReleaseTemporary(const Ref<RenderTexture>& texture) {
    Pool& p = P();
    auto it = std::find(p.held.begin(), p.held.end(), texture);
    if (!texture || it == p.held.end()) {
        Debug::LogWarning("RenderTexture.ReleaseTemporary: not a held temporary texture");
        return;
    }
    p.held.erase(it);
    p.spare.push_back(texture);
}

std::optional<RenderTextureDesc> RenderTexturePool::DescriptorOf(const Ref<RenderTexture>& texture) {
    auto it = P().known.find(texture);
    if (!texture || it == P().known.end()) return std::nullopt;
    return it->second;
}

int RenderTexturePool::heldCount() {
    Prune(P().held);
    return static_cast<int>(P().held.size());
}
int RenderTexturePool::freeCount() {
    Prune(P().spare);
    return static_cast<int>(P().spare.size());
}
int RenderTexturePool::createdCount() {
    return P().created;
}

void RenderTexturePool::Reset() {
    Pool& p = P();
    // Walking known reaches held and spare textures alike, so it must happen before the lists are
    // cleared.
    for (auto& [t, d] : p.known) {
        if (t) Object::DestroyImmediate(t);
    }
    p.known.clear();
    p.held.clear();
    p.spare.clear();
    p.created = 0;
}

}  // namespace engine
