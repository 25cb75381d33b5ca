// FishPathEditor: the path tool's authoring loop without the editor, for `respack fishpaths edit`.
// It reads a folder of node files (FishNodeFile), evens each path's segment times out on a
// FishingPanel (by the path tween's measured curve, optionally over the positions as a screen of
// the given size shows them: x times width * 0.5 / height, as the swim player does), and writes one
// path text per node file that `respack fishpaths` packs. A preview plays one of the written paths
// with FishingPlayback under a FishingPlaybackMgr that watches the "AddNode" / "RunNode" markers
// in the project folder, on the player's stepped clock.
// Needs the current engine player (the caller owns it) and steps it only in Preview. Main thread.
// Does not: pack bundles (FishPathBundle does) or pace frames on the wall clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "presentation/fishing/FishingData.h"

namespace angler {

class FishPathEditor {
public:
    struct Authored {
        std::string name;  // the node file's stem: the path file is "<name>.json"
        FishingDatasPtr path;
    };

    // Evens `path` out in place (Durations of every node but the last; totals updated). With a
    // screen size, over the positions as that screen shows them; the positions themselves stay.
    static void EvenOut(FishingDatas& path, std::optional<engine::Vector2> screen = std::nullopt);

    // Reads every "*.nodes" file directly in `folder` (file-name order) and evens each out. Any
    // unreadable or malformed file, or none at all, fails the whole read: empty result, `error` set.
    static std::vector<Authored> ReadFolder(const std::string& folder, std::optional<engine::Vector2> screen,
                                            std::string* error);
    // Writes "<out>/<name>.json" for each (atomically, the folder made when missing). Empty text on
    // success, else why (the files written before the failure stay).
    static std::string WriteAll(const std::vector<Authored>& paths, const std::string& out);

    struct PreviewOptions {
        std::string projectRoot;  // the marker paths are relative to it
        // The screen the preview shows the path on (x times width * 0.5 / height); none: the swim
        // player's screen source as it stands (1920 x 1080 until a host sets one).
        std::optional<engine::Vector2> screen;
        float seconds = 0.0f;     // stepped time to run
        float dt = 1.0f / 30.0f;
        bool xReverse = false, yReverse = false, isLockRotation = false, tick = false;
        std::string autoFix;
    };
    struct PreviewResult {
        bool played = false;            // a "RunNode" marker started it
        engine::Vector3 fishPosition;   // where the fish copy stood at the end
        std::string error;
    };
    // Hands `path` over as the temporary path file, previews it and cleans up as the preview
    // scene's manager does when it goes.
    static PreviewResult Preview(const FishingDatas& path, const PreviewOptions& options);
};

}  // namespace angler
