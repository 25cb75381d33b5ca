// FishingPlaybackMgr: the preview scene's side of the path tool's handshake. While the application
// plays it watches two marker files that the editing side writes into the tool's temporary folder:
// "AddNode" (acknowledged: nothing to do in the preview) and "RunNode" (plays every previewed path,
// FishingPlayback objects inactive ones included). Each marker is acted on half a second after it
// is seen and then deleted, with its editor ".meta" companion. On destruction it removes its
// children and the hand-over files (the temporary path file, "AddNode", their ".meta" files).
// The marker paths are relative to the project folder (the working folder unless SetProjectRoot
// names another).
// Main thread only: the probes are one file-status look-up per marker per frame, and the deletes
// are of empty marker files, in a scene that only runs in the editor or the tool. Does not: read
// the temporary path file (the editing side hands the path to FishingPlayback::InitData) or write
// any file.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "presentation/fishing/FishingPlayback.h"

namespace angler {

class FishingPlaybackMgr : public engine::Component {
public:
    static constexpr const char* FishingTools_Path = "Assets/Scripts/Fishing/Tools/";
    static constexpr const char* FishingPlaybackTemp_Path = "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/";
    static constexpr const char* FishingTempDatas_Path =
        "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/FishingTempDatas.bytes";
    static constexpr const char* FishingTempDatasMeta_Path =
        "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/FishingTempDatas.bytes.meta";
    static constexpr const char* AddNode_Path = "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/AddNode";
    static constexpr const char* AddNodeMeta_Path = "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/AddNode.meta";
    static constexpr const char* RunNode_Path = "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/RunNode";
    static constexpr const char* RunNodeMeta_Path = "Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/RunNode.meta";
    static constexpr const char* PlaybackScene_Path = "Assets/Scripts/Fishing/Tools/FishingPlayback.unity";
    static constexpr const char* EditorScene_Path = "Assets/Scripts/Fishing/Tools/FishingEditor.unity";

    // The tool's settings, handed to each preview by the editing side.
    engine::Ref<engine::GameObject> Fish;
    bool xReverse = false;
    bool yReverse = false;
    bool isLockRotation = false;
    bool tick = false;
    std::string isAutoFixMovDir;
    std::vector<engine::Ref<FishingPlayback>> curPB;

    // The folder the marker paths are relative to ("" for the working folder).
    static void SetProjectRoot(std::string root);
    static std::string ProjectPath(const char* relative);

    void AddNode() {}
    void RunNode();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine Watch();
    engine::Coroutine watch_;
};

}  // namespace angler
