// Small helpers for the engine's own tests (the engine sits below the shared fixture library):
// a fresh player per test, a temporary folder, a log catcher on the engine log callback, and a
// per-test list of noted calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"

namespace engine::test {

class TempFolder {
public:
    TempFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "angler-engine-XXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        char* made = ::mkdtemp(buf.data());
        if (made) path_ = made;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Collects what reaches the engine log callback (console output is silenced while it lives).
class LogCatcher {
public:
    LogCatcher() {
        Debug::SetConsoleEnabled(false);
        id_ = Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, LogType t) { entries.push_back({m, t}); });
    }
    ~LogCatcher() {
        Application::RemoveLogMessageReceived(id_);
        Debug::SetConsoleEnabled(true);
    }
    size_t Count(LogType type) const {
        size_t n = 0;
        for (auto& e : entries) n += e.type == type ? 1 : 0;
        return n;
    }
    bool Contains(const std::string& part) const {
        for (auto& e : entries) {
            if (e.message.find(part) != std::string::npos) return true;
        }
        return false;
    }
    struct Entry {
        std::string message;
        LogType type;
    };
    std::vector<Entry> entries;

private:
    int id_ = 0;
};

// A fresh player before and after each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Reset();
        Application::SetPersistentDataPath(folder.path());
        Player::Reset();
    }
    void TearDown() override {
        Player::Reset();
        Application::Reset();
    }
    Player& player() { return Player::Current(); }
    TempFolder folder;
};

// An engine test whose components and routines note their calls, in order, into `log` through
// NoteCall (which does nothing outside such a test).
class CallLogTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Current() = &log;
    }
    void TearDown() override {
        EngineTest::TearDown();  // hooks run by the reset still note into this test's log
        Current() = nullptr;
    }
    std::vector<std::string> log;

private:
    friend void NoteCall(std::string what);
    static std::vector<std::string>*& Current() {
        static std::vector<std::string>* current = nullptr;
        return current;
    }
};

inline void NoteCall(std::string what) {
    if (auto* log = CallLogTest::Current()) log->push_back(std::move(what));
}

}  // namespace engine::test
