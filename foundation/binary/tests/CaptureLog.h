// Test helper: collects the lines the foundation classes log while it lives (main thread).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Application.h"

namespace angler::test {

class CaptureLog {
public:
    CaptureLog() {
        engine::Application::SetMainThread();
        id_ = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType) { lines.push_back(m); });
    }
    ~CaptureLog() { engine::Application::RemoveLogMessageReceived(id_); }
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

}  // namespace angler::test
