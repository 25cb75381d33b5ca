// Gallery: the capture source and the gallery-save plug-in stand-in.
#include "engine/gallery/Gallery.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"

namespace engine {

namespace {
namespace fs = std::filesystem;
struct State {
    ScreenCapture::Source source;
    std::string folder;
    std::vector<GallerySaver::Saved> saves;
};
State& S() {
    static State s;
    return s;
}
bool PlainName(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return n.find("..") == std::string::npos;
}
}  // namespace

Ref<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    if (S().source) return S().source();
    const int w = Screen::width(), h = Screen::height();
    if (w <= 0 || h <= 0) return {};
    return Object::Create<Texture2D>(w, h);
}
void ScreenCapture::SetSource(Source source) { S().source = std::move(source); }
void ScreenCapture::Reset() { S().source = nullptr; }

GallerySaver::Answer GallerySaver::SaveImageToGallery(std::span<const uint8_t> bytes, const std::string& album,
                                                      const std::string& fileName) {
    if (bytes.empty()) return {false, "no image bytes"};
    if (!PlainName(album) || !PlainName(fileName)) return {false, "album and file name must be plain names"};
    const fs::path dir = fs::path(Folder()) / album;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {false, "cannot make " + dir.string() + ": " + ec.message()};
    const fs::path file = dir / fileName;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return {false, "cannot write " + file.string()};
    S().saves.push_back({album, fileName, bytes.size()});
    return {true, file.generic_string()};
}
std::string GallerySaver::Folder() {
    return S().folder.empty() ? Application::persistentDataPath() + "/Gallery" : S().folder;
}
void GallerySaver::SetFolder(std::string folder) { S().folder = std::move(folder); }
const std::vector<GallerySaver::Saved>& GallerySaver::Saves() { return S().saves; }
void GallerySaver::Reset() {
    S().folder.clear();
    S().saves.clear();
}

}  // namespace engine
