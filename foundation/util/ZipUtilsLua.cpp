// ZipUtilsLua: the zip extraction for scripts.
#include "foundation/util/ZipUtilsLua.h"

#include <memory>

#include "foundation/timer/ScriptRoutine.h"
#include "foundation/util/ZipUtils.h"

namespace angler {

void RegisterZipUtilsLua(engine::lua::Registry& r) {
    struct Tag {};
    r.Class<Tag>("ZipUtils").Function(
        "UnzipAsync", [](std::string zip, std::string dest, std::function<void(int)> begin,
                         std::function<void(int)> progress, std::function<void()> complete,
                         std::function<void()> failure) {
            return std::make_shared<ScriptRoutine>(ZipUtils::UnzipAsync(
                std::move(zip), std::move(dest), std::move(begin), std::move(progress), std::move(complete),
                std::move(failure)));
        });
}

}  // namespace angler
