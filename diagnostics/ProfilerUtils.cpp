#include "diagnostics/ProfilerUtils.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/asset/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Events.h"
#include "engine/core/Time.h"
#include "engine/net/Texture2D.h"
#include "engine/profiling/ObjectMemory.h"
#include "engine/profiling/Profiler.h"
#include "foundation/log/Log.h"
#include "foundation/util/StringUtility.h"
#include "foundation/util/StringUtils.h"

namespace angler {

namespace {

struct Tables {
    // Made on first use, like the watch maps the scripts know; Clear drops them.
    std::unique_ptr<std::map<std::string, std::shared_ptr<engine::Stopwatch>, std::less<>>> watcherDict;
    std::unique_ptr<std::map<const engine::Stopwatch*, UWatchInfo>> watcherMemDict;
    std::array<float, ProfilerUtils::kRecordCapacity> recordTime{};
    std::array<std::string, ProfilerUtils::kRecordCapacity> recordKey{};
    int recordPos = 0;
};
Tables& T() {
    static Tables t;
    return t;
}

void MakeMaps() {
    Tables& t = T();
    if (!t.watcherDict)
        t.watcherDict =
            std::make_unique<std::map<std::string, std::shared_ptr<engine::Stopwatch>, std::less<>>>();
    if (!t.watcherMemDict)
        t.watcherMemDict = std::make_unique<std::map<const engine::Stopwatch*, UWatchInfo>>();
}

std::shared_ptr<engine::Stopwatch> TakeOrCreate(std::string_view key) {
    auto& dict = *T().watcherDict;
    auto it = dict.find(key);
    if (it != dict.end()) return it->second;
    auto watch = std::make_shared<engine::Stopwatch>();
    dict.emplace(std::string(key), watch);
    return watch;
}

}  // namespace

bool ProfilerUtils::IsSafeWatchFileKey(std::string_view key) {
    if (key.empty()) return false;
    if (key.find('/') != std::string_view::npos || key.find('\\') != std::string_view::npos) return false;
    if (key.find("..") != std::string_view::npos) return false;
    return key.find('\0') == std::string_view::npos;
}

void ProfilerUtils::BeginWatch(std::string_view key) {
    MakeMaps();
    auto watch = TakeOrCreate(key);
    UWatchInfo& info = (*T().watcherMemDict)[watch.get()];
    info.memoryBefore = engine::GC::GetTotalMemory();
    info.genBefore = engine::GC::CollectionCount(0);
    watch->Reset();
    watch->Start();
}

void ProfilerUtils::BeginRestart(std::string_view key) {
    MakeMaps();
    auto watch = TakeOrCreate(key);
    auto it = T().watcherMemDict->find(watch.get());
    if (it != T().watcherMemDict->end()) it->second.Reset();
    watch->Restart();
}

UWatchResult ProfilerUtils::EndWatch(std::string_view key, const std::optional<std::string>& customLogInfo,
                                     bool writeToFile) {
    MakeMaps();
    auto& dict = *T().watcherDict;
    auto found = dict.find(key);
    if (found == dict.end()) {
        Log::Error("{0}", "Not exist StopWatch " + std::string(key));
        return {};
    }
    std::shared_ptr<engine::Stopwatch> watch = found->second;
    auto infoIt = T().watcherMemDict->find(watch.get());
    if (infoIt == T().watcherMemDict->end()) return {};  // a BeginRestart watch keeps running
    watch->Stop();
    UWatchInfo& info = infoIt->second;
    info.memoryAfter = engine::GC::GetTotalMemory();
    info.genAfter = engine::GC::CollectionCount(0);
    int64_t ms = watch->ElapsedMilliseconds();
    float diff = static_cast<float>(info.memoryAfter - info.memoryBefore);
    UWatchResult result{diff, static_cast<float>(info.genAfter - info.genBefore), static_cast<double>(ms)};
    if (writeToFile) {
        if (IsSafeWatchFileKey(key)) {
            std::string label = customLogInfo && !customLogInfo->empty() ? *customLogInfo : std::string(key);
            std::string line = StringUtility::Format("[Watcher] {0}, CostTime: {1} ms, MemDiff: {2}", label,
                                                     ms, Vmx::StringUtils::FormatDateSize(diff, 2));
            Log::LogToFile(line, std::string(key) + ".log", LogMessageType::MSG_INFO);
        } else {
            Log::Warn("{0}", "[Watcher] refused log file name: " + std::string(key));
        }
    }
    T().watcherMemDict->erase(infoIt);
    dict.erase(found);
    return result;
}

UWatchResult ProfilerUtils::EndWatchPrint(std::string_view key, std::string_view styleStr,
                                          const std::optional<std::string>& customLogInfo, bool writeToFile) {
    UWatchResult r = EndWatch(key, customLogInfo, writeToFile);
    std::string label =
        styleStr.empty() ? std::string(key) : "[" + std::string(key) + "]--" + std::string(styleStr);
    Log::Info("{0}", label + "-- Time:" + ConvertMillisecondsToTimeString(r.costTime) +
                         " Memory:" + Vmx::StringUtils::FormatDateSize(r.costMemory, 2) +
                         " GCMemory:" + Vmx::StringUtils::FormatDateSize(r.gcMemory, 2));
    return r;
}

void ProfilerUtils::WatchPerformance(std::string_view outputStr, const std::function<void()>& callback) {
    engine::Stopwatch watch;
    watch.Start();
    if (callback) callback();
    watch.Stop();
    double seconds = watch.ElapsedMillisecondsExact() / 1000.0;
    // The label is written as given (its placeholder, if any, is not filled): the seconds follow it.
    Log::LogToFile(StringUtility::Format("{0},{1:F7}", outputStr, seconds), "callback.log",
                   LogMessageType::MSG_INFO);
}

void ProfilerUtils::BeginRecordTime(std::string_view key) {
    Tables& t = T();
    if (t.recordPos >= kRecordCapacity) {
        Log::Info("{0}", "超出设置上限,进行替换第一个");
        t.recordPos = 0;
    }
    t.recordTime[size_t(t.recordPos)] = engine::Time::realtimeSinceStartup();
    t.recordKey[size_t(t.recordPos)] = std::string(key);
    ++t.recordPos;
}

std::string ProfilerUtils::EndRecordTime(bool printLog) {
    Tables& t = T();
    if (t.recordPos <= 0) {
        t.recordPos = 0;
        Log::Warn("{0}", "[RecordTime] no open record");
        return {};
    }
    --t.recordPos;
    float elapsed = engine::Time::realtimeSinceStartup() - t.recordTime[size_t(t.recordPos)];
    std::string text =
        StringUtility::Format("[RecordTime] {0} use {1}s", t.recordKey[size_t(t.recordPos)], elapsed);
    if (printLog) Log::Info("{0}", text);
    return text;
}

int ProfilerUtils::recordPos() {
    return T().recordPos;
}

std::string ProfilerUtils::ConvertMillisecondsToTimeString(double milliseconds) {
    // Whole milliseconds of the span, cut toward zero like a time span's own fields.
    int64_t total = static_cast<int64_t>(std::trunc(milliseconds));
    bool negative = total < 0;
    if (negative) total = -total;
    int64_t hours = total / 3600000;
    int64_t minutes = total / 60000 % 60;
    int64_t seconds = total / 1000 % 60;
    int64_t ms = total % 1000;
    std::string text = StringUtility::Format("{0:D2}:{1:D2}:{2:D2}.{3:D3}", hours, minutes, seconds, ms);
    return negative ? "-" + text : text;
}

std::string ProfilerUtils::Dump() {
    std::vector<std::string> order;
    std::map<std::string, std::vector<engine::Ref<engine::Object>>> groups;
    for (const auto& o : engine::ObjectMemory::AllLoadedObjects()) {
        engine::Object* p = o.get();
        if (!p) continue;
        const std::string& type = p->GetFullTypeName();
        auto [it, fresh] = groups.try_emplace(type);
        if (fresh) order.push_back(type);
        it->second.push_back(o);
    }
    std::string out = "Dump All Objects:\n";
    for (const std::string& type : order) {
        const auto& objs = groups[type];
        engine::Object* first = objs.front().get();
        // Components, scene objects and the plain base type are not assets worth listing.
        if (dynamic_cast<engine::Component*>(first) || dynamic_cast<engine::GameObject*>(first)) continue;
        if (type == "engine::Object") continue;
        out += StringUtility::Format("Type: {0},objs:", type) + "\n";
        for (const auto& o : objs) {
            engine::Object* p = o.get();
            int flags = engine::ObjectMemory::GetHideFlags(o);
            if (flags == engine::NotEditable || flags == engine::HideAndDontSave) continue;
            double m = double(engine::ObjectMemory::GetRuntimeMemorySizeLong(o)) * 0.001;
            std::string text = p->name() + " (" + p->GetFullTypeName() + ")";
            if (auto* tex = dynamic_cast<engine::Texture2D*>(p)) {
                out += StringUtility::Format("\t\t Name:{0},men:{1}MB, WH:{2}*{3},MipmapCount:{4},Format:{5}",
                                             text, m, tex->width(), tex->height(), 1, "RGBA32");
            } else if (auto* rt = dynamic_cast<engine::RenderTexture*>(p)) {
                out += StringUtility::Format("\t\t Name:{0},Mem:{1}MB,WH:{2}*{3},GenMinMap:{4},Format:{5}",
                                             text, m, rt->width, rt->height, "False", "ARGBHalf");
            } else {
                out += StringUtility::Format("\t\t Name:{0},Mem:{1}MB", text, m);
            }
            out += "\n";
        }
        out += "\r\n\n";
    }
    if (engine::Application::isEditor()) engine::Debug::Log(out);
    return out;
}

void ProfilerUtils::Clear() {
    Tables& t = T();
    t.watcherDict.reset();
    t.watcherMemDict.reset();
    t.recordTime.fill(0);
    for (auto& k : t.recordKey) k.clear();
    t.recordPos = 0;
}

}  // namespace angler
