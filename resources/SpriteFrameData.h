// SpriteFrameData and the sprite-frame caches of ResourceLoader: scripts draw interface images from
// atlases, each atlas one catalogue path whose bundle holds many sprites. Every sprite of a loaded
// atlas is entered under its name into one table shared by all atlases (the atlas loaded last wins a
// name). Two forms of bookkeeping, picked by ResourceLoader::IsOpenNewSpriteLoader at each call: a
// record per atlas with a use count (SpriteFrameData), or only the set of names each atlas entered.
//
// Beyond a plain table of names, an atlas that goes removes a shared name only while that name still
// shows its own sprite (or a dead one), so another live atlas keeps the names it entered later; a
// record's reload of its objects keeps the single bundle reference the record holds (the reference
// the reload takes is given back unless the first one was dropped by a global release meanwhile),
// and its own name table is rebuilt from the reloaded objects, so refreshed names get live sprites.
// Main thread only; plain maps, no locks. Does not: load atlases in the background, or keep an
// atlas's bundle open beyond the one reference its record (or name set) holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/Texture2D.h"

namespace angler {

class LoadedAssetBundle;

class SpriteFrameData {
public:
    std::string abPath;
    std::set<std::string> _spriteFrameNameList;
    std::vector<engine::Ref<engine::Object>> _loadAllAssets;
    std::unordered_map<std::string, engine::Ref<engine::Sprite>> _loadAllSpDict;

    int32_t Count() const { return count_; }
    void SetCount(int32_t count) { count_ = count; }

    void Init(const std::string& spPath);
    void LoadAllSprite();
    void RefreshLoadSprite();
    void CheckLoadAllObj();
    // False when the list could not be loaded (none).
    bool CheckLoadAllAssets();
    engine::Ref<engine::Sprite> GetLoadSprite(const std::string& spriteName) const;
    bool CheckUnLoadSprite();
    void UnLoadAllSprite();
    void UnLoadAbPath();

    // Whether the record holds a reference of its atlas bundle now (tests).
    bool HoldsBundleReference() const;

private:
    // Loads the atlas's sprite list (one bundle reference taken when it opens); none when nothing loads.
    bool LoadList();
    void RebuildOwnTable();
    std::string BundleName() const;

    int32_t count_ = 0;
    // The bundle-loader entry whose reference this record holds (expired: none held).
    std::weak_ptr<LoadedAssetBundle> heldEntry_;
};

// The shared state behind ResourceLoader's sprite operations.
struct SpriteFrameTables {
    std::map<std::string, engine::Ref<engine::Sprite>> spriteFramesCache;
    std::map<std::string, std::shared_ptr<SpriteFrameData>> _spriteFrameDict;
    std::map<std::string, std::set<std::string>> spriteFrameNamesCache;
    // Name-set form: the sprite each atlas entered per name, so a removal leaves other atlases' names.
    std::map<std::string, std::map<std::string, engine::Ref<engine::Sprite>>> nameSetSprites;

    static SpriteFrameTables& Get();
    // Enters the sprite under its name (replacing another atlas's entry).
    void Enter(const std::string& name, const engine::Ref<engine::Sprite>& sprite);
    // Removes the name when the shared entry is `own` or no longer alive.
    void RemoveIfOwn(const std::string& name, const engine::Ref<engine::Sprite>& own);
};

}  // namespace angler
