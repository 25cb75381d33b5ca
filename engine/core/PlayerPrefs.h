// PlayerPrefs: small typed key/value settings (int, float, string) kept in the file
// "playerprefs.dat" in Application::persistentDataPath(). Read lazily on first use (and again when
// the persistent data path changes); Save writes the whole set atomically: a temporary file beside
// it, flushed and synced, then renamed over the old one. A damaged or truncated file is logged as an
// error and read as empty — never a crash. A Get of a key stored with another type returns the
// default. Unsaved changes are lost on Player::Reset (as on a crash); Player::Shutdown saves them.
// Main thread (guarded by a lock anyway). Not a database: the whole set is rewritten on Save.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // False (logged) when the file could not be written; the previous file is then left whole.
    static bool Save();
    // Changed since the last load or save (Player::Shutdown saves only then).
    static bool HasUnsavedChanges();

    // Forgets the in-memory set (unsaved changes included); the next call reads the file again.
    static void Reload();
    static std::string FilePath();
};

}  // namespace engine
