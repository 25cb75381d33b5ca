// FileDownloaderHandler: a receive handler for engine web requests that writes the body into a file
// as it arrives, chunk after chunk in arrival order. Init makes the file's folder when missing and
// creates the file empty; IsFinished is set once a chunk's write has completed; Clear resets the
// flag and closes the file; Close closes it (a failure is logged at error level). Nothing in the
// update path uses it (the requesters receive through the engine's own handlers); scripts can make
// one (CS.FileDownloaderHandler, FileDownloaderHandlerLua.cpp).
// Thread rule: called on the thread that polls its request (or the caller's, from a script), one
// thread at a time. Does not: remove a partial file on failure, retry, or check sizes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/net/DownloadHandler.h"

namespace engine::lua {
class Registry;
}

namespace angler {

class FileDownloaderHandler : public engine::DownloadHandlerScript {
public:
    FileDownloaderHandler() = default;
    ~FileDownloaderHandler() override;

    bool IsFinished = false;
    std::FILE* m_DownloadStream = nullptr;  // the open file; null when none is open

    // Throws std::runtime_error naming the file when it cannot be created.
    void Init(const std::string& savePath);
    // Appends count bytes of buffer; false (and the transfer stops) when the write fails.
    bool ReceiveData(const std::vector<uint8_t>& buffer, int count) override;
    void Clear();
    void Close();

    const std::string& SavePath() const { return savePath_; }

private:
    std::string savePath_;
};

void RegisterFileDownloaderHandlerLua(engine::lua::Registry& r);  // FileDownloaderHandlerLua.cpp

}  // namespace angler
