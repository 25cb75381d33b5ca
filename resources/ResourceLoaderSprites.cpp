// ResourceLoader's sprite operations: atlases into the shared sprite table in either bookkeeping
// form, lookups, removals, and textures and sprites made from image files (see SpriteFrameData.h).
#include <filesystem>

#include "foundation/log/Log.h"
#include "foundation/util/WholeFile.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoaderConfig.h"

namespace angler {

namespace {
SpriteFrameTables& T() { return SpriteFrameTables::Get(); }
}  // namespace

bool ResourceLoader::AddSpriteFramesWithFile(const std::string& path) {
    SpriteFrameTables& t = T();
    if (IsOpenNewSpriteLoader()) {
        if (auto it = t._spriteFrameDict.find(path); it != t._spriteFrameDict.end()) {
            it->second->SetCount(it->second->Count() + 1);
            it->second->RefreshLoadSprite();
            return false;
        }
        auto record = std::make_shared<SpriteFrameData>();
        record->Init(path);
        t._spriteFrameDict[path] = record;
        record->LoadAllSprite();
        return true;
    }
    if (t.spriteFrameNamesCache.count(path) || !ResourceLoaderConfig::EnabledABMode()) return false;
    auto list = LoadAllAssetsInternal(path, &engine::Type::Of<engine::Sprite>());
    if (!list) return false;
    std::set<std::string> names;
    auto& own = t.nameSetSprites[path];
    own.clear();
    for (const auto& o : *list) {
        auto sprite = o.As<engine::Sprite>();
        if (!sprite) continue;
        t.Enter(sprite->name(), sprite);
        names.insert(sprite->name());
        own[sprite->name()] = sprite;
    }
    t.spriteFrameNamesCache[path] = std::move(names);
    return true;
}

engine::Ref<engine::Sprite> ResourceLoader::GetSprite(const std::string& name) {
    auto& cache = T().spriteFramesCache;
    auto it = cache.find(name);
    return it == cache.end() ? engine::Ref<engine::Sprite>{} : it->second;
}

engine::Ref<engine::Sprite> ResourceLoader::GetSprite(int64_t name) { return GetSprite(std::to_string(name)); }

engine::Ref<engine::Sprite> ResourceLoader::GetSprite(const std::string& name, const std::string& spPath) {
    auto& dict = T()._spriteFrameDict;
    auto it = dict.find(spPath);
    return it == dict.end() ? engine::Ref<engine::Sprite>{} : it->second->GetLoadSprite(name);
}

engine::Ref<engine::Sprite> ResourceLoader::GetSprite(int64_t name, const std::string& spPath) {
    return GetSprite(std::to_string(name), spPath);
}

bool ResourceLoader::RemoveSpriteFramesWithFile(const std::string& path) {
    SpriteFrameTables& t = T();
    if (IsOpenNewSpriteLoader()) {
        auto it = t._spriteFrameDict.find(path);
        if (it == t._spriteFrameDict.end() || !it->second->CheckUnLoadSprite()) return false;
        t._spriteFrameDict.erase(it);
        return true;
    }
    auto it = t.spriteFrameNamesCache.find(path);
    if (it == t.spriteFrameNamesCache.end()) return false;
    auto own = std::move(t.nameSetSprites[path]);
    t.nameSetSprites.erase(path);
    for (const auto& name : it->second) {
        auto o = own.find(name);
        t.RemoveIfOwn(name, o == own.end() ? engine::Ref<engine::Sprite>{} : o->second);
    }
    t.spriteFrameNamesCache.erase(it);
    if (!ResourceLoaderConfig::EnabledABMode()) return true;
    auto map = GetAssetBundleMap();
    auto entity = map ? map->GetEntity(path) : nullptr;
    if (!entity) {
        Log::Warn("[加载] cant find asset " + path);
        return false;
    }
    AssetBundleLoader::Instance()->UnloadAssetBundle(entity->AssetBundleName, true);
    return true;
}

void ResourceLoader::RemoveAllSpriteFrames() {
    SpriteFrameTables& t = T();
    if (IsOpenNewSpriteLoader()) {
        auto records = t._spriteFrameDict;  // a copy: unloads may log, never re-enter, but stay safe
        for (auto& [path, record] : records) record->UnLoadAllSprite();
        t._spriteFrameDict.clear();
    } else {
        std::vector<std::string> paths;
        for (auto& [path, names] : t.spriteFrameNamesCache) paths.push_back(path);
        for (const auto& path : paths) RemoveSpriteFramesWithFile(path);
        t.spriteFrameNamesCache.clear();
        t.nameSetSprites.clear();
    }
    t.spriteFramesCache.clear();
}

const std::map<std::string, engine::Ref<engine::Sprite>>& ResourceLoader::SpriteFramesCache() {
    return T().spriteFramesCache;
}

const std::map<std::string, std::set<std::string>>& ResourceLoader::SpriteFrameNamesCache() {
    return T().spriteFrameNamesCache;
}

std::shared_ptr<SpriteFrameData> ResourceLoader::SpriteFrameRecord(const std::string& path) {
    auto& dict = T()._spriteFrameDict;
    auto it = dict.find(path);
    return it == dict.end() ? nullptr : it->second;
}

engine::Ref<engine::Texture2D> ResourceLoader::LoadTextureFromFile(const std::string& path, bool /*isAssetsPath*/) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    WholeFile::Result file = WholeFile::Read(path, WholeFile::Cap::List);
    if (!file) {
        Log::Warn("LoadTextureFromFile: " + file.error);
        return {};
    }
    auto texture = engine::Object::Create<engine::Texture2D>(0, 0);
    std::string why;
    if (!texture->LoadImage(*file.bytes, &why)) {
        Log::Warn("LoadTextureFromFile: " + path + " is not an image: " + why);
        engine::Object::DestroyImmediate(texture);
        return {};
    }
    return texture;
}

engine::Ref<engine::Sprite> ResourceLoader::CreateSpriteFormTexture(const engine::Ref<engine::Texture2D>& texture) {
    if (!texture) return {};
    return CreateSpriteFormTexture(texture, 0, 0, static_cast<float>(texture->width()),
                                   static_cast<float>(texture->height()));
}

engine::Ref<engine::Sprite> ResourceLoader::CreateSpriteFormTexture(const engine::Ref<engine::Texture2D>& texture,
                                                                    float x, float y, float width, float height) {
    if (!texture) return {};
    return engine::Sprite::Create(texture, {x, y, width, height}, {0.5f, 0.5f}, 100.0f);
}

}  // namespace angler
