#include "foundation/pool/ReferencePoolLua.h"

#include <optional>
#include <stdexcept>

#include "engine/lua/Lua.h"
#include "foundation/binary/ByteExtensions.h"
#include "foundation/binary/LzmaContainer.h"
#include "foundation/pool/ReferencePool.h"

namespace angler {
namespace {

struct ReferencePoolTag {};
struct UtilityTag {};
struct ByteExtensionsTag {};

const Type* TypeNamed(const std::string& name) {
    const Type* t = GameEngine::Utility::Assembly::GetType(name);
    if (t == nullptr) throw std::invalid_argument("Unknown reference type '" + name + "'.");
    return t;
}

}  // namespace

void RegisterReferencePoolLua(engine::lua::Registry& r) {
    r.Class<IReference>("IReference").Method("Clear", [](IReference& self) { self.Clear(); });

    r.Class<ReferencePoolInfo>("ReferencePoolInfo")
        .InstanceProperty("type", [](const ReferencePoolInfo& i) { return i.type ? i.type->FullName() : std::string(); })
        .InstanceProperty("UnusedReferenceCount", [](const ReferencePoolInfo& i) { return i.UnusedReferenceCount; })
        .InstanceProperty("UsingReferenceCount", [](const ReferencePoolInfo& i) { return i.UsingReferenceCount; })
        .InstanceProperty("AcquireReferenceCount", [](const ReferencePoolInfo& i) { return i.AcquireReferenceCount; })
        .InstanceProperty("ReleaseReferenceCount", [](const ReferencePoolInfo& i) { return i.ReleaseReferenceCount; })
        .InstanceProperty("AddReferenceCount", [](const ReferencePoolInfo& i) { return i.AddReferenceCount; })
        .InstanceProperty("RemoveReferenceCount", [](const ReferencePoolInfo& i) { return i.RemoveReferenceCount; });

    r.Class<ReferencePoolTag>("ReferencePool")
        .Property("Count", [] { return ReferencePool::Count(); })
        .Property(
            "EnableStrictCheck", [] { return ReferencePool::EnableStrictCheck(); },
            [](bool on) { ReferencePool::SetEnableStrictCheck(on); })
        .Function("ClearAll", [] { ReferencePool::ClearAll(); })
        .Function("GetAllReferencePoolInfos",
                  [] {
                      std::vector<std::shared_ptr<ReferencePoolInfo>> out;
                      for (const auto& i : ReferencePool::GetAllReferencePoolInfos())
                          out.push_back(std::make_shared<ReferencePoolInfo>(i));
                      return out;
                  })
        .Function("Acquire", [](std::string type) { return ReferencePool::Acquire(TypeNamed(type)); })
        .Function("Release", [](std::shared_ptr<IReference> ref) { ReferencePool::Release(std::move(ref)); })
        .Function("Add", [](std::string type, int32_t count) { ReferencePool::Add(TypeNamed(type), count); })
        .Function("Remove", [](std::string type, int32_t count) { ReferencePool::Remove(TypeNamed(type), count); })
        .Function("RemoveAll", [](std::string type) { ReferencePool::RemoveAll(TypeNamed(type)); });

    r.Class<UtilityTag>("Utility")
        .Function("Compress",
                  [](std::vector<uint8_t> data) -> std::optional<std::vector<uint8_t>> {
                      std::vector<uint8_t> out;
                      if (!Utility::Compress(data, out)) return std::nullopt;
                      return out;
                  })
        .Function("Decompress", [](std::vector<uint8_t> data) -> std::optional<std::vector<uint8_t>> {
            std::vector<uint8_t> out;
            if (!Utility::Decompress(data, out)) return std::nullopt;
            return out;
        });

    r.Class<ByteExtensionsTag>("ByteExtensions").Function("ToKMG", [](int64_t bytes) {
        return ByteExtensions::ToKMG(bytes);
    });
}

}  // namespace angler
