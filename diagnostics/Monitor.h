// Monitor: watches the battery, the ping time to one host and the network reachability, and tells
// subscribers of changes. Each kind has its own subscription table (ids count up from 1 for the
// component's life, never reused) and its own frame routine, which runs while the kind has
// subscribers and the component is enabled:
//  - battery, once a second: status or level changed since the last report -> every callback.
//  - network, once a second: reachability changed -> every callback. AddTrackNetwork calls the new
//    callback at once and resets the last report before the routine's first step, so the first
//    subscriber hears a reachable state twice.
//  - ping: PingWatchIP (shared by all monitors; empty means off: the routine idles a second and
//    looks again) is resolved when it is a name, on a worker thread (Dns::ResolveAsync), polled
//    every 0.5 s so a lookup that never ends stalls no frame; a lookup without an address is
//    tried again a second later. The first address replaces the name in PingWatchIP. Then a ping
//    of it is polled every 0.5 s; once done every subscription's callback gets its time in ms;
//    one frame later the ping is dropped and a second later the next one starts. A ping not done
//    after PingTimeoutSeconds calls every subscription's time-out callback once and goes on
//    polling until it ends or the subscriptions are gone.
// Disabling runs StopBatteryMon, StopPing and StopTrackNetwork (ids keep counting).
// Main thread only (the lookup's worker touches only its own result). Does not: persist anything.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Device.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/net/Ping.h"

namespace angler {

class Monitor final : public engine::Component {
public:
    using BatteryFunc = std::function<void(engine::BatteryStatus status, float level)>;
    using PingFunc = std::function<void(int milliseconds)>;
    using TimeoutFunc = std::function<void()>;
    using NetworkFunc = std::function<void(engine::NetworkReachability reachability)>;

    static std::string PingWatchIP;
    static float PingTimeoutSeconds;  // a setting: 5 s

    uint64_t AddBatteryMon(BatteryFunc callback);
    void RemoveBatteryMon(uint64_t id);
    void StopBatteryMon();
    uint64_t AddPing(PingFunc callback, TimeoutFunc timeout = {});
    void RemovePing(uint64_t id);
    void StopPing();
    uint64_t AddTrackNetwork(NetworkFunc curStatus);
    void RemoveTrackNetwork(uint64_t id);
    void StopTrackNetwork();

    void OnDisable() override;

    bool batteryRunning() const { return corBattery_.running(); }
    bool pingRunning() const { return corPing_.running(); }
    bool networkRunning() const { return corNetworkingCheck_.running(); }
    size_t batterySubscribers() const { return dictBatteryFunc_.size(); }
    size_t pingSubscribers() const { return dictPingFunc_.size(); }
    size_t networkSubscribers() const { return dictNetworkStatus_.size(); }

private:
    engine::Routine BatteryRoutine();
    engine::Routine NetworkRoutine();
    engine::Routine PingRoutine();

    uint64_t batteryPos_ = 0;
    engine::BatteryStatus oldBatteryStatus_ = engine::BatteryStatus::Unknown;
    float oldBatteryLevel_ = 0;
    std::map<uint64_t, BatteryFunc> dictBatteryFunc_;
    engine::Coroutine corBattery_;

    uint64_t pingPos_ = 0;
    std::map<uint64_t, std::pair<PingFunc, TimeoutFunc>> dictPingFunc_;
    engine::Coroutine corPing_;
    std::unique_ptr<engine::PingHandle> ping_;

    uint64_t curTrackNetworkPos_ = 0;
    engine::NetworkReachability curReachability_ = engine::NetworkReachability::NotReachable;
    std::map<uint64_t, NetworkFunc> dictNetworkStatus_;
    engine::Coroutine corNetworkingCheck_;
};

}  // namespace angler
