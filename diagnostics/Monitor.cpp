#include "diagnostics/Monitor.h"

#include "foundation/log/Log.h"
#include "foundation/timer/Yielders.h"

namespace angler {

std::string Monitor::PingWatchIP;
float Monitor::PingTimeoutSeconds = 5.0f;

// ---- battery ---------------------------------------------------------------------------------

uint64_t Monitor::AddBatteryMon(BatteryFunc callback) {
    uint64_t id = ++batteryPos_;
    dictBatteryFunc_[id] = std::move(callback);
    if (!corBattery_.running()) corBattery_ = StartCoroutine(BatteryRoutine());
    return id;
}

void Monitor::RemoveBatteryMon(uint64_t id) {
    dictBatteryFunc_.erase(id);
}

void Monitor::StopBatteryMon() {
    dictBatteryFunc_.clear();
    if (corBattery_.running()) StopCoroutine(corBattery_);
    corBattery_ = {};
}

engine::Routine Monitor::BatteryRoutine() {
    for (;;) {
        if (!dictBatteryFunc_.empty()) {
            const engine::DeviceState& d = engine::Device::state();
            if (d.batteryStatus != oldBatteryStatus_ || d.batteryLevel != oldBatteryLevel_) {
                oldBatteryStatus_ = d.batteryStatus;
                oldBatteryLevel_ = d.batteryLevel;
                auto list = dictBatteryFunc_;
                for (auto& [id, fn] : list) {
                    if (fn) fn(oldBatteryStatus_, oldBatteryLevel_);
                }
            }
        }
        co_await Yielders::WaitForSeconds(1.0f);
    }
}

// ---- network ---------------------------------------------------------------------------------

uint64_t Monitor::AddTrackNetwork(NetworkFunc curStatus) {
    uint64_t id = ++curTrackNetworkPos_;
    if (curStatus) curStatus(engine::Device::state().internetReachability);
    dictNetworkStatus_[id] = std::move(curStatus);
    if (!corNetworkingCheck_.running()) {
        curReachability_ = engine::NetworkReachability::NotReachable;
        corNetworkingCheck_ = StartCoroutine(NetworkRoutine());
    }
    return id;
}

void Monitor::RemoveTrackNetwork(uint64_t id) {
    dictNetworkStatus_.erase(id);
    if (dictNetworkStatus_.empty()) StopTrackNetwork();
}

void Monitor::StopTrackNetwork() {
    dictNetworkStatus_.clear();
    if (corNetworkingCheck_.running()) StopCoroutine(corNetworkingCheck_);
    corNetworkingCheck_ = {};
}

engine::Routine Monitor::NetworkRoutine() {
    for (;;) {
        engine::NetworkReachability now = engine::Device::state().internetReachability;
        if (!dictNetworkStatus_.empty() && now != curReachability_) {
            auto list = dictNetworkStatus_;
            for (auto& [id, fn] : list) {
                if (fn) fn(now);
            }
            curReachability_ = now;
        }
        co_await Yielders::WaitForSeconds(1.0f);
    }
}

// ---- ping ------------------------------------------------------------------------------------

uint64_t Monitor::AddPing(PingFunc callback, TimeoutFunc timeout) {
    uint64_t id = ++pingPos_;
    dictPingFunc_[id] = {std::move(callback), std::move(timeout)};
    if (!corPing_.running()) corPing_ = StartCoroutine(PingRoutine());
    return id;
}

void Monitor::RemovePing(uint64_t id) {
    dictPingFunc_.erase(id);
    if (dictPingFunc_.empty()) StopPing();
}

void Monitor::StopPing() {
    dictPingFunc_.clear();
    if (corPing_.running()) StopCoroutine(corPing_);
    corPing_ = {};
    ping_.reset();
}

engine::Routine Monitor::PingRoutine() {
    for (;;) {
        if (dictPingFunc_.empty()) co_return;
        if (PingWatchIP.empty()) {  // off until a host is set
            co_await Yielders::WaitForSeconds(1.0f);
            continue;
        }
        if (!engine::Dns::IsNumericAddress(PingWatchIP)) {
            std::string host = PingWatchIP;
            std::shared_ptr<engine::DnsResult> lookup = engine::Dns::ResolveAsync(host);
            while (!lookup->done.load()) co_await Yielders::WaitForSeconds(0.5f);
            std::string first;
            {
                std::lock_guard<std::mutex> lock(lookup->mutex);
                if (!lookup->addresses.empty()) first = lookup->addresses.front();
            }
            if (first.empty()) {
                Log::Warn("{0}", "[Monitor] no address for ping host " + host);
                co_await Yielders::WaitForSeconds(1.0f);
                continue;
            }
            // Only when the scripts did not change the host meanwhile.
            if (PingWatchIP == host) PingWatchIP = first;
            if (!engine::Dns::IsNumericAddress(PingWatchIP)) continue;
        }
        ping_ = engine::Ping::Start(PingWatchIP);
        float waited = 0;
        bool timedOut = false;
        while (ping_ && !ping_->isDone()) {
            co_await Yielders::WaitForSeconds(0.5f);
            waited += 0.5f;
            if (!timedOut && waited >= PingTimeoutSeconds) {
                timedOut = true;
                auto list = dictPingFunc_;
                for (auto& [id, pair] : list) {
                    if (pair.second) pair.second();
                }
            }
        }
        if (!ping_) co_return;  // stopped from a time-out callback
        int ms = ping_->time();
        auto list = dictPingFunc_;
        for (auto& [id, pair] : list) {
            if (pair.first) pair.first(ms);
        }
        co_await engine::NextFrame{};
        ping_.reset();
        co_await Yielders::WaitForSeconds(1.0f);
    }
}

void Monitor::OnDisable() {
    StopBatteryMon();
    StopPing();
    StopTrackNetwork();
}

}  // namespace angler
