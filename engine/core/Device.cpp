#include "engine/core/Device.h"

namespace engine {

namespace {
DeviceState& S() {
    static DeviceState s;
    return s;
}
}  // namespace

const char* ToString(BatteryStatus status) {
    switch (status) {
        case BatteryStatus::Charging:
            return "Charging";
        case BatteryStatus::Discharging:
            return "Discharging";
        case BatteryStatus::NotCharging:
            return "NotCharging";
        case BatteryStatus::Full:
            return "Full";
        case BatteryStatus::Unknown:
            break;
    }
    return "Unknown";
}

const DeviceState& Device::state() {
    return S();
}
DeviceState& Device::mutableState() {
    return S();
}
void Device::Reset() {
    S() = DeviceState{};
}

}  // namespace engine
