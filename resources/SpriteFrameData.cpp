// SpriteFrameData and the shared sprite tables (see SpriteFrameData.h); ResourceLoader's sprite
// operations are in ResourceLoaderSprites.cpp.
#include "resources/SpriteFrameData.h"

#include "foundation/log/Log.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoaderConfig.h"

namespace angler {

SpriteFrameTables& SpriteFrameTables::Get() {
    static SpriteFrameTables t;
    return t;
}

void SpriteFrameTables::Enter(const std::string& name, const engine::Ref<engine::Sprite>& sprite) {
    spriteFramesCache[name] = sprite;
}

void SpriteFrameTables::RemoveIfOwn(const std::string& name, const engine::Ref<engine::Sprite>& own) {
    auto it = spriteFramesCache.find(name);
    if (it == spriteFramesCache.end()) return;
    if (!it->second || it->second == own) spriteFramesCache.erase(it);
}

void SpriteFrameData::Init(const std::string& spPath) {
    abPath = spPath;
    _spriteFrameNameList.clear();
    count_ = 0;
}

std::string SpriteFrameData::BundleName() const {
    auto map = ResourceLoader::GetAssetBundleMap();
    auto entity = map ? map->GetEntity(abPath) : nullptr;
    return entity ? entity->AssetBundleName : std::string();
}

bool SpriteFrameData::HoldsBundleReference() const {
    auto held = heldEntry_.lock();
    if (!held) return false;
    const std::string bundle = BundleName();
    return !bundle.empty() && AssetBundleLoader::Instance()->GetEntry(bundle) == held;
}

bool SpriteFrameData::LoadList() {
    const bool held = HoldsBundleReference();
    auto list = ResourceLoader::LoadAllAssetsInternal(abPath, &engine::Type::Of<engine::Sprite>());
    if (!list) return false;
    _loadAllAssets = std::move(*list);
    const std::string bundle = BundleName();
    auto entry = bundle.empty() ? nullptr : AssetBundleLoader::Instance()->GetEntry(bundle);
    if (!entry || !entry->ABValid()) return true;  // not opened: no reference was taken
    if (held) {
        // The record holds its one reference already: give back the one this load took.
        AssetBundleLoader::Instance()->UnloadAssetBundle(bundle, true);
    } else {
        heldEntry_ = entry;
    }
    return true;
}

void SpriteFrameData::RebuildOwnTable() {
    _loadAllSpDict.clear();
    for (const auto& o : _loadAllAssets) {
        if (auto sprite = o.As<engine::Sprite>()) _loadAllSpDict[sprite->name()] = sprite;
    }
}

void SpriteFrameData::LoadAllSprite() {
    _loadAllAssets.clear();
    _loadAllSpDict.clear();
    if (ResourceLoaderConfig::EnabledABMode() && !LoadList()) return;
    SpriteFrameTables& t = SpriteFrameTables::Get();
    int64_t n = 0;
    for (const auto& o : _loadAllAssets) {
        auto sprite = o.As<engine::Sprite>();
        if (!sprite) continue;
        t.Enter(sprite->name(), sprite);
        _spriteFrameNameList.insert(sprite->name());
        _loadAllSpDict[sprite->name()] = sprite;
        ++n;
    }
    ++count_;
    Log::Info("[加载] 加载图集 {0} 图片数量: {1}", abPath, n);
}

bool SpriteFrameData::CheckLoadAllAssets() {
    bool reload = _loadAllAssets.empty();
    for (const auto& o : _loadAllAssets) reload = reload || !o;
    if (!reload) return true;
    if (!LoadList()) return false;
    RebuildOwnTable();
    return true;
}

void SpriteFrameData::CheckLoadAllObj() { CheckLoadAllAssets(); }

void SpriteFrameData::RefreshLoadSprite() {
    if (_spriteFrameNameList.empty()) return;
    CheckLoadAllObj();
    SpriteFrameTables& t = SpriteFrameTables::Get();
    for (const auto& name : _spriteFrameNameList) {
        auto it = t.spriteFramesCache.find(name);
        if (it != t.spriteFramesCache.end() && it->second) continue;
        auto own = GetLoadSprite(name);
        if (own) {
            t.Enter(name, own);
        } else if (it != t.spriteFramesCache.end()) {
            t.spriteFramesCache.erase(it);  // no live sprite to show under the name
        }
    }
}

engine::Ref<engine::Sprite> SpriteFrameData::GetLoadSprite(const std::string& spriteName) const {
    auto it = _loadAllSpDict.find(spriteName);
    return it == _loadAllSpDict.end() ? engine::Ref<engine::Sprite>{} : it->second;
}

bool SpriteFrameData::CheckUnLoadSprite() {
    --count_;
    if (count_ > 0) return false;
    UnLoadAllSprite();
    return true;
}

void SpriteFrameData::UnLoadAllSprite() {
    auto own = std::move(_loadAllSpDict);
    _loadAllSpDict.clear();
    _loadAllAssets.clear();
    if (_spriteFrameNameList.empty()) return;
    SpriteFrameTables& t = SpriteFrameTables::Get();
    for (const auto& name : _spriteFrameNameList) {
        auto it = own.find(name);
        t.RemoveIfOwn(name, it == own.end() ? engine::Ref<engine::Sprite>{} : it->second);
    }
    _spriteFrameNameList.clear();
    if (ResourceLoaderConfig::EnabledABMode()) UnLoadAbPath();
}

void SpriteFrameData::UnLoadAbPath() {
    const std::string bundle = BundleName();
    if (bundle.empty()) {
        Log::Warn("[卸载] 为找到对应的AB " + abPath);
        return;
    }
    // Only the reference this record holds: after a global release the bundle may belong to others.
    if (HoldsBundleReference()) AssetBundleLoader::Instance()->UnloadAssetBundle(bundle, true);
    heldEntry_.reset();
    count_ = 0;
    Log::Info("[卸载] 卸载图集 " + abPath);
}

}  // namespace angler
