// GalleryWrapper: the scripts' way into the device's photo gallery. SaveScreenshotToGallery
// captures the screen at the end of the current frame, encodes it as PNG and saves it;
// SaveImageToGallery hands given bytes to the gallery-save plug-in; both answer the callback with
// the plug-in's (success, saved path), or (false, the file name) when no capture came back.
// ScreenShot is the capture alone, as a frame routine. Routines run on the main component.
// The PNG encoding and the plug-in's write run on a worker; the callback runs on the main thread
// in a later frame. Main thread only. Does not: pick albums, ask for permissions, or keep images.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/net/Texture2D.h"

namespace angler {

class GalleryWrapper {
public:
    using Callback = std::function<void(bool success, const std::string& text)>;
    static void SaveScreenshotToGallery(const std::string& album, const std::string& fileName, Callback callback);
    static void SaveImageToGallery(std::vector<uint8_t> bytes, const std::string& album, const std::string& fileName,
                                   Callback callback);
    static engine::Routine ScreenShot(std::function<void(const engine::Ref<engine::Texture2D>&)> callback);
};

}  // namespace angler
