// GameEngine::EventManager and EventComponent: the game's one event pool over GameEventArgs (mode
// AllowNoHandler | AllowMultiHandler), and the scene component that owns it and ticks it once a
// frame with the scaled and the unscaled frame time. The download component raises its events
// here and scripts subscribe to them here. Everything passes straight to the pool (EventPool.h),
// whose thread rule holds: Fire from any thread, the rest on the main thread.
// The manager lives in the nested namespace GameEngine, apart from the patch system's own
// EventManager (angler::EventManager), which is unrelated. Scripts reach both through PoolLua.h.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "foundation/pool/EventPool.h"

namespace angler {

// The argument base of the events that go through GameEngine::EventManager.
class GameEventArgs : public EventArgsBase {};

namespace GameEngine {

class IEventManager {
public:
    using Handler = EventHandler<GameEventArgs>;
    using Sender = Handler::Sender;
    virtual ~IEventManager() = default;
    virtual int Priority() const = 0;
    virtual int EventHandlerCount() const = 0;
    virtual int EventCount() const = 0;
    virtual int Count(int id) const = 0;
    virtual bool Check(int id, const Handler& handler) const = 0;
    virtual void Subscribe(int id, const Handler& handler) = 0;
    virtual void Unsubscribe(int id, const Handler& handler) = 0;
    virtual void SetDefaultHandler(Handler handler) = 0;
    virtual void Fire(Sender sender, std::shared_ptr<GameEventArgs> e) = 0;
    virtual void FireNow(const Sender& sender, std::shared_ptr<GameEventArgs> e) = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Shutdown() = 0;
};

class EventManager final : public IEventManager {
public:
    EventManager() : m_EventPool(EventPoolMode::AllowNoHandler | EventPoolMode::AllowMultiHandler) {}

    int Priority() const override { return 7; }
    int EventHandlerCount() const override { return m_EventPool.EventHandlerCount(); }
    int EventCount() const override { return m_EventPool.EventCount(); }
    int Count(int id) const override { return m_EventPool.Count(id); }
    bool Check(int id, const Handler& handler) const override { return m_EventPool.Check(id, handler); }
    void Subscribe(int id, const Handler& handler) override { m_EventPool.Subscribe(id, handler); }
    void Unsubscribe(int id, const Handler& handler) override { m_EventPool.Unsubscribe(id, handler); }
    void SetDefaultHandler(Handler handler) override { m_EventPool.SetDefaultHandler(std::move(handler)); }
    void Fire(Sender sender, std::shared_ptr<GameEventArgs> e) override { m_EventPool.Fire(std::move(sender), std::move(e)); }
    void FireNow(const Sender& sender, std::shared_ptr<GameEventArgs> e) override {
        m_EventPool.FireNow(sender, std::move(e));
    }
    void Update(float elapseSeconds, float realElapseSeconds) override {
        m_EventPool.Update(elapseSeconds, realElapseSeconds);
    }
    void Shutdown() override { m_EventPool.Shutdown(); }

private:
    EventPool<GameEventArgs> m_EventPool;
};

}  // namespace GameEngine

class EventComponent : public engine::Component {
public:
    using Handler = GameEngine::IEventManager::Handler;
    using Sender = GameEngine::IEventManager::Sender;

    void Awake() override;
    void Update() override;

    // Made with the component (Awake); null before.
    GameEngine::EventManager* Manager() const { return m_EventManager.get(); }
    std::shared_ptr<GameEngine::EventManager> SharedManager() const { return m_EventManager; }

    int EventHandlerCount() const { return m_EventManager->EventHandlerCount(); }
    int EventCount() const { return m_EventManager->EventCount(); }
    int Count(int id) const { return m_EventManager->Count(id); }
    bool Check(int id, const Handler& handler) const { return m_EventManager->Check(id, handler); }
    void Subscribe(int id, const Handler& handler) { m_EventManager->Subscribe(id, handler); }
    void Unsubscribe(int id, const Handler& handler) { m_EventManager->Unsubscribe(id, handler); }
    void SetDefaultHandler(Handler handler) { m_EventManager->SetDefaultHandler(std::move(handler)); }
    void Fire(Sender sender, std::shared_ptr<GameEventArgs> e) { m_EventManager->Fire(std::move(sender), std::move(e)); }
    void FireNow(const Sender& sender, std::shared_ptr<GameEventArgs> e) { m_EventManager->FireNow(sender, std::move(e)); }

private:
    // Shared: copies made by Instantiate get a manager of their own in their Awake.
    std::shared_ptr<GameEngine::EventManager> m_EventManager;
};

}  // namespace angler
