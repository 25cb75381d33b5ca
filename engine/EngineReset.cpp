#include "engine/EngineReset.h"

#include "engine/android/Java.h"
#include "engine/asset/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/core/Device.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "engine/media/MediaPlayer.h"
#include "engine/net/Ping.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/gallery/Gallery.h"
#include "engine/profiling/ObjectMemory.h"
#include "engine/profiling/Profiler.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GraphicsCaps.h"
#include "engine/render/Volume.h"
#include "engine/render/RenderPipelineManager.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/tween/Tween.h"
#include "engine/ui/GUI.h"
#include "engine/asset/Resources.h"
#include "engine/win32/Shell.h"
#include "engine/win32/Window.h"

namespace engine {

void ResetForTests() {
    Tweens::ResetSettings();
    BuiltinAssets::Clear();
    SceneManager::ClearRegisteredScenes();
    PlayerPrefs::Reload();
    android::SetJavaRuntime(nullptr);
    android::JavaMessages::Reset();
    win32::ShellFake::Reset();
    win32::Windows::Reset();
    Screen::Reset();
    Input::Reset();
    ScreenCapture::Reset();
    GallerySaver::Reset();
    ShaderVariantCollection::ResetWarmUpCounts();
    RenderPipelineManager::Reset();  // back buffer, last frame, temporary targets, texture images
    RenderSettings::Reset();
    GraphicsSettings::Reset();
    CommandBufferPool::ResetForTests();
    ResetGraphicsCapsForTests();
    VolumeManager::Instance().Reset();
    GlobalShaderProperties().Clear();
    Debug::SetConsoleEnabled(true);
    Physics::ResetSettings();
    LayerMask::ResetNames();
    Random::InitState(Random::kDefaultSeed);
    SetMediaBackendFactory(nullptr);
    Stopwatch::SetClockForTests(nullptr);
    GC::SetHeapProbeForTests(nullptr);
    GC::SetCollectionProbeForTests(nullptr);
    ProfilerCounters::Reset();
    ObjectMemory::Reset();
    RenderTexturePool::Reset();
    Device::Reset();
    Ping::SetFactory(nullptr);
    Dns::Reset();
    GUI::Reset();
}

}  // namespace engine
