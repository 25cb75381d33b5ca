// GalleryWrapper: end-of-frame capture, PNG on a worker, the plug-in's answer back on the main thread.
#include "shell/platform/adapters/GalleryWrapper.h"

#include <chrono>
#include <future>
#include <memory>

#include "engine/gallery/Gallery.h"
#include "engine/net/ImageConversion.h"
#include "shell/EnvHelper.h"

namespace angler {

namespace {

void Start(engine::Routine r) {
    if (engine::Component* main = EnvHelper::MainBehaviour().get()) {
        main->StartCoroutine(std::move(r));
    } else {
        engine::StartRoutine(std::move(r));
    }
}

using Answer = engine::GallerySaver::Answer;

engine::Routine AwaitSave(std::future<Answer> work, GalleryWrapper::Callback callback) {
    while (work.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::NextFrame{};
    Answer a = work.get();
    if (callback) callback(a.success, a.text);
}

engine::Routine ScreenshotToGallery(std::string album, std::string fileName, GalleryWrapper::Callback callback) {
    engine::Ref<engine::Texture2D> shot;
    co_await GalleryWrapper::ScreenShot([&shot](const engine::Ref<engine::Texture2D>& t) { shot = t; });
    engine::Texture2D* t = shot.get();
    if (!t) {
        if (callback) callback(false, fileName);
        co_return;
    }
    // The worker gets its own copy of the pixels: engine objects stay on the main thread.
    auto copy = std::make_shared<engine::Texture2D>(t->width(), t->height());
    copy->SetPixels32(t->pixels());
    auto work = std::async(std::launch::async, [copy, album, fileName]() -> Answer {
        std::string why;
        std::vector<uint8_t> png = engine::ImageConversion::EncodeToPNG(*copy, &why);
        if (png.empty()) return {false, why};
        return engine::GallerySaver::SaveImageToGallery(png, album, fileName);
    });
    co_await AwaitSave(std::move(work), std::move(callback));
}

}  // namespace

engine::Routine GalleryWrapper::ScreenShot(std::function<void(const engine::Ref<engine::Texture2D>&)> callback) {
    co_await engine::WaitForEndOfFrame{};
    engine::Ref<engine::Texture2D> shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
    if (callback) callback(shot);
}

void GalleryWrapper::SaveScreenshotToGallery(const std::string& album, const std::string& fileName, Callback callback) {
    Start(ScreenshotToGallery(album, fileName, std::move(callback)));
}

void GalleryWrapper::SaveImageToGallery(std::vector<uint8_t> bytes, const std::string& album,
                                        const std::string& fileName, Callback callback) {
    auto work = std::async(std::launch::async, [bytes = std::move(bytes), album, fileName] {
        return engine::GallerySaver::SaveImageToGallery(bytes, album, fileName);
    });
    Start(AwaitSave(std::move(work), std::move(callback)));
}

}  // namespace angler
