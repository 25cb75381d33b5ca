// MemoryCache: the process-wide, in-memory typed key/value store shared by the host and the scripts.
// Five independent maps, one per value type (bool, 32-bit int, 32-bit float, text, object); the same
// key may hold a value in several maps at once. Never persisted; a soft restart keeps every entry.
//
// Object values are `std::any`: C++ code stores what it likes (an engine::Ref<T>, a shared_ptr...),
// and the Lua binding stores its own holder of a script value, so nothing here knows about either.
// An empty `std::any` is the "missing object"; it is stored and read back like any other value.
// A text value can be missing too (`std::nullopt`); reading a missing text gives the caller's default.
//
// Keys the system uses: "unload_keep_in_mem" (int), "qph_server_type" (int), "local_channel_id"
// (text), "so_version_number" (int), "LoadingScene" (bool), "testcase_vmx_loaded" and
// "testcase_sync_game" (bool).
//
// Main thread only: no lock. Does not: persist, notify, convert between the maps.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace angler {

class MemoryCache {
public:
    using Object = std::any;

    // True when any of the five maps holds the key.
    static bool HasKey(std::string_view key);
    // Removes the key from the first map that holds it, in the order bool, int, float, text, object;
    // the other maps keep theirs. An unknown key does nothing.
    static void RemoveKey(std::string_view key);

    // Stores the value in the map of its type, replacing an old value (with an info line naming the
    // old and the new value: always for bool/int/float, only when the old value is present for text
    // and object).
    static void SetValue(std::string_view key, bool value);
    static void SetValue(std::string_view key, int32_t value);
    static void SetValue(std::string_view key, float value);
    static void SetValue(std::string_view key, std::optional<std::string> value);
    static void SetValue(std::string_view key, std::string value) { SetValue(key, std::optional<std::string>(std::move(value))); }
    static void SetValue(std::string_view key, std::string_view value) { SetValue(key, std::string(value)); }
    static void SetValue(std::string_view key, const char* value) { SetValue(key, std::string(value)); }
    static void SetValue(std::string_view key, Object value);
    // Other argument types (double, int64, pointers...) would convert silently; name the type instead.
    template <class T>
    static void SetValue(std::string_view key, T value) = delete;

    // The value stored under the key in the map of the default's type, else the default. A missing
    // text gives the default; a missing object is returned as stored.
    static bool GetValue(std::string_view key, bool defaultValue);
    static int32_t GetValue(std::string_view key, int32_t defaultValue);
    static float GetValue(std::string_view key, float defaultValue);
    static std::string GetValue(std::string_view key, std::string_view defaultValue);
    static std::string GetValue(std::string_view key, const std::string& defaultValue) {
        return GetValue(key, std::string_view(defaultValue));
    }
    static std::string GetValue(std::string_view key, const char* defaultValue) {
        return GetValue(key, std::string_view(defaultValue));
    }
    static Object GetValue(std::string_view key, const Object& defaultValue);
    template <class T>
    static T GetValue(std::string_view key, T defaultValue) = delete;

    // The text map's entry itself: nullopt when the key is absent or holds a missing text.
    static std::optional<std::string> GetStoredString(std::string_view key);

    // Empties all five maps (tests; the system never clears the cache).
    static void Clear();
};

}  // namespace angler
