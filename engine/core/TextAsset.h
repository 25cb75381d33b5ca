// TextAsset: a named block of bytes read as text (configuration files and the like), and the
// built-in asset table: assets compiled into the package, found by name (for example the channel
// configuration "ChannelID"). The host registers built-in assets at start-up; the registry outlives
// Player::Reset. Resources::Load hands out one TextAsset object per name (made again if destroyed).
// Not a resource system: bundles and catalogues live elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"

namespace engine {

class TextAsset final : public Object {
public:
    TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
    static Ref<TextAsset> Create(std::string name, std::string bytes) {
        return Object::Create<TextAsset>(std::move(name), std::move(bytes));
    }

    const std::string& text() const { return bytes_; }
    std::string_view bytesView() const { return bytes_; }
    std::vector<uint8_t> bytes() const { return {bytes_.begin(), bytes_.end()}; }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

class BuiltinAssets {
public:
    static void Register(const std::string& name, std::string bytes);
    static bool Unregister(const std::string& name);
    static bool Has(const std::string& name);
    // The raw bytes; false when missing.
    static bool TryGet(const std::string& name, std::string& bytes);
    static void Clear();
};

class Resources {
public:
    // Null when no built-in asset has that name.
    static Ref<TextAsset> Load(const std::string& name);
    template <class T>
    static Ref<T> Load(const std::string& name) {
        return Load(name).template As<T>();
    }
    // The unload of resources nothing references any more (engine/asset/Resources.h).
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static long long UnloadUnusedAssetsCalls();
};

}  // namespace engine
