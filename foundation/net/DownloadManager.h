// DownloadManager: downloads files over HTTP into the file system with a fixed set of agents. Each
// download is a task (serial id, tag, priority, user data) that waits until an agent is free; the
// agent writes the reply into a partial file beside its target ("<target>.download", which the
// update paths' sweeps leave alone), resumes an existing partial file with "Range: bytes=<its length>-",
// fails a transfer that received nothing for the time-out (unscaled time), and puts the finished
// file in place of the target in one rename. Speed comes from one-second samples over ten seconds.
// Events, in order per download: DownloadStart, DownloadUpdate (each frame with new bytes), then
// DownloadSuccess or DownloadFailure, each a record taken from the reference pool for its handler.
//
// What a reply may write: a 206 only when its Content-Range starts at the partial file's length
// (appended), a 200 restarts the file from zero, an error reply writes nothing, a 416 deletes the
// partial file. A finished body whose length differs from its Content-Length or from the expected
// size given with the download fails (and drops the partial file, which no resume could mend).
//
// The agents and the queue are a TaskPool<DownloadTask> with DownloadAgent as its agent; queries
// answer the pool's TaskInfo records.
//
// Thread rule: the manager belongs to the main thread (Update once a frame, every event raised
// there). Reply bodies are written on the engine's network thread by each agent's writer; the
// closing flush, the rename over the target and deletions run on a worker thread, whose outcome the
// main thread collects at a later Update, so no file write happens on the main thread.
// Does not retry, verify digests, limit bandwidth, or create the scene objects (DownloadComponent).
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <typeindex>

#include "engine/core/Object.h"
#include "foundation/pool/EventManager.h"
#include "foundation/pool/GameEngineLinkedList.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/pool/TaskPool.h"

namespace engine {
class WebRequest;
}

namespace angler {

// One download: a task of the manager's task pool, acquired from the reference pool when queued and
// released there once collected or removed. Its record (TaskInfo) carries its path and address;
// its description is the download path.
class DownloadTask : public TaskBase {
public:
    const std::string& DownloadPath() const { return downloadPath; }
    const std::string& DownloadUri() const { return downloadUri; }
    std::string Description() const override { return downloadPath; }
    void Clear() override;

    std::string downloadPath;
    std::string downloadUri;
    int flushSize = 0;
    float timeout = 0;
    int64_t expectedLength = -1;  // the entry's size when the caller knows it; -1: unknown
};

// The download event records: pooled game events (reference pool), one type per event, whose id
// is the hash of the type's identity, the same for the whole process. The manager takes one from
// the pool for each event, hands it to its handler and releases it when the handler returns;
// DownloadComponent copies it into a record of its own and fires that on its event component.
// A record is only valid while its handlers run: the pool clears and reuses it afterwards.
class DownloadEventArgs : public GameEventArgs {
public:
    void Clear() override;
    void CopyFrom(const DownloadEventArgs& other);

    int serialId = 0;
    std::string downloadPath;
    std::string downloadUri;
    int64_t currentLength = 0;   // start, update, success
    std::string errorMessage;    // failure
    std::any userData;
};

template <class Self>
class DownloadEventArgsOf : public DownloadEventArgs {
public:
    static int EventId() {
        static const int id = static_cast<int>(std::hash<std::type_index>{}(typeid(Self)) & 0x7fffffff);
        return id;
    }
    int Id() const override { return EventId(); }

    // The texts are copied into the record's own strings, which keep their room across reuse: a
    // warm record takes them without allocating.
    static std::shared_ptr<Self> Create(int serialId, const std::string& downloadPath, const std::string& downloadUri,
                                        int64_t currentLength, const std::any& userData,
                                        const std::string& errorMessage = {}) {
        std::shared_ptr<Self> e = ReferencePool::Acquire<Self>();
        e->serialId = serialId;
        e->downloadPath = downloadPath;
        e->downloadUri = downloadUri;
        e->currentLength = currentLength;
        e->errorMessage = errorMessage;
        e->userData = userData;
        return e;
    }
    static std::shared_ptr<Self> Create(const Self& other) {
        std::shared_ptr<Self> e = ReferencePool::Acquire<Self>();
        e->CopyFrom(other);
        return e;
    }
};
class DownloadStartEventArgs final : public DownloadEventArgsOf<DownloadStartEventArgs> {};
class DownloadUpdateEventArgs final : public DownloadEventArgsOf<DownloadUpdateEventArgs> {};
class DownloadSuccessEventArgs final : public DownloadEventArgsOf<DownloadSuccessEventArgs> {};
class DownloadFailureEventArgs final : public DownloadEventArgsOf<DownloadFailureEventArgs> {};

// One sample of the speed counter: bytes received within one update interval, and its age.
class DownloadCounterNode : public IReference {
public:
    void Clear() override {
        deltaLength = 0;
        elapseSeconds = 0;
    }
    int64_t deltaLength = 0;
    float elapseSeconds = 0;
};

// Download speed: deltas summed per update interval into nodes, nodes dropped once older than the
// record interval; the speed is their sum over the time they cover, refreshed once an interval.
class DownloadCounter {
public:
    DownloadCounter(float updateInterval = 1.0f, float recordInterval = 10.0f);
    float updateInterval() const { return updateInterval_; }
    float recordInterval() const { return recordInterval_; }
    // Zero or less throws std::invalid_argument("Update interval is invalid." / "Record ...").
    void SetUpdateInterval(float seconds);
    void SetRecordInterval(float seconds);
    void RecordDeltaLength(int64_t delta);
    void Update(float realElapseSeconds);
    void Reset();
    float currentSpeed() const { return currentSpeed_; }

private:
    // Nodes come from the reference pool and go back when they age out or the counter resets.
    GameEngineLinkedList<std::shared_ptr<DownloadCounterNode>> nodes_;
    float updateInterval_;
    float recordInterval_;
    float currentSpeed_ = 0;
    float accumulator_ = 0;
    float timeLeft_ = 0;
};

// A reply's "Content-Range: bytes FIRST-LAST/TOTAL" (TOTAL "*": -1). None when the text is not
// that form, a number does not fit, or LAST is before FIRST.
struct ContentRange {
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = -1;
};
std::optional<ContentRange> ParseContentRange(std::string_view text);

class DownloadAgent;

class DownloadManager {
public:
    static constexpr int kDefaultFlushSize = 1 << 20;
    static constexpr float kDefaultTimeout = 30.0f;
    static constexpr const char* kPartialSuffix = ".download";

