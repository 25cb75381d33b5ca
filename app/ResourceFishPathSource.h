// ResourceFishPathSource: the fish path bundle as FishingRuntime::Warmup reads it in the player,
// through the game stage's resource facade, so the bundle comes from whichever copy of the resource
// tree the load-type question names (an updated persistent copy over the package's own), with the
// loader's reference counting. Lives in the program because it is where presentation and resources
// meet; neither library knows the other.
// Does not: open the bundle file itself (FishPathFileSource does, for hosts without a loader), or
// set up the resource loader: before ResourceLoader::Init it reports an error and answers no paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "presentation/fishing/FishingRuntime.h"

namespace angler {

class ResourceFishPathSource final : public FishPathSource {
public:
    // Outside bundle mode: no list. Loader not set up, or the bundle cannot be opened: an error or
    // the loader's warning, and an empty list. Every text asset of the bundle, in its order.
    std::optional<std::vector<FishPathAsset>> LoadAllAssets(const std::string& bundleName) override;
    // The texts were copied out; the assets themselves belong to the bundle loader's entry.
    void UnloadAssets(const std::string& bundleName) override;
    // Gives back the one bundle reference LoadAllAssets took, if it took one.
    void UnloadBundle(const std::string& bundleName) override;

    // Sets an instance as FishingRuntime's path source.
    static void Install();

private:
    std::vector<std::string> held_;  // bundle names with a reference taken by LoadAllAssets
};

}  // namespace angler
