// Fish path data: the in-memory form of one authored swim path (FishingDatas), its waypoints
// (FishingData) and their vectors (CustomVector3), the reader of a path's JSON text, its writer
// (for the path tool) and the two totals derived from the waypoints.
// Depends on nlohmann-json for reading and on the engine's log for the reader's warnings.
// Does not cache or load paths (FishingRuntime does) and does not play them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"


namespace angler {

// A mutable vector of three floats. Inside a path it is held by value; Clone makes a separate copy
// (kept for callers that mirror the scripts' copy-by-Clone habit).
class CustomVector3 {
public:
    // Twice the smallest positive float (bit pattern 2): Compare with it is an exact comparison
    // that still tolerates the sign of zero.
    static const float Epsilon;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CustomVector3() = default;
    CustomVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    CustomVector3(const engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: implicit on purpose
    explicit operator engine::Vector3() const { return {x, y, z}; }

    // Reads "x", "y" and "z" of a JSON object; a missing component is 0 and warned about through
    // the system log ("CustomVector3 Parse: x is null"). Fails (returns false, error text set) when
    // `value` is not an object or a component is not a number.
    static bool Parse(const nlohmann::json& value, CustomVector3& out, std::string* error);

    CustomVector3 Clone() const { return *this; }
    bool Compare(const CustomVector3& other) const;
};

// One waypoint of a path. The defaults are those of a missing JSON key.
class FishingData {
public:
    CustomVector3 WayPoint{0.0f, 0.0f, 0.0f};
    CustomVector3 Rotation{0.0f, 0.0f, 0.0f};  // Euler degrees of the visible fish
    CustomVector3 Scale{1.0f, 1.0f, 1.0f};
    float Velocity = 1.0f;    // time-scale factor of this waypoint's stay and of the segment after it
    std::string AnimationName;  // empty: no change of animation
    float Duration = 5.0f;    // seconds at velocity 1 to the next waypoint
    float StaySec = 0.0f;     // seconds at velocity 1 standing here first

    // Reads one waypoint object (warnings on the engine log for missing keys, see the .cpp).
    static bool Parse(const nlohmann::json& value, FishingData& out, std::string* error);
    static bool ParseVector3(const nlohmann::json& value, CustomVector3& out, std::string* error) {
        return CustomVector3::Parse(value, out, error);
    }
    FishingData Clone() const { return *this; }
};

class FishingDatas;
using FishingDatasPtr = std::shared_ptr<FishingDatas>;

// One path: its waypoints in path order and the totals over them. The last waypoint ends the
// path, so its Duration and StaySec take no part in the totals.
class FishingDatas {
public:
    uint32_t ID = 0;
    std::string Desc;
    float Duration = 50.0f;      // after parsing: moving time plus stays, at velocity 1
    float RealDuration = 0.0f;   // after parsing: moving time alone
    bool Is3D = false;
    std::vector<FishingData> Datas;

    // Parses one JSON object. Missing keys take their defaults and warn on the engine log; the
    // file's own "Duration" is replaced by UpdateDuration. Returns null with `error` set when the
    // text is not a JSON object, a "Datas" element is not an object, or a value has the wrong type.
    static FishingDatasPtr ParseFrom(std::string_view text, std::string* error = nullptr);

    // Same ID, Desc, Duration, Is3D and copies of every waypoint; RealDuration of the copy is 0.
    FishingDatasPtr Clone() const;

    // The path as a path text that ParseFrom reads back to the same values (keys in the reader's
    // order, every float written so that it reads back bit for bit; RealDuration is not written).
    std::string ToJson() const;

    // Duration = sum of Duration + StaySec, RealDuration = sum of Duration, over every waypoint but
    // the last (both 0 below two waypoints).
    void UpdateDuration();
};

}  // namespace angler
