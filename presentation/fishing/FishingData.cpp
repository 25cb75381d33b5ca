// Reader of fish path JSON texts and the path totals.
#include "presentation/fishing/FishingData.h"

#include <bit>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "foundation/log/Log.h"

namespace angler {

using nlohmann::json;

const float CustomVector3::Epsilon = std::bit_cast<float>(uint32_t{2});

namespace {

// Always returns false so that a reader can report and leave in one statement. Callers that do not
// want the text pass a null `error`.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Present and not null: the key counts as given.
const json* Find(const json& object, const char* key) {
    // The returned pointer refers into `object` and is valid only while that JSON value lives
    // unchanged. An explicit null is treated like a missing key.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A missing key is a success that leaves `out` alone, so the default the caller put there
// survives. Only a value of the wrong type fails.
bool ReadFloat(const json& object, const char* key, float& out, bool warnWhenMissing, std::string* error) {
    const json* v = Find(object, key);
    if (!v) {
        if (warnWhenMissing) engine::Debug::LogWarning(std::string("can't find ") + key);
        return true;
    }
    if (!v->is_number()) return Fail(error, std::string("\"") + key + "\" is not a number");
    // Integers and fractions are both accepted: 5 and 5.0 give the same float.
    out = static_cast<float>(v->get<double>());
    return true;
}

bool ReadText(const json& object, const char* key, std::string& out, bool warnWhenMissing, std::string* error) {
    const json* v = Find(object, key);
    if (!v) {
        if (warnWhenMissing) engine::Debug::LogWarning(std::string("can't find ") + key);
        return true;
    }
    if (!v->is_string()) return Fail(error, std::string("\"") + key + "\" is not a string");
    out = v->get<std::string>();
    return true;
}

bool ReadVector(const json& object, const char* key, CustomVector3& out, std::string* error) {
    const json* v = Find(object, key);
    if (!v) {
        engine::Debug::LogWarning(std::string("can't find ") + key);
        return true;
    }
    return CustomVector3::Parse(*v, out, error);
}

}  // namespace

bool CustomVector3::Parse(const json& value, CustomVector3& out, std::string* error) {
    if (!value.is_object()) return Fail(error, "vector is not an object");
    // Built in a local value, so `out` keeps its old contents when a later component fails. A
    // missing component becomes 0 whatever the field's own default: a "Scale" of {"x":2,"z":2}
    // reads as (2, 0, 2), while a missing "Scale" stays (1, 1, 1).
    CustomVector3 result(0.0f, 0.0f, 0.0f);
    float* parts[3] = {&result.x, &result.y, &result.z};
    static const char* const names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        const json* v = Find(value, names[i]);
        if (!v) {
            Log::Warn(std::string("CustomVector3 Parse: ") + names[i] + " is null");
            continue;
        }
        if (!v->is_number()) return Fail(error, std::string("vector component \"") + names[i] + "\" is not a number");
        *parts[i] = static_cast<float>(v->get<double>());
    }
    out = result;
    return true;
}

// Every component must match, and a NaN on either side makes the result false because no
// comparison with NaN holds.
bool CustomVector3::Compare(const CustomVector3& other) const {
    return std::fabs(x - other.x) < Epsilon && std::fabs(y - other.y) < Epsilon && std::fabs(z - other.z) < Epsilon;
}

bool FishingData::Parse(const json& value, FishingData& out, std::string* error) {
    if (!value.is_object()) return Fail(error, "waypoint is not an object");
    // Starts from the defaults in the class, which the readers leave in place for missing keys.
    // Only "AnimationName" and "StaySec" may be absent without a warning. `out` is written after
    // every key has passed.
    FishingData d;
    if (!ReadVector(value, "WayPoint", d.WayPoint, error)) return false;
    if (!ReadVector(value, "Rotation", d.Rotation, error)) return false;
    if (!ReadVector(value, "Scale", d.Scale, error)) return false;
    if (!ReadFloat(value, "Velocity", d.Velocity, true, error)) return false;
    if (!ReadText(value, "AnimationName", d.AnimationName, false, error)) return false;
    if (!ReadFloat(value, "Duration", d.Duration, true, error)) return false;
    if (!ReadFloat(value, "StaySec", d.StaySec, false, error)) return false;
    out = std::move(d);
    return true;
}

FishingDatasPtr FishingDatas::ParseFrom(std::string_view text, std::string* error) {
    // With exceptions off, malformed or empty text yields a discarded value, which has to be
    // tested before anything else is asked of the document.
    json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        Fail(error, "path text is not valid JSON");
        return nullptr;
    }
    if (!doc.is_object()) {
        Fail(error, "path text is not a JSON object");
        return nullptr;
    }
    auto path = std::make_shared<FishingDatas>();

