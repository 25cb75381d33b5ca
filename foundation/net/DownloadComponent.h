// DownloadComponent: the scripts' download component, a scene component over one DownloadManager.
// On creation it hands the manager its time-out and flush size, takes the EventComponent of the
// scene object "DownloadMgr" (creating that object, with an error logged, when the scene has none;
// adding the event component when the object lacks it), and adds helpers 0 to count - 1 (ten unless
// told otherwise): each made by Helper::CreateHelper from m_DownloadAgentHelperTypeName (default
// "GameEngine.WebRequestDownloadAgentHelper") or, with an empty name, from the template
// m_CustomDownloadAgentHelper (that very helper for index 0 when it lives in a scene, else a
// clone), named "0", "1", ... under "Download_Agent_Instances" below its own object, each driven by
// one agent of the manager. A removed helper's object goes at once when its agent is free, else
// once the agent's download has ended and it has left. Each frame it steps the manager on the frame
// time and the unscaled frame time. Every manager event is copied into a pooled record of the same
// type and fired (queued) on the event component, which delivers it to the handlers subscribed
// under the record type's EventId (sender = this component) in its next Update. Going to the
// background pauses the downloads and coming back restores the pause state the component found.
//
// Thread rule: main thread only (the manager's own rule).
// Does not start downloads by itself, and keeps no download across its own destruction (partial
// files stay on disk for the next download of the same target).
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "foundation/net/DownloadAgentHelper.h"
#include "foundation/net/DownloadManager.h"
#include "foundation/pool/EventManager.h"

namespace angler {

class DownloadComponent : public engine::Component {
public:
    static constexpr const char* kManagerObjectName = "DownloadMgr";
    static constexpr const char* kInstanceRootName = "Download_Agent_Instances";

    // Scene settings, read when the component awakes.
    int m_DownloadAgentHelperCount = 10;
    float m_Timeout = DownloadManager::kDefaultTimeout;
    int m_FlushSize = DownloadManager::kDefaultFlushSize;
    engine::Ref<engine::Transform> m_InstanceRoot;
    std::string m_DownloadAgentHelperTypeName = WebRequestDownloadAgentHelper::kTypeName;
    engine::Ref<DownloadAgentHelperBase> m_CustomDownloadAgentHelper;

    explicit DownloadComponent(int helperCount = 10) : m_DownloadAgentHelperCount(helperCount) {}
    ~DownloadComponent() override;

    DownloadManager& manager() { return *manager_; }
    engine::Ref<EventComponent> eventComponent() const { return m_EventComponent; }

    bool paused() const { return manager_->paused(); }
    void SetPaused(bool paused) { manager_->SetPaused(paused); }
    float timeout() const { return manager_->timeout(); }
    void SetTimeout(float seconds);
    int flushSize() const { return manager_->flushSize(); }
    void SetFlushSize(int bytes);

    void AddDownloadAgentHelper(int index);
    bool RemoveDownloadAgentHelper(int index);
    engine::Ref<engine::GameObject> helperObject(int index) const;
    engine::Ref<DownloadAgentHelperBase> helper(int index) const;

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    template <class E>
    void Fire(const E& e);

    std::unique_ptr<DownloadManager> manager_;
    engine::Ref<EventComponent> m_EventComponent;
    std::map<int, engine::Ref<DownloadAgentHelperBase>> m_AgentDic;
    // Removed helpers whose agent still works: the pool names a leaving agent by its helper, so the
    // object stays until the agent has left.
    std::vector<engine::Ref<DownloadAgentHelperBase>> m_LeavingHelpers;
    bool m_NoticePauseNoice = false;
    bool m_NoticePause = false;
};

}  // namespace angler
