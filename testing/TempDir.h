// TempDir: a fresh temporary folder for one test, removed with everything in it when the object
// goes. Paths are plain strings so they can go straight into Application's folder setters.
// Does not change the working directory.
#pragma once

#include <string>

namespace angler::test {

class TempDir {
public:
    // The folder is made under the system temporary folder with the given name prefix.
    explicit TempDir(const std::string& prefix = "angler-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path()/relative (no check that it exists).
    std::string Join(const std::string& relative) const;
    // Writes a file below the folder (parent folders made); returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const;
    // The bytes of a file below the folder; empty when missing.
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace angler::test