    if (const json* id = Find(doc, "ID")) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so -1
        // fails here and 7.0 fails as a fraction. The range test comes last, when reading as
        // uint64_t is known to fit: 4294967295 passes and 4294967296 does not.
        if (!id->is_number_integer() || (id->is_number_integer() && !id->is_number_unsigned()) ||
            id->get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
            Fail(error, "\"ID\" is not an unsigned 32-bit number");
            return nullptr;
        }
        path->ID = static_cast<uint32_t>(id->get<uint64_t>());
    } else {
        engine::Debug::LogWarning("can't find ID");
    }
    if (!ReadText(doc, "Desc", path->Desc, true, error)) return nullptr;
    // The number read is replaced by UpdateDuration below, yet the key still matters: a "Duration"
    // that is not a number rejects the path.
    if (!ReadFloat(doc, "Duration", path->Duration, true, error)) return nullptr;
    if (const json* is3d = Find(doc, "Is3D")) {
        if (!is3d->is_boolean()) {
            Fail(error, "\"Is3D\" is not a boolean");
            return nullptr;
        }
        path->Is3D = is3d->get<bool>();
    }
    auto datas = doc.find("Datas");
    if (datas == doc.end()) {
        engine::Debug::LogWarning("can't find Datas");
    } else if (datas->is_array()) {
        path->Datas.reserve(datas->size());
        for (const json& element : *datas) {
            FishingData d;
            // One bad waypoint rejects the whole path; the waypoints read so far are dropped with
            // it.
            if (!FishingData::Parse(element, d, error)) return nullptr;
            path->Datas.push_back(std::move(d));
        }
    }
    // Must follow the loop above, since both totals are computed from the finished waypoint list.
    path->UpdateDuration();
    return path;
}

// Waypoints are copied by value, so edits to the clone do not reach this path. Call UpdateDuration
// on the clone when its RealDuration is needed.
FishingDatasPtr FishingDatas::Clone() const {
    auto copy = std::make_shared<FishingDatas>();
    copy->ID = ID;
    copy->Desc = Desc;
    copy->Duration = Duration;
    copy->Is3D = Is3D;
    copy->Datas = Datas;
    return copy;
}

void FishingDatas::UpdateDuration() {
    Duration = 0.0f;
    RealDuration = 0.0f;
    // Written as i + 1 < size because size - 1 would wrap around on an empty list. With Durations
    // 5, 4, 5 and stays 1, 0, 2 the totals are 10 and 9. A negative stay is added as it stands,
    // whereas FishingPanel::TotalDuration leaves it out.
    for (size_t i = 0; i + 1 < Datas.size(); ++i) {
        Duration += Datas[i].Duration + Datas[i].StaySec;
        RealDuration += Datas[i].Duration;
    }
}

namespace {
// Widening a float to double is exact, and the writer prints enough digits to restore that double,
// so narrowing it on reading returns the same float. For example, 0.1f is written as
// 0.10000000149011612.
nlohmann::ordered_json VectorJson(const CustomVector3& v) {
    nlohmann::ordered_json j;
    j["x"] = double(v.x);
    j["y"] = double(v.y);
    j["z"] = double(v.z);
    return j;
}
}  // namespace

std::string FishingDatas::ToJson() const {
    // The ordered JSON type writes keys in the order they are assigned, so the order of the
    // statements below is the order in the text.
    nlohmann::ordered_json j;
    j["ID"] = ID;
    j["Desc"] = Desc;
    j["Duration"] = double(Duration);
    j["Is3D"] = Is3D;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const FishingData& w : Datas) {
        nlohmann::ordered_json o;
        o["WayPoint"] = VectorJson(w.WayPoint);
        o["Rotation"] = VectorJson(w.Rotation);
        o["Scale"] = VectorJson(w.Scale);
        o["Velocity"] = double(w.Velocity);
        o["AnimationName"] = w.AnimationName;
        o["Duration"] = double(w.Duration);
        o["StaySec"] = double(w.StaySec);
        list.push_back(std::move(o));
    }
    j["Datas"] = std::move(list);
    // Replacement of bad UTF-8 keeps a damaged description from failing the whole write.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace angler
