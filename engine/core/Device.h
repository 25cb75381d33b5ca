// Device: what the device tells about itself, as the diagnostics read it: the system information
// (model, name, graphics device, memory sizes, largest texture), the screen size, the battery's
// status and level, the network reachability and the application's target frame rate. Headless,
// so every value is a setting: a host (or a test) sets what the device would report; the defaults
// describe a plain desktop (mains power, local network, 1920 x 1080, target frame rate -1).
// Main thread only. Does not: query hardware.
#pragma once

#include <string>

namespace engine {

enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

const char* ToString(BatteryStatus status);

struct DeviceState {
    std::string deviceModel = "Headless PC";
    std::string deviceName = "angler";
    int graphicsMemorySize = 1024;  // MB
    int maxTextureSize = 16384;
    int systemMemorySize = 8192;  // MB
    std::string graphicsDeviceName = "Software Rasterizer";
    std::string graphicsDeviceType = "Null";
    std::string graphicsDeviceVendor = "angler";
    int screenWidth = 1920;
    int screenHeight = 1080;
    BatteryStatus batteryStatus = BatteryStatus::Unknown;
    float batteryLevel = -1;  // 0..1, -1 when unknown
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int targetFrameRate = -1;
};

class Device {
public:
    static const DeviceState& state();
    static DeviceState& mutableState();
    static void Reset();  // the defaults again (tests)
};

}  // namespace engine