    DownloadManager();
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    static std::string PartialPathOf(const std::string& target) { return target + kPartialSuffix; }
    // The process-wide serial counter back to 0 (test resets only).
    static void ResetSerial();

    int Priority() const { return 5; }
    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    int flushSize() const { return flushSize_; }
    void SetFlushSize(int bytes) { flushSize_ = bytes; }
    float timeout() const { return timeout_; }
    void SetTimeout(float seconds) { timeout_ = seconds; }
    float currentSpeed() const { return counter_.currentSpeed(); }
    DownloadCounter& counter() { return counter_; }
    // Partial-file flushes (one per flush size of body) of the transfers that have ended.
    int64_t flushCount() const { return flushCount_; }

    int totalAgentCount() const;
    int freeAgentCount() const;
    int workingAgentCount() const;
    int waitingTaskCount() const;

    // Adds one agent wrapping the helper, by which a removal names it. A DownloadAgentHelperBase
    // sends the agent's requests; once such a helper is gone, the agent's next download fails with
    // "Download agent helper is invalid.". Without a helper the agent sends the engine's web request
    // itself and stays until shut down.
    void AddDownloadAgent(engine::Ref<engine::Component> helper = {});
    // Removes the helper's agent: at once when free, else once its download ends. False when no
    // agent wraps that helper or it is already leaving; no helper named: the first free agent with
    // a helper, else the first working one.
    bool RemoveDownloadAgent(const engine::Ref<engine::Component>& helper = {});
    // An agent wrapping the helper is still in the pool (a leaving one until its download ends).
    bool HasDownloadAgent(const engine::Ref<engine::Component>& helper) const;

    // Throws std::invalid_argument("Download path is invalid." / "Download uri is invalid." /
    // "You must add download agent first.") and queues nothing then.
    int AddDownload(const std::string& downloadPath, const std::string& downloadUri, std::string tag = {},
                    int priority = 0, std::any userData = {}, int64_t expectedLength = -1);
    bool RemoveDownload(int serialId);
    int RemoveDownloads(const std::string& tag);
    int RemoveAllDownloads();

    // The pool's records: working downloads in start order, then waiting ones in queue order.
    TaskInfo GetDownloadInfo(int serialId) const { return pool_.GetTaskInfo(serialId); }
    std::vector<TaskInfo> GetDownloadInfos(const std::string& tag) const { return pool_.GetTaskInfos(tag); }
    std::vector<TaskInfo> GetAllDownloadInfos() const { return pool_.GetAllTaskInfos(); }

    // Once a frame: agents collect their transfers (events), free agents take waiting tasks (higher
    // priority first, then in order), then the speed counter steps on unscaled time. Downloads that
    // end in a frame are collected in that frame (further zero-time pool steps), so their agents are
    // free for the waiting tasks at once. While paused, running downloads go on and none starts.
    void Update(float elapseSeconds, float realElapseSeconds);
    // Every download removed (partial files kept for a later resume), agents gone, counter reset.
    // Waits for the agents' closing file work.
    void Shutdown();

    std::function<void(const DownloadStartEventArgs&)> DownloadStart;
    std::function<void(const DownloadUpdateEventArgs&)> DownloadUpdate;
    std::function<void(const DownloadSuccessEventArgs&)> DownloadSuccess;
    std::function<void(const DownloadFailureEventArgs&)> DownloadFailure;

private:
    friend class DownloadAgent;
    void OnAgentStart(DownloadAgent& agent);
    void OnAgentUpdate(DownloadAgent& agent, int64_t delta);
    void OnAgentSuccess(DownloadAgent& agent, int64_t length);
    void OnAgentFailure(DownloadAgent& agent, const std::string& message);

    bool Closing(const std::string& partial) const;
    template <class E>
    static void Raise(const std::function<void(const E&)>& handler, const DownloadTask& task, int64_t length,
                      const std::string& message = {});

    TaskPool<DownloadTask> pool_;
    // Every agent in the pool, to name one for a removal (the pool schedules them).
    std::vector<std::shared_ptr<DownloadAgent>> agents_;
    bool ended_ = false;  // a download ended in this step: collect it in this frame
    // Partial files of removed downloads still being closed on a worker: a download of the same
    // target waits until its file is whole again.
    std::vector<std::pair<std::string, std::future<void>>> closing_;

    DownloadCounter counter_;
    int flushSize_ = kDefaultFlushSize;
    float timeout_ = kDefaultTimeout;
    bool paused_ = false;
    int64_t flushCount_ = 0;
};

}  // namespace angler
