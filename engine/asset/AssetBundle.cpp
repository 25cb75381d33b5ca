// AssetBundle: file reads at an offset, background opens on a worker thread, asset making by kind,
// scene registration and unloading (see AssetBundle.h).
#include "engine/asset/AssetBundle.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"

namespace engine {
namespace {

// Bundle names open now, and every open bundle object (main thread only).
std::unordered_set<std::string>& OpenNames() {
    static auto* names = new std::unordered_set<std::string>();  // outlives the object table at exit
    return *names;
}
std::vector<AssetBundle*>& OpenBundles() {
    static auto* list = new std::vector<AssetBundle*>();
    return *list;
}
std::atomic<long long> g_openCount{0};
// Assets of bundles unloaded with Unload(false): no bundle owns them any more.
std::vector<Ref<Object>>& LooseAssets() {
    static auto* list = new std::vector<Ref<Object>>();
    return *list;
}
std::atomic<size_t> g_opening{0};

// The bytes of one bundle starting at offset, or nullopt with the reason. Reads only what the
// header declares, after checking it fits in the file.
std::optional<std::vector<uint8_t>> ReadAt(const std::string& path, uint64_t offset, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the file cannot be opened";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const auto end = static_cast<uint64_t>(in.tellg());
    if (offset > end || end - offset < AssetBundleFormat::kHeaderSize) {
        error = "the offset lies past the end of the file";
        return std::nullopt;
    }
    std::vector<uint8_t> head(AssetBundleFormat::kHeaderSize);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    auto h = AssetBundleFormat::ReadHeader(head, &error);
    if (!h) return std::nullopt;
    if (h->bodyLength > end - offset - AssetBundleFormat::kHeaderSize) {
        error = "the bundle is truncated";
        return std::nullopt;
    }
    std::vector<uint8_t> all(AssetBundleFormat::kHeaderSize + static_cast<size_t>(h->bodyLength));
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size()));
    if (!in) {
        error = "the file could not be read";
        return std::nullopt;
    }
    return all;
}

std::optional<BundleData> ReadAndParse(const std::string& path, uint32_t crc, uint64_t offset, std::string& error) {
    auto bytes = ReadAt(path, offset, error);
    if (!bytes) return std::nullopt;
    return AssetBundleFormat::Parse(*bytes, crc, &error);
}

void LogOpenFailure(const std::string& origin, uint64_t offset, const std::string& why) {
    Debug::LogError("Failed to read data for the AssetBundle '" + origin + "' at offset " + std::to_string(offset) +
                    ": " + why);
}

const Type& KindType(AssetKind kind) {
    switch (kind) {
        case AssetKind::Text: return Type::Of<TextAsset>();
        case AssetKind::Texture: return Type::Of<Texture2D>();
        case AssetKind::Sprite: return Type::Of<Sprite>();
        case AssetKind::Prefab: return Type::Of<Prefab>();
        case AssetKind::ShaderVariants: return Type::Of<ShaderVariantCollection>();
    }
    return Type::Of<Object>();
}

}  // namespace

AssetBundle::AssetBundle(BundleData data) : Object(data.name), data_(std::move(data)), made_(data_.assets.size()) {}

AssetBundle::~AssetBundle() {
    if (!unloaded_) {
        OpenNames().erase(data_.name);
        auto& list = OpenBundles();
        std::erase(list, this);
        // Scenes stay registered only while the bundle lives.
        for (const auto& s : data_.scenes) SceneManager::UnregisterScene(s.name);
    }
}

Ref<AssetBundle> AssetBundle::Adopt(BundleData data, const std::string& origin) {
    if (OpenNames().count(data.name)) {
        Debug::LogError("The AssetBundle '" + origin + "' can't be loaded because another AssetBundle with the same "
                        "files is already loaded.");
        return {};
    }
    std::string name = data.name;
    Ref<AssetBundle> bundle = Object::Create<AssetBundle>(std::move(data));
    OpenNames().insert(name);
    OpenBundles().push_back(bundle.get());
    bundle->RegisterScenes();
    ++g_openCount;
    return bundle;
}

Ref<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, uint32_t crc, uint64_t offset) {
    std::string error;
    auto data = ReadAndParse(path, crc, offset, error);
    if (!data) {
        LogOpenFailure(path, offset, error);
        return {};
    }
    return Adopt(std::move(*data), path);
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes, uint32_t crc) {
    std::string error;
    auto data = AssetBundleFormat::Parse(bytes, crc, &error);
    if (!data) {
        LogOpenFailure("<memory>", 0, error);
        return {};
    }
    return Adopt(std::move(*data), "<memory>");
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path, uint32_t crc,
                                                                         uint64_t offset) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    ++g_opening;
    // The worker holds only a weak handle: a request nobody waits for any more is not adopted.
    std::weak_ptr<AssetBundleCreateRequest> weak = request;
    auto finish = [weak, path, offset](std::optional<BundleData> data, std::string error) {
        --g_opening;
        auto req = weak.lock();
        if (!req) return;
        if (!data) {
            LogOpenFailure(path, offset, error);
        } else {
            req->bundle_ = Adopt(std::move(*data), path);
        }
        req->Complete();
    };
    if (path.empty()) {
        if (!MainThreadDispatcher::Post([finish] { finish(std::nullopt, "no file was given"); })) --g_opening;
        return request;
    }
    std::thread([finish, path, crc, offset] {
        std::string error;
        auto data = ReadAndParse(path, crc, offset, error);
        auto shared = std::make_shared<std::optional<BundleData>>(std::move(data));
        if (!MainThreadDispatcher::Post([finish, shared, error] { finish(std::move(*shared), error); })) --g_opening;
    }).detach();
    return request;
}

