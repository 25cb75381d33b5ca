// Fps: the statistics overlay. A scene component that writes a rich-text block into a text widget
// every updateInterval seconds of scaled time: the frame rate (mean of this refresh's frame time and
// the previous refresh's, shared by all overlays) with its colour grade, the render counters read
// from profiler recorders by name, screen, device and graphics texts, memory as size texts, the
// ping host and time, network and battery texts from its Monitor, the channel id and, after each
// frame's updates, the particle systems and particles alive (shown at the next refresh).
// Slots filled by higher layers when they start (defaults in brackets): the render scale of the
// current pipeline asset [none: 1], the bloom component of the post-process stack that
// GetBloomHandle answers [none: null], the default ping host put into Monitor::PingWatchIP when it
// is empty [empty: ping off].
// Main thread only. Does not: draw (the text widget does), or measure the counters itself.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/Monitor.h"
#include "engine/core/Object.h"
#include "engine/profiling/Profiler.h"
#include "engine/ui/Text.h"

namespace angler {

class Fps final : public engine::Component {
public:
    Fps() = default;
    // A copy (Instantiate) starts fresh: recorders and subscriptions belong to one overlay.
    Fps(const Fps&) = delete;

    engine::Ref<engine::Text> txtInfo;
    bool showOtherInfo = true;
    float updateInterval = 0.33333f;
    float passed = 0;

    std::string deviceModel, deviceName, graphicsMemorySize, maxTextureSize, systemMemorySize, graphicsName,
        graphicsDeviceType, graphicsDeviceVendor;
    std::string networkStatus, pingStatus, batteryStatus, batteryVal;
    uint64_t networkId = 0, pingId = 0, batteryId = 0;
    std::string showInfo, customInfo, channelId;
    int mParticleCount = 0, mParticleSystemCount = 0;
    engine::Ref<Monitor> mMonitor;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    // The block as of now (what Update writes at a refresh).
    void Rebuild();

    static engine::Ref<engine::Component> GetBloomHandle();
    static double GetRecorderFrameAverage(const engine::ProfilerRecorder& recorder);
    // "{0} B", "{0:f2} KB", "{0:f2} MB", "{0:f2} GB".
    static std::string FormatSize(int64_t bytes);
    static std::string ColorOf(double fps);
    // The block as plain console lines: rich-text tags removed, empty lines dropped.
    static std::vector<std::string> ConsoleLines(const std::string& block);

    static std::deque<float>& fps2();

    // Slots (see the top of this file).
    static void SetRenderScaleSource(std::function<std::optional<float>()> source);
    static void SetBloomLookup(std::function<engine::Ref<engine::Component>()> lookup);
    static std::string DefaultPingHost;
    static void ResetSlots();

private:
    const engine::ProfilerRecorder* Find(const char* name) const;
    int64_t Last(const char* name) const;
    void OnBattery(engine::BatteryStatus s, float v);

    std::vector<engine::ProfilerRecorder> recorders_;
};

}  // namespace angler
