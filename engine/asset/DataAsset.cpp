// DataAsset: the JSON form behind the writers and readers.
#include "engine/asset/DataAsset.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
const nlohmann::json& J(const void* p) { return *static_cast<const nlohmann::json*>(p); }
nlohmann::json& Obj(void* n) { return *static_cast<nlohmann::json*>(n); }
}  // namespace

void DataWriter::Float(const char* name, float v) { Obj(node_)[name] = v; }
void DataWriter::Double(const char* name, double v) { Obj(node_)[name] = v; }
void DataWriter::Int64(const char* name, int64_t v) { Obj(node_)[name] = v; }
void DataWriter::Bool(const char* name, bool v) { Obj(node_)[name] = v; }
void DataWriter::String(const char* name, std::string_view v) { Obj(node_)[name] = std::string(v); }
void DataWriter::FloatList(const char* name, const std::vector<float>& v) { Obj(node_)[name] = v; }
void DataWriter::Vector3List(const char* name, const std::vector<Vector3>& v) {
    nlohmann::json list = nlohmann::json::array();
    for (const Vector3& e : v) list.push_back({e.x, e.y, e.z});
    Obj(node_)[name] = std::move(list);
}
void DataWriter::QuaternionList(const char* name, const std::vector<Quaternion>& v) {
    nlohmann::json list = nlohmann::json::array();
    for (const Quaternion& e : v) list.push_back({e.x, e.y, e.z, e.w});
    Obj(node_)[name] = std::move(list);
}
DataWriter DataWriter::Child(const char* name) {
    nlohmann::json& child = Obj(node_)[name];
    if (!child.is_object()) child = nlohmann::json::object();
    return DataWriter(&child);
}

const void* DataReader::Field(const char* name) const {
    if (!ok()) return nullptr;
    const nlohmann::json& o = J(node_);
    auto it = o.find(name);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

void DataReader::Fail(const char* name, const char* expected) const {
    if (ok()) *error_ = std::string("field '") + name + "': expected " + expected;
}

std::optional<float> DataReader::Float(const char* name) const {
    auto d = Double(name);
    if (!d) return std::nullopt;
    return static_cast<float>(*d);
}
std::optional<double> DataReader::Double(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_number()) return Fail(name, "a number"), std::nullopt;
    return J(f).get<double>();
}
std::optional<int64_t> DataReader::Int64(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_number_integer()) return Fail(name, "an integer"), std::nullopt;
    if (J(f).is_number_unsigned() && J(f).get<uint64_t>() > uint64_t(INT64_MAX)) {
        return Fail(name, "a signed 64-bit integer"), std::nullopt;
    }
    return J(f).get<int64_t>();
}
std::optional<bool> DataReader::Bool(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_boolean()) return Fail(name, "true or false"), std::nullopt;
    return J(f).get<bool>();
}
std::optional<std::string> DataReader::String(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_string()) return Fail(name, "a text"), std::nullopt;
    return J(f).get<std::string>();
}
std::optional<std::vector<float>> DataReader::FloatList(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    std::vector<float> out;
    if (!J(f).is_array()) return Fail(name, "a list of numbers"), std::nullopt;
    out.reserve(J(f).size());
    for (const auto& e : J(f)) {
        if (!e.is_number()) return Fail(name, "a list of numbers"), std::nullopt;
        out.push_back(static_cast<float>(e.get<double>()));
    }
    return out;
}
namespace {
bool NumberTuple(const nlohmann::json& e, size_t n, float* out) {
    if (!e.is_array() || e.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!e[i].is_number()) return false;
        out[i] = static_cast<float>(e[i].get<double>());
    }
    return true;
}
}  // namespace
std::optional<std::vector<Vector3>> DataReader::Vector3List(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_array()) return Fail(name, "a list of [x, y, z]"), std::nullopt;
    std::vector<Vector3> out;
    out.reserve(J(f).size());
    for (const auto& e : J(f)) {
        float v[3];
        if (!NumberTuple(e, 3, v)) return Fail(name, "a list of [x, y, z]"), std::nullopt;
        out.emplace_back(v[0], v[1], v[2]);
    }
    return out;
}
std::optional<std::vector<Quaternion>> DataReader::QuaternionList(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_array()) return Fail(name, "a list of [x, y, z, w]"), std::nullopt;
    std::vector<Quaternion> out;
    out.reserve(J(f).size());
    for (const auto& e : J(f)) {
        float v[4];
        if (!NumberTuple(e, 4, v)) return Fail(name, "a list of [x, y, z, w]"), std::nullopt;
        out.emplace_back(v[0], v[1], v[2], v[3]);
    }
    return out;
}
std::optional<DataReader> DataReader::Child(const char* name) const {
    const void* f = Field(name);
    if (!f) return std::nullopt;
    if (!J(f).is_object()) return Fail(name, "a record"), std::nullopt;
    return DataReader(f, error_);
}

std::string DataAssetSerializer::Save(DataAsset& asset) {
    asset.OnBeforeSerialize();
    nlohmann::json root = nlohmann::json::object();
    DataWriter w(&root);
    asset.WriteFields(w);
    return root.dump();
}

std::string DataAssetSerializer::Load(DataAsset& asset, std::string_view text) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return std::string("not JSON: ") + e.what();
    }
    if (!root.is_object()) return "not a JSON object";
    std::string error;
    DataReader r(&root, &error);
    asset.ReadFields(r);
    if (!error.empty()) return error;
    asset.OnAfterDeserialize();
    return {};
}

}  // namespace engine
