#include "engine/EngineReset.h"

#include "engine/android/Java.h"
#include "engine/asset/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "engine/media/MediaPlayer.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GraphicsCaps.h"
#include "engine/render/Volume.h"
#include "engine/render/RenderPipelineManager.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "engine/win32/Shell.h"

namespace engine {

void ResetForTests() {
    Tweens::ResetSettings();
    BuiltinAssets::Clear();
    SceneManager::ClearRegisteredScenes();
    PlayerPrefs::Reload();
    android::SetJavaRuntime(nullptr);
    android::JavaMessages::Reset();
    win32::ShellFake::Reset();
    ShaderVariantCollection::ResetWarmUpCounts();
    RenderPipelineManager::Reset();  // back buffer, last frame, temporary targets, texture images
    RenderSettings::Reset();
    GraphicsSettings::Reset();
    Screen::Reset();
    CommandBufferPool::ResetForTests();
    ResetGraphicsCapsForTests();
    VolumeManager::Instance().Reset();
    GlobalShaderProperties().Clear();
    Debug::SetConsoleEnabled(true);
    Physics::ResetSettings();
    LayerMask::ResetNames();
    Random::InitState(Random::kDefaultSeed);
    SetMediaBackendFactory(nullptr);
}

}  // namespace engine
