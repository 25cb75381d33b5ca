// Gallery: the device services behind the gallery adapter: a screen capture taken at the end of a
// frame, and the gallery-save plug-in that files image bytes into the photo gallery. Headless:
// the "screen" is a frame source the host sets (the render pipeline's target, say), by default a
// clear texture of the screen's size; the plug-in stand-in writes the bytes to
// <gallery folder>/<album>/<file name> (the folder a setting; by default "Gallery" in the persistent
// data folder) and answers (success, saved path or the reason it failed). Album and file names
// must be plain names (PathUtility's rule is above the engine: here, no '/', '\\', ':' or "..").
// Main thread only for the capture (it reads the frame); the save writes on the calling thread.
// Does not: scan media, keep metadata, or draw anything into the capture.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/Texture2D.h"

namespace engine {

class ScreenCapture {
public:
    // The screen's pixels as a new texture (null when the source gives none).
    static Ref<Texture2D> CaptureScreenshotAsTexture();
    using Source = std::function<Ref<Texture2D>()>;
    static void SetSource(Source source);  // none: a clear texture of Screen's size
    static void Reset();
};

class GallerySaver {
public:
    struct Answer {
        bool success = false;
        std::string text;  // the saved path, or why not
    };
    static Answer SaveImageToGallery(std::span<const uint8_t> bytes, const std::string& album,
                                     const std::string& fileName);
    static std::string Folder();
    static void SetFolder(std::string folder);  // empty: the default
    // Saves made since the last Reset, in order (album, file name, size).
    struct Saved {
        std::string album, fileName;
        size_t size;
    };
    static const std::vector<Saved>& Saves();
    static void Reset();
};

}  // namespace engine
