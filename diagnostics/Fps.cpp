#include "diagnostics/Fps.h"

#include <cmath>

#include "engine/core/Device.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "foundation/util/StringUtility.h"
#include "shell/config/MemoryCache.h"

namespace angler {

namespace {

struct Slots {
    std::function<std::optional<float>()> renderScale;
    std::function<engine::Ref<engine::Component>()> bloom;
};
Slots& S() {
    static Slots s;
    return s;
}

constexpr const char* kNL = "\n";

struct RecorderSpec {
    engine::ProfilerCategory category;
    const char* name;
    int capacity;
};
const RecorderSpec kRecorders[] = {
    {engine::ProfilerCategory::Render, "Main Thread", 8},
    {engine::ProfilerCategory::Memory, "Total Used Memory", 1},
    {engine::ProfilerCategory::Memory, "Total Reserved Memory", 1},
    {engine::ProfilerCategory::Render, "Draw Calls Count", 1},
    {engine::ProfilerCategory::Render, "Vertices Count", 1},
    {engine::ProfilerCategory::Render, "Triangles Count", 1},
    {engine::ProfilerCategory::Render, "Batches Count", 1},
    {engine::ProfilerCategory::Render, "SetPass Calls Count", 1},
    {engine::ProfilerCategory::Render, "Visible Skinned Meshes Count", 1},
    {engine::ProfilerCategory::Render, "Shadow Casters Count", 1},
};

}  // namespace

std::string Fps::DefaultPingHost;

void Fps::SetRenderScaleSource(std::function<std::optional<float>()> source) {
    S().renderScale = std::move(source);
}
void Fps::SetBloomLookup(std::function<engine::Ref<engine::Component>()> lookup) {
    S().bloom = std::move(lookup);
}
void Fps::ResetSlots() {
    S() = Slots{};
    DefaultPingHost.clear();
    fps2().clear();
}

std::deque<float>& Fps::fps2() {
    static std::deque<float> q;
    return q;
}

engine::Ref<engine::Component> Fps::GetBloomHandle() {
    // The post-process stack's lookup fills this slot; until then there is no bloom to find.
    return S().bloom ? S().bloom() : engine::Ref<engine::Component>{};
}

double Fps::GetRecorderFrameAverage(const engine::ProfilerRecorder& recorder) {
    int capacity = recorder.Capacity();
    if (capacity == 0) return 0;
    double sum = 0;
    for (int i = 0; i < recorder.Count(); ++i) sum += double(recorder.GetSample(i));
    return sum / capacity;
}

std::string Fps::FormatSize(int64_t bytes) {
    float n = static_cast<float>(bytes);
    if (bytes < 1024) return StringUtility::Format("{0} B", n);
    if (bytes <= 1048575) return StringUtility::Format("{0:f2} KB", n / 1024.0f);
    if (bytes > 1073741823) return StringUtility::Format("{0:f2} GB", n / 1073741824.0f);
    return StringUtility::Format("{0:f2} MB", n / 1048576.0f);
}

std::string Fps::ColorOf(double fps) {
    if (fps >= 45) return "#00FF00";
    if (fps >= 30) return "#FFFA32";
    return "#F6221B";
}

std::vector<std::string> Fps::ConsoleLines(const std::string& block) {
    std::vector<std::string> lines;
    std::string line;
    bool inTag = false;
    auto flush = [&] {
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        line.clear();
    };
    for (char c : block) {
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (c == '\n') {
            flush();
        } else {
            line += c;
        }
    }
    flush();
    return lines;
}

void Fps::Awake() {
    const engine::DeviceState& d = engine::Device::state();
    deviceModel = d.deviceModel;
    deviceName = d.deviceName;
    graphicsMemorySize = StringUtility::Format("{0}MB", d.graphicsMemorySize);
    maxTextureSize = StringUtility::Format("{0}", d.maxTextureSize);
    systemMemorySize = StringUtility::Format("{0}MB", d.systemMemorySize);
    graphicsName = d.graphicsDeviceName;
    graphicsDeviceType = d.graphicsDeviceType;
    graphicsDeviceVendor = d.graphicsDeviceVendor;
    mMonitor = GetComponent<Monitor>();
    if (!mMonitor) {
        if (auto go = gameObject()) mMonitor = go->AddComponent<Monitor>();
    }
}

void Fps::OnEnable() {
    recorders_.clear();
    for (const RecorderSpec& r : kRecorders)
        recorders_.push_back(engine::ProfilerRecorder::StartNew(r.category, r.name, r.capacity));
    if (Monitor::PingWatchIP.empty()) Monitor::PingWatchIP = DefaultPingHost;
    Monitor* m = mMonitor.get();
    if (!m) return;
    networkId = m->AddTrackNetwork([this](engine::NetworkReachability r) {
        networkStatus = r == engine::NetworkReachability::ReachableViaCarrierDataNetwork ? "移动网络"
                        : r == engine::NetworkReachability::ReachableViaLocalAreaNetwork ? "WIFI"
                                                                                         : "无网";
    });
    pingId = m->AddPing([this](int ms) { pingStatus = StringUtility::Format("{0} ms!", ms); },
                        [this] { pingStatus = "timeout"; });
    batteryId = m->AddBatteryMon([this](engine::BatteryStatus s, float v) { OnBattery(s, v); });
}

void Fps::OnBattery(engine::BatteryStatus s, float v) {
    batteryStatus = engine::ToString(s);
    if (v < 0 || v > 0.99f) {
        batteryVal = "满电";
        if (s == engine::BatteryStatus::Charging) batteryStatus = "未在充电";
    } else {
        batteryVal = StringUtility::Format("{0}%", static_cast<int>(v * 100));
    }
}

void Fps::OnDisable() {
    if (Monitor* m = mMonitor.get()) {
        m->RemoveTrackNetwork(networkId);
        m->RemovePing(pingId);
        m->RemoveBatteryMon(batteryId);
    }
    for (auto& r : recorders_) r.Dispose();
    recorders_.clear();
}

const engine::ProfilerRecorder* Fps::Find(const char* name) const {
    for (const auto& r : recorders_) {
        if (r.name() == name) return &r;
    }
    return nullptr;
}

int64_t Fps::Last(const char* name) const {
    const engine::ProfilerRecorder* r = Find(name);
    return r ? r->LastValue() : 0;
}

void Fps::Update() {
    passed += engine::Time::deltaTime();
    if (passed < updateInterval) return;
    passed = 0;
    Rebuild();
}

void Fps::Rebuild() {
    std::deque<float>& q = fps2();
    if (q.size() >= 2) q.pop_front();
    q.push_back(engine::Time::unscaledDeltaTime());
    float t = 0;
    for (float v : q) t += v;
    t /= float(q.size());
    float fps = t > 0 ? 1.0f / t : 0.0f;
    std::optional<float> scale = S().renderScale ? S().renderScale() : std::nullopt;
    float renderScale = scale.value_or(1.0f);
    const engine::DeviceState& d = engine::Device::state();

    std::string s = "<b><size=30>";
    s += StringUtility::Format("<color={0}> {1:f2}FPS ({2:f2}ms)</color>", ColorOf(fps), fps, t * 1000.0f);
    s += kNL;
    s += StringUtility::Format(" Draw Call: {0} Batches: {1} ", Last("Draw Calls Count"),
                               Last("Batches Count"));
    s += kNL;
    s += StringUtility::Format(" Tris: {0}  Verts: {1} ", Last("Triangles Count"), Last("Vertices Count"));
    s += kNL;
    s += StringUtility::Format(" SetPass calls: {0}  ", Last("SetPass Calls Count"));
    s += kNL;
    s += customInfo;
    s += "</size></b><size=18>";
    s += kNL;
    s += StringUtility::Format(" Screen: {0}*{1}  MaxTextureSize: {2} ", d.screenWidth, d.screenHeight,
                               maxTextureSize);
    s += kNL;
    s += StringUtility::Format(" FrameRate:{0}  RenderScale:{1}", d.targetFrameRate, renderScale);
    s += kNL;
    s += StringUtility::Format("Shadow casters: {0} Visible skinned meshes: {1}",
                               Last("Shadow Casters Count"), Last("Visible Skinned Meshes Count"));
    s += kNL;
    s += " " + deviceModel + " " + deviceName + " SysMemory:(" + systemMemorySize + ")";
    s += kNL;
    s += " " + graphicsName + "(" + graphicsMemorySize + ") " + graphicsDeviceVendor + "(" +
         graphicsDeviceType + ")";
    s += kNL;
    s += " Used Mem: " + FormatSize(Last("Total Used Memory")) +
         " Reserved Mem: " + FormatSize(Last("Total Reserved Memory"));
    s += kNL;
    s += " Addr: " + Monitor::PingWatchIP + " Ping: " + pingStatus;
    s += kNL;
    s += " 网络状态:" + networkStatus + " 电池状态: " + batteryStatus + " 电量:" + batteryVal + " ";
    s += kNL;
    s += " 渠道号:" + channelId + " ";
    s += kNL;
    s += "</size>";
    showInfo = std::move(s);
}

void Fps::LateUpdate() {
    if (showOtherInfo) {
        int systems = 0;
        int particles = 0;
        for (const auto& ps : engine::Object::FindObjectsOfType<engine::ParticleSystem>()) {
            engine::ParticleSystem* p = ps.get();
            engine::GameObject* go = p ? p->gameObject().get() : nullptr;
            if (!go || !go->activeInHierarchy()) continue;
            ++systems;
            particles += p->particleCount();
        }
        mParticleSystemCount = systems;
        mParticleCount = particles;
        customInfo = StringUtility::Format(" 粒子发射器:{0} 粒子数量:{1}", systems, particles) + kNL;
        if (channelId.empty()) channelId = MemoryCache::GetValue("local_channel_id", "");
    }
    if (engine::Text* text = txtInfo.get()) text->SetText(showInfo);
}

}  // namespace angler
