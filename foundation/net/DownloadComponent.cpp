// DownloadComponent (see DownloadComponent.h).
#include "foundation/net/DownloadComponent.h"

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "foundation/log/Log.h"
#include "foundation/pool/Helper.h"

namespace angler {

// ---- DownloadComponent --------------------------------------------------------------------------

DownloadComponent::~DownloadComponent() {
    // manager_ is null when Awake never ran, so there may be nothing to shut down.
    if (manager_) manager_->Shutdown();
}

// The order matters: the manager must exist before settings and agents go into it, and the default
// helper type must be registered and the instance root present before the loop at the end creates
// helpers. A count of 0 or less adds none.
void DownloadComponent::Awake() {
    manager_ = std::make_unique<DownloadManager>();
    manager_->DownloadStart = [this](const DownloadStartEventArgs& e) { Fire(e); };
    manager_->DownloadUpdate = [this](const DownloadUpdateEventArgs& e) { Fire(e); };
    manager_->DownloadSuccess = [this](const DownloadSuccessEventArgs& e) { Fire(e); };
    manager_->DownloadFailure = [this](const DownloadFailureEventArgs& e) {
        // Logged before firing, so a failure leaves a trace even when Fire drops the event.
        Log::Warn("Download failure, download serial id '" + std::to_string(e.serialId) + "', download path '" +
                  e.downloadPath + "', download uri '" + e.downloadUri + "', error message '" + e.errorMessage +
                  "'.");
        Fire(e);
    };
    manager_->SetFlushSize(m_FlushSize);
    manager_->SetTimeout(m_Timeout);

    engine::Ref<engine::GameObject> holder = engine::GameObject::Find(kManagerObjectName);
    if (!holder) {
        Log::Error(std::string("DownloadComponent: the scene has no object \"") + kManagerObjectName +
                   "\"; creating it to carry the download events");
        holder = engine::GameObject::Create(kManagerObjectName);
    }
    m_EventComponent = holder->GetComponent<EventComponent>();
    if (!m_EventComponent) m_EventComponent = holder->AddComponent<EventComponent>();
    WebRequestDownloadAgentHelper::Register();

    if (!m_InstanceRoot) {
        auto root = engine::GameObject::Create(kInstanceRootName, transform());
        root->transform()->SetLocalScale({1, 1, 1});
        m_InstanceRoot = root->transform();
    }
    for (int i = 0; i < m_DownloadAgentHelperCount; ++i) AddDownloadAgentHelper(i);
}

// Needs Awake to have run, since the manager is created there. The field is updated too, so it
// keeps matching the value the manager was given.
void DownloadComponent::SetTimeout(float seconds) {
    m_Timeout = seconds;
    manager_->SetTimeout(seconds);
}

void DownloadComponent::SetFlushSize(int bytes) {
    m_FlushSize = bytes;
    manager_->SetFlushSize(bytes);
}

void DownloadComponent::AddDownloadAgentHelper(int index) {
    engine::Ref<DownloadAgentHelperBase> helper =
        Helper::CreateHelper<DownloadAgentHelperBase>(m_DownloadAgentHelperTypeName, m_CustomDownloadAgentHelper, index);
    // Without a helper this index gets no agent, and any helper already stored under it stays.
    if (!helper) return;
    engine::Ref<engine::GameObject> go = helper->gameObject();
    go->SetName(std::to_string(index));
    go->transform()->SetParent(m_InstanceRoot, false);
    go->transform()->SetLocalScale({1, 1, 1});
    auto old = m_AgentDic.find(index);
    // CreateHelper can hand back the scene's own custom helper for index 0, so adding that index
    // again may yield the object already stored; the comparison keeps it from being destroyed just
    // before it is reused.
    if (old != m_AgentDic.end() && old->second && old->second != helper)
        engine::Object::Destroy(old->second->gameObject());
    m_AgentDic[index] = helper;
    manager_->AddDownloadAgent(helper);
}

bool DownloadComponent::RemoveDownloadAgentHelper(int index) {
    auto it = m_AgentDic.find(index);
    if (it == m_AgentDic.end() || !it->second) return false;
    const engine::Ref<DownloadAgentHelperBase> helper = it->second;
    manager_->RemoveDownloadAgent(helper);
    // Still being known to the manager after the removal call means the agent is busy. The helper
    // then waits in m_LeavingHelpers for Update to destroy it, while the index is freed at once
    // and can take a new helper.
    if (manager_->HasDownloadAgent(helper))
        m_LeavingHelpers.push_back(helper);
    else
        engine::Object::DestroyImmediate(helper->gameObject());
    m_AgentDic.erase(it);
    return true;
}

engine::Ref<engine::GameObject> DownloadComponent::helperObject(int index) const {
    const engine::Ref<DownloadAgentHelperBase> h = helper(index);
    return h ? h->gameObject() : engine::Ref<engine::GameObject>();
}

engine::Ref<DownloadAgentHelperBase> DownloadComponent::helper(int index) const {
    auto it = m_AgentDic.find(index);
    return it == m_AgentDic.end() ? engine::Ref<DownloadAgentHelperBase>() : it->second;
}

void DownloadComponent::Update() {
    // The manager steps first, so a helper whose agent leaves during this step is destroyed in the
    // same frame. Returning false keeps a helper waiting; an entry whose reference has become null
    // is simply dropped.
    manager_->Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
    std::erase_if(m_LeavingHelpers, [&](const engine::Ref<DownloadAgentHelperBase>& helper) {
        if (helper && manager_->HasDownloadAgent(helper)) return false;
        if (helper) engine::Object::DestroyImmediate(helper->gameObject());
        return true;
    });
}

void DownloadComponent::OnApplicationPause(bool paused) {
    if (paused) {
        // Only a pause made here is undone later. If downloads were already paused, the flag stays
        // false and coming back leaves them paused; if they were running, m_NoticePause holds
        // false and coming back resumes them. A second pause notice in a row finds the manager
        // paused and changes nothing.
        if (!manager_->paused()) {
            m_NoticePauseNoice = true;
            m_NoticePause = manager_->paused();
            manager_->SetPaused(true);
        }
    } else if (m_NoticePauseNoice) {
        manager_->SetPaused(m_NoticePause);
        m_NoticePauseNoice = false;
        m_NoticePause = false;
    }
    Log::Info(std::string("Download paused: ") + (manager_->paused() ? "True" : "False"));
}

void DownloadComponent::OnDestroy() {
    if (manager_) manager_->Shutdown();
}

// The manager releases its record when this returns: the queued event carries a copy.
template <class E>
void DownloadComponent::Fire(const E& e) {
    // Without an event component, or while it has no manager, the event is dropped and not kept
    // for later.
    if (!m_EventComponent || m_EventComponent->Manager() == nullptr) return;
    m_EventComponent->Fire(engine::Ref<engine::Component>(this), E::Create(e));
}

}  // namespace angler
