// TempDir: a fresh temporary folder for one test, removed with everything in it when the object
// goes. Paths are plain strings so they can go straight into Application's folder setters.
// Any thread; the folder belongs to the one test that made it. Its file reads and writes are those
// of testing/Files.h.
// Does not change the working directory. Header-only, so the fixture library builds without tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/Files.h"

namespace angler::test {

class TempDir {
public:
    // The folder is made under the system temporary folder with the given name prefix.
    explicit TempDir(const std::string& prefix = "angler-test") {
        std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) throw std::runtime_error("TempDir: mkdtemp failed for " + templ);
        path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path()/relative (no check that it exists).
    std::string Join(const std::string& relative) const {
        return (std::filesystem::path(path_) / relative).string();
    }
    // Writes a file below the folder (parent folders made); returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const {
        const std::string p = Join(relative);
        test::WriteFile(p, bytes);
        return p;
    }
    // The bytes of a file below the folder; empty when missing.
    std::string ReadFile(const std::string& relative) const { return test::ReadFile(Join(relative)); }
    bool Exists(const std::string& relative) const {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::path(path_) / relative, ec);
    }

private:
    std::string path_;
};

}  // namespace angler::test
