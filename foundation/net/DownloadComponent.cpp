// DownloadComponent and its event carrier (see DownloadComponent.h).
#include "foundation/net/DownloadComponent.h"

#include <algorithm>
#include <string>
#include <typeindex>

#include "engine/core/Time.h"
#include "foundation/log/Log.h"

namespace angler {
namespace {

template <class T>
int EventIdOf() {
    static const int id = static_cast<int>(std::hash<std::type_index>{}(std::type_index(typeid(T))) & 0x7fffffff);
    return id;
}

}  // namespace

int DownloadStartEventId() { return EventIdOf<DownloadStartEventArgs>(); }
int DownloadUpdateEventId() { return EventIdOf<DownloadUpdateEventArgs>(); }
int DownloadSuccessEventId() { return EventIdOf<DownloadSuccessEventArgs>(); }
int DownloadFailureEventId() { return EventIdOf<DownloadFailureEventArgs>(); }

// ---- DownloadEventCarrier -----------------------------------------------------------------------

int DownloadEventCarrier::Subscribe(int eventId, Handler handler) {
    const int token = nextToken_++;
    handlers_.push_back(Entry{token, eventId, std::move(handler)});
    return token;
}

bool DownloadEventCarrier::Unsubscribe(int token) {
    return std::erase_if(handlers_, [&](const Entry& e) { return e.token == token; }) > 0;
}

void DownloadEventCarrier::Fire(std::shared_ptr<DownloadEventRecord> record) { queue_.push_back(std::move(record)); }

void DownloadEventCarrier::Update() {
    // Events fired while these run wait for the next update.
    std::deque<std::shared_ptr<DownloadEventRecord>> batch;
    batch.swap(queue_);
    for (const auto& record : batch) {
        const std::vector<Entry> handlers = handlers_;  // a handler may (un)subscribe
        for (const Entry& e : handlers)
            if (e.eventId == record->id && e.handler) e.handler(record);
    }
}

// ---- DownloadComponent --------------------------------------------------------------------------

DownloadComponent::~DownloadComponent() {
    if (manager_) manager_->Shutdown();
}

void DownloadComponent::Awake() {
    manager_ = std::make_unique<DownloadManager>();
    manager_->DownloadStart = [this](const DownloadStartEventArgs& e) { Queue(DownloadStartEventId(), e); };
    manager_->DownloadUpdate = [this](const DownloadUpdateEventArgs& e) { Queue(DownloadUpdateEventId(), e); };
    manager_->DownloadSuccess = [this](const DownloadSuccessEventArgs& e) { Queue(DownloadSuccessEventId(), e); };
    manager_->DownloadFailure = [this](const DownloadFailureEventArgs& e) {
        Log::Warn("Download failure, download serial id '" + std::to_string(e.serialId) + "', download path '" +
                  e.downloadPath + "', download uri '" + e.downloadUri + "', error message '" + e.errorMessage +
                  "'.");
        Queue(DownloadFailureEventId(), e);
    };
    manager_->SetFlushSize(m_FlushSize);
    manager_->SetTimeout(m_Timeout);

    engine::Ref<engine::GameObject> holder = engine::GameObject::Find(kManagerObjectName);
    if (!holder) {
        Log::Error(std::string("DownloadComponent: the scene has no object \"") + kManagerObjectName +
                   "\"; creating it to carry the download events");
        holder = engine::GameObject::Create(kManagerObjectName);
    }
    carrier_ = holder->GetComponent<DownloadEventCarrier>();
    if (!carrier_) carrier_ = holder->AddComponent<DownloadEventCarrier>();

    if (!m_InstanceRoot) {
        auto root = engine::GameObject::Create(kInstanceRootName, transform());
        root->transform()->SetLocalScale({1, 1, 1});
        m_InstanceRoot = root->transform();
    }
    for (int i = 0; i < m_DownloadAgentHelperCount; ++i) AddDownloadAgentHelper(i);
}

void DownloadComponent::SetTimeout(float seconds) {
    m_Timeout = seconds;
    manager_->SetTimeout(seconds);
}

void DownloadComponent::SetFlushSize(int bytes) {
    m_FlushSize = bytes;
    manager_->SetFlushSize(bytes);
}

void DownloadComponent::AddDownloadAgentHelper(int index) {
    auto helper = engine::GameObject::Create(std::to_string(index), m_InstanceRoot);
    helper->transform()->SetLocalScale({1, 1, 1});
    auto old = m_AgentDic.find(index);
    if (old != m_AgentDic.end() && old->second) engine::Object::Destroy(old->second);
    m_AgentDic[index] = helper;
    manager_->AddDownloadAgent(helper->transform());
}

bool DownloadComponent::RemoveDownloadAgentHelper(int index) {
    auto it = m_AgentDic.find(index);
    if (it == m_AgentDic.end() || !it->second) return false;
    manager_->RemoveDownloadAgent(it->second->transform());
    if (manager_->HasDownloadAgent(it->second->transform()))
        m_LeavingHelpers.push_back(it->second);
    else
        engine::Object::DestroyImmediate(it->second);
    m_AgentDic.erase(it);
    return true;
}

engine::Ref<engine::GameObject> DownloadComponent::helperObject(int index) const {
    auto it = m_AgentDic.find(index);
    return it == m_AgentDic.end() ? engine::Ref<engine::GameObject>() : it->second;
}

void DownloadComponent::Update() {
    manager_->Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
    std::erase_if(m_LeavingHelpers, [&](const engine::Ref<engine::GameObject>& helper) {
        if (helper && manager_->HasDownloadAgent(helper->transform())) return false;
        if (helper) engine::Object::DestroyImmediate(helper);
        return true;
    });
}

void DownloadComponent::OnApplicationPause(bool paused) {
    if (paused) {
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

void DownloadComponent::Queue(int id, const DownloadEventArgs& e) {
    if (!carrier_) return;
    auto record = std::make_shared<DownloadEventRecord>();
    static_cast<DownloadEventArgs&>(*record) = e;
    record->id = id;
    record->sender = engine::Ref<DownloadComponent>(this);
    carrier_->Fire(std::move(record));
}

}  // namespace angler