std::vector<Ref<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<Ref<AssetBundle>> out;
    for (AssetBundle* b : OpenBundles()) out.emplace_back(b);
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    for (auto& b : GetAllLoadedAssetBundles()) {
        if (b) b->Unload(unloadAllObjects);
    }
}

long long AssetBundle::OpenCount() { return g_openCount.load(); }
size_t AssetBundle::OpeningCount() { return g_opening.load(); }

bool AssetBundle::Contains(const std::string& assetName) const {
    for (const auto& a : data_.assets) {
        if (a.name == assetName) return true;
    }
    return false;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& a : data_.assets) out.push_back(a.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    for (const auto& s : data_.scenes) out.push_back(s.name);
    return out;
}

Ref<Object> AssetBundle::Make(size_t index) {
    const BundleAssetData& a = data_.assets[index];
    Ref<Object> made;
    switch (a.kind) {
        case AssetKind::Text:
            made = TextAsset::Create(a.name, std::string(a.payload.begin(), a.payload.end()));
            break;
        case AssetKind::Texture: {
            auto tex = Object::Create<Texture2D>(0, 0);
            std::string why;
            if (tex->LoadImage(a.payload, &why)) {
                tex->SetName(a.name);
                made = tex;
            } else {
                DestroyImmediate(tex);
            }
            break;
        }
        case AssetKind::Sprite: {
            auto s = AssetBundleFormat::DecodeSprite(a.payload);
            if (!s) break;
            Ref<Texture2D> tex;
            for (size_t i = 0; i < data_.assets.size() && !tex; ++i) {
                if (data_.assets[i].kind == AssetKind::Texture && data_.assets[i].name == s->texture)
                    tex = MakeOrGet(i).As<Texture2D>();
            }
            if (auto sprite = Sprite::Create(tex, s->rect, s->pivot, s->pixelsPerUnit)) {
                sprite->SetName(a.name);
                made = sprite;
            }
            break;
        }
        case AssetKind::Prefab:
            if (auto node = AssetBundleFormat::DecodePrefab(a.payload)) made = Object::Create<Prefab>(a.name, *node);
            break;
        case AssetKind::ShaderVariants:
            if (auto v = AssetBundleFormat::DecodeVariants(a.payload))
                made = Object::Create<ShaderVariantCollection>(a.name, *v);
            break;
    }
    if (!made) Debug::LogWarning("The asset '" + a.name + "' of the AssetBundle '" + data_.name + "' is damaged");
    return made;
}

Ref<Object> AssetBundle::MakeOrGet(size_t index) {
    if (unloaded_) return {};
    if (!made_[index]) made_[index] = Make(index);
    return made_[index];
}

Ref<Object> AssetBundle::LoadAsset(const std::string& assetName, const Type& type) {
    for (size_t i = 0; i < data_.assets.size(); ++i) {
        if (data_.assets[i].name != assetName) continue;
        if (!type.IsAssignableFrom(KindType(data_.assets[i].kind))) continue;
        Ref<Object> o = MakeOrGet(i);
        if (type.IsInstanceOfType(o)) return o;
    }
    return {};
}

std::vector<Ref<Object>> AssetBundle::LoadAllAssets(const Type& type) {
    std::vector<Ref<Object>> out;
    for (size_t i = 0; i < data_.assets.size(); ++i) {
        if (!type.IsAssignableFrom(KindType(data_.assets[i].kind))) continue;
        Ref<Object> o = MakeOrGet(i);
        if (type.IsInstanceOfType(o)) out.push_back(o);
    }
    return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& assetName, const Type& type) {
    auto request = std::make_shared<AssetBundleRequest>();
    Ref<AssetBundle> self(this);
    const Type* t = &type;
    MainThreadDispatcher::Post([request, self, assetName, t] {
        if (AssetBundle* b = self.get()) request->asset_ = b->LoadAsset(assetName, *t);
        request->Complete();
    });
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const Type& type) {
    auto request = std::make_shared<AssetBundleRequest>();
    Ref<AssetBundle> self(this);
    const Type* t = &type;
    MainThreadDispatcher::Post([request, self, t] {
        if (AssetBundle* b = self.get()) request->all_ = b->LoadAllAssets(*t);
        if (!request->all_.empty()) request->asset_ = request->all_.front();
        request->Complete();
    });
    return request;
}

std::shared_ptr<AsyncOperation> AssetBundle::UnloadUnusedAssets() {
    auto op = std::make_shared<ManualOperation>();
    if (!MainThreadDispatcher::Post([op] {
            auto loose = std::move(LooseAssets());
            LooseAssets().clear();
            for (auto& o : loose) {
                if (o) DestroyImmediate(o);
            }
            op->Complete();
        }))
        op->Complete();
    return op;
}

size_t AssetBundle::LooseAssetCount() {
    size_t n = 0;
    for (auto& o : LooseAssets()) n += o ? 1 : 0;
    return n;
}

void AssetBundle::RegisterScenes() {
    for (const auto& s : data_.scenes) {
        auto roots = s.roots;
        SceneManager::RegisterScene(s.name, [roots](Scene) {
            for (const auto& r : roots) Prefab::Build(r);
        });
    }
}

void AssetBundle::UnregisterScenes() {
    for (const auto& s : data_.scenes) SceneManager::UnregisterScene(s.name);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    unloaded_ = true;
    OpenNames().erase(data_.name);
    std::erase(OpenBundles(), this);
    UnregisterScenes();
    for (auto& o : made_) {
        if (!o) continue;
        if (unloadAllLoadedObjects) {
            DestroyImmediate(o);
        } else {
            LooseAssets().push_back(o);
        }
    }
    made_.clear();
    DestroyImmediate(Ref<Object>(this));
}

}  // namespace engine
