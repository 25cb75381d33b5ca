// Util: small helpers the scripts call (CS.Util): object liveness, a click sent to an object, an
// image's material reset, whole-file text reads and writes, the render-pipeline switch by asset
// path, the analytics component's token records, and the height of Android's soft keyboard.
//
// TriggerClickEvent runs the pointer-click handlers of the object's own components with a new
// pointer event (engine/ui/EventSystem.h), never those of its parents. The pipeline
// switch is a slot the render layer fills; until then it does nothing. The keyboard height is 0
// wherever the Android player or its soft-input dialog is unknown, which on this build is
// everywhere: the Java stand-in hands out no engine player object.
// Main thread only. Does not: build renderers itself, send analytics, or hold the files it writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"

namespace angler {

// One token record of the analytics component; fields not given stay at their zero or empty
// defaults (no payload encryption, no certificate pinning, no instance name).
struct AnalyticsToken {
    std::string appId;
    std::string serverUrl;
    int32_t mode = 0;
    std::string timeZone;
    bool enableEncrypt = false;
    int32_t encryptVersion = 0;
    std::string encryptPublicKey;
    bool pinning = false;
    std::string instanceName;
};

class Util {
public:
    static bool is_legal(const engine::Object* obj);
    static void TriggerClickEvent(const engine::Ref<engine::GameObject>& obj);
    static void SetImgMaterialNull(const engine::Ref<engine::Image>& image);
    static bool FileExists(const std::string& path);
    // Creates the file's folder when missing and replaces the file with the UTF-8 text; failures raise.
    static void File_WriteAllText(const std::string& path, std::string_view text);
    // The empty text for a missing file; other failures raise.
    static std::string File_ReadAllText(const std::string& path);
    using PipelineLoader = std::function<void(const std::string& assetPath)>;
    static void UpdatePipelineAsset(const std::string& assetPath);
    static void SetPipelineAssetLoader(PipelineLoader loader);
    static std::vector<AnalyticsToken> MakeAnalyticsTokens(const std::string& appId, const std::string& serverUrl,
                                                           int32_t mode, const std::string& timeZone);
    static bool InitKeyboard();
    static int32_t GetKeyboardHeight();

    static void ResetStatics();
};

}  // namespace angler
