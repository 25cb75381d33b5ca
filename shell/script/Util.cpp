// Util: the scripts' small helpers.
#include "shell/script/Util.h"

#include <filesystem>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/ui/EventSystem.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/PathUtility.h"
#include "foundation/util/WholeFile.h"

namespace angler {

namespace {
namespace fs = std::filesystem;
struct State {
    Util::PipelineLoader pipeline;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

bool Util::is_legal(const engine::Object* obj) { return obj != nullptr && obj->alive(); }

void Util::TriggerClickEvent(const engine::Ref<engine::GameObject>& obj) {
    if (!obj) return;
    // A fresh pointer event, as the current event system would make for a click; the object's own
    // click handlers only (Execute, not ExecuteHierarchy: its parents' are not called).
    engine::PointerEventData data;
    engine::ExecuteEvents::Execute<engine::IPointerClickHandler, engine::PointerEventData>(
        obj, data, &engine::ExecuteEvents::pointerClickHandler);
}

void Util::SetImgMaterialNull(const engine::Ref<engine::Image>& image) {
    if (engine::Image* i = image.get()) i->SetMaterial({});
}

bool Util::FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void Util::File_WriteAllText(const std::string& path, std::string_view text) {
    PathUtility::EnsureExistFileDirectory(path);
    if (auto error = AtomicFile::Write(path, text)) throw std::runtime_error(*error);
}

std::string Util::File_ReadAllText(const std::string& path) {
    std::string error;
    bool missing = false;
    auto text = WholeFile::ReadText(path, WholeFile::Cap::List, &error, &missing);
    if (text) return *text;
    if (missing) return {};
    throw std::runtime_error(error);
}

void Util::UpdatePipelineAsset(const std::string& assetPath) {
    if (S().pipeline) S().pipeline(assetPath);
}
void Util::SetPipelineAssetLoader(PipelineLoader loader) { S().pipeline = std::move(loader); }

std::vector<AnalyticsToken> Util::MakeAnalyticsTokens(const std::string& appId, const std::string& serverUrl,
                                                      int32_t mode, const std::string& timeZone) {
    AnalyticsToken t;
    t.appId = appId;
    t.serverUrl = serverUrl;
    t.mode = mode;
    t.timeZone = timeZone;
    return {t};
}

bool Util::InitKeyboard() {
    // The stand-in Java runtime has no engine player object to hand out (and cannot construct the
    // android.graphics.Rect the measurement needs), so the player is never known here.
    return false;
}

int32_t Util::GetKeyboardHeight() {
    if (!InitKeyboard()) return 0;
    return 0;
}

void Util::ResetStatics() { S() = State{}; }

}  // namespace angler
