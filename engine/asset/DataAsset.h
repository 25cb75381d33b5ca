// DataAsset: the engine's serialisable data assets and their serialiser. A DataAsset writes its
// stored fields into a DataWriter and reads them back from a DataReader; the stored form is a JSON
// object of named fields (numbers, booleans, lists of numbers, of 3-vectors as [x, y, z] and of
// quaternions as [x, y, z, w], nested records). DataAssetSerializer::Save calls the asset's
// OnBeforeSerialize first; Load parses the whole text, has the asset read it and calls
// OnAfterDeserialize last.
// A missing field reads as no value (the asset keeps its own); a field of the wrong type, a list
// with a bad element or text that is not a JSON object is an error with its reason: Load then
// returns that reason and the asset must not have taken anything (readers gather, then assign).
// Main thread only (assets are engine objects). Does not: read or write files (callers hand the
// text to a worker), version the stored form or keep references to other objects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class DataWriter {
public:
    // `json`: the JSON object written into (the serialiser's own).
    explicit DataWriter(void* json) : node_(json) {}
    void Float(const char* name, float v);
    void Double(const char* name, double v);
    void Int64(const char* name, int64_t v);
    void Bool(const char* name, bool v);
    void String(const char* name, std::string_view v);
    void FloatList(const char* name, const std::vector<float>& v);
    void Vector3List(const char* name, const std::vector<Vector3>& v);
    void QuaternionList(const char* name, const std::vector<Quaternion>& v);
    DataWriter Child(const char* name);

private:
    void* node_;
};

class DataReader {
public:
    // `json`: the JSON object read from; `error`: where the first error goes.
    DataReader(const void* json, std::string* error) : node_(json), error_(error) {}
    std::optional<float> Float(const char* name) const;
    std::optional<double> Double(const char* name) const;
    std::optional<int64_t> Int64(const char* name) const;
    std::optional<bool> Bool(const char* name) const;
    std::optional<std::string> String(const char* name) const;
    std::optional<std::vector<float>> FloatList(const char* name) const;
    std::optional<std::vector<Vector3>> Vector3List(const char* name) const;
    std::optional<std::vector<Quaternion>> QuaternionList(const char* name) const;
    // A nested record, none when missing (or not a record: an error).
    std::optional<DataReader> Child(const char* name) const;
    // The first error met so far (empty: none).
    const std::string& error() const { return *error_; }
    bool ok() const { return error_->empty(); }

private:
    const void* Field(const char* name) const;
    void Fail(const char* name, const char* expected) const;
    const void* node_;
    std::string* error_;
};

// Before-save and after-load callbacks of data that keeps an editable form beside its stored one.
class ISerializationCallbackReceiver {
public:
    virtual ~ISerializationCallbackReceiver() = default;
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

class DataAsset : public Object, public ISerializationCallbackReceiver {
public:
    using Object::Object;
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override {}
    virtual void WriteFields(DataWriter& out) const = 0;
    // Reads what is there; on an error (reader.ok() false) it must leave its fields unchanged.
    virtual void ReadFields(const DataReader& in) = 0;
};

class DataAssetSerializer {
public:
    static std::string Save(DataAsset& asset);
    // Empty on success, else the reason ("not JSON: ...", "field 'm_Keys': expected a list of numbers").
    static std::string Load(DataAsset& asset, std::string_view text);
};

}  // namespace engine
