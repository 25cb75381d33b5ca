// FileDownloaderHandler: a receive handler writing into a file (see FileDownloaderHandler.h).
#include "patch/FileDownloaderHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "foundation/log/Log.h"

namespace angler {

FileDownloaderHandler::~FileDownloaderHandler() {
    Close();
}

void FileDownloaderHandler::Init(const std::string& savePath) {
    Close();
    savePath_ = savePath;
    std::error_code ec;
    const auto folder = std::filesystem::path(savePath).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    m_DownloadStream = std::fopen(savePath.c_str(), "wb");
    if (!m_DownloadStream)
        throw std::runtime_error("cannot create " + savePath + ": " + std::strerror(errno));
}

bool FileDownloaderHandler::ReceiveData(const std::vector<uint8_t>& buffer, int count) {
    if (count <= 0) return true;
    const size_t n = std::min(static_cast<size_t>(count), buffer.size());
    if (!m_DownloadStream || std::fwrite(buffer.data(), 1, n, m_DownloadStream) != n) {
        SetError("cannot write " + savePath_);
        return false;
    }
    IsFinished = true;
    return true;
}

void FileDownloaderHandler::Clear() {
    IsFinished = false;
    Close();
}

void FileDownloaderHandler::Close() {
    if (!m_DownloadStream) return;
    std::FILE* f = m_DownloadStream;
    m_DownloadStream = nullptr;
    if (std::fclose(f) != 0)
        Log::Error("FileDownloaderHandler: cannot close " + savePath_ + ": " + std::strerror(errno));
}

}  // namespace angler
