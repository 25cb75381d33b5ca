// DownloadComponent: the scripts' download component, a scene component over one DownloadManager.
// On creation it hands the manager its time-out and flush size, takes the event carrier of the
// scene object "DownloadMgr" (creating that object, with an error logged, when the scene has none;
// adding the carrier when the object lacks it), puts the helper objects ("0", "1", ...) under
// "Download_Agent_Instances" below its own object, and adds one agent per helper (ten unless told
// otherwise), the agent wrapping the helper's transform. A removed helper's object goes at once when
// its agent is free, else once the agent's download has ended and it has left. Each frame it steps the manager on the frame time and the unscaled frame time. Every
// manager event is copied and queued on the carrier, which hands it to the subscribed script
// handlers (sender = the component) in its next Update. Going to the background pauses the
// downloads and coming back restores the pause state the component found.
//
// DownloadEventCarrier holds the queued events until the event pool arrives in the foundation; it
// is that pool's scene component in the least form: Subscribe/Unsubscribe by event id, Fire queues,
// Update delivers in order.
//
// Thread rule: main thread only (the manager's own rule).
// Does not start downloads by itself, and keeps no download across its own destruction (partial
// files stay on disk for the next download of the same target).
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "foundation/net/DownloadManager.h"

namespace angler {

class DownloadComponent;

// A queued download event: one of the four record types, told apart by its event id.
struct DownloadEventRecord : DownloadEventArgs {
    int id = 0;
    engine::Ref<DownloadComponent> sender;
};

// Event ids of the four record types, one per type, the same for the whole process.
int DownloadStartEventId();
int DownloadUpdateEventId();
int DownloadSuccessEventId();
int DownloadFailureEventId();

class DownloadEventCarrier : public engine::Component {
public:
    using Handler = std::function<void(const std::shared_ptr<DownloadEventRecord>&)>;
    // Answers a token for Unsubscribe.
    int Subscribe(int eventId, Handler handler);
    bool Unsubscribe(int token);
    void Fire(std::shared_ptr<DownloadEventRecord> record);
    size_t queued() const { return queue_.size(); }
    void Update() override;

private:
    struct Entry {
        int token;
        int eventId;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    std::deque<std::shared_ptr<DownloadEventRecord>> queue_;
    int nextToken_ = 1;
};

class DownloadComponent : public engine::Component {
public:
    static constexpr const char* kManagerObjectName = "DownloadMgr";
    static constexpr const char* kInstanceRootName = "Download_Agent_Instances";

    // Scene settings, read when the component awakes.
    int m_DownloadAgentHelperCount = 10;
    float m_Timeout = DownloadManager::kDefaultTimeout;
    int m_FlushSize = DownloadManager::kDefaultFlushSize;
    engine::Ref<engine::Transform> m_InstanceRoot;

    explicit DownloadComponent(int helperCount = 10) : m_DownloadAgentHelperCount(helperCount) {}
    ~DownloadComponent() override;

    DownloadManager& manager() { return *manager_; }
    engine::Ref<DownloadEventCarrier> eventCarrier() const { return carrier_; }

    bool paused() const { return manager_->paused(); }
    void SetPaused(bool paused) { manager_->SetPaused(paused); }
    float timeout() const { return manager_->timeout(); }
    void SetTimeout(float seconds);
    int flushSize() const { return manager_->flushSize(); }
    void SetFlushSize(int bytes);

    void AddDownloadAgentHelper(int index);
    bool RemoveDownloadAgentHelper(int index);
    engine::Ref<engine::GameObject> helperObject(int index) const;

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void Queue(int id, const DownloadEventArgs& e);

    std::unique_ptr<DownloadManager> manager_;
    engine::Ref<DownloadEventCarrier> carrier_;
    std::map<int, engine::Ref<engine::GameObject>> m_AgentDic;
    // Removed helpers whose agent still works: the pool names a leaving agent by its helper, so the
    // object stays until the agent has left.
    std::vector<engine::Ref<engine::GameObject>> m_LeavingHelpers;
    bool m_NoticePauseNoice = false;
    bool m_NoticePause = false;
};

}  // namespace angler
