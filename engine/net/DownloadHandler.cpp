// Download handlers: memory, file and chunked script forms (see DownloadHandler.h).
#include "engine/net/DownloadHandler.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace engine {

// The lookup is exact, so a name with capitals finds nothing. A missing header and one with an
// empty value both give an empty string.
std::string WebResponseInfo::Header(std::string_view lowerName) const {
    auto it = headers.find(std::string(lowerName));
    return it == headers.end() ? std::string() : it->second;
}

std::string DownloadHandler::text() const {
    std::vector<uint8_t> bytes = data();
    return std::string(bytes.begin(), bytes.end());
}

// Returns false so that the hooks can record the error and stop the transfer in one return
// statement.
bool DownloadHandlerBuffer::Refuse(uint64_t size) {
    SetError("the reply of " + std::to_string(size) + " bytes is above the cap of " +
             std::to_string(maxBytes_) + " bytes");
    return false;
}

bool DownloadHandlerBuffer::OnResponse(const WebResponseInfo& info) {
    if (maxBytes_ == 0) return true;
    const std::string length = info.Header("content-length");
    uint64_t announced = 0;
    // The header counts only when all of it parses as a number: "12abc" stops early and is
    // ignored, leaving the cap to OnData. With a cap of 100, "100" passes and "101" is refused.
    const auto [p, ec] = std::from_chars(length.data(), length.data() + length.size(), announced);
    if (!length.empty() && ec == std::errc() && p == length.data() + length.size() && announced > maxBytes_)
        return Refuse(announced);
    return true;
}

bool DownloadHandlerBuffer::OnData(const uint8_t* data, size_t size) {
    // Checked before the insert: with 90 bytes held, a cap of 100 and a piece of 20, the error
    // names 110 and the 90 bytes stay as they were.
    if (maxBytes_ > 0 && bytes_.size() + size > maxBytes_) return Refuse(bytes_.size() + size);
    bytes_.insert(bytes_.end(), data, data + size);
    return true;
}

std::string DownloadHandlerBuffer::text() const { return std::string(bytes_.begin(), bytes_.end()); }

DownloadHandlerFile::DownloadHandlerFile(std::string path) : path_(std::move(path)) {}

DownloadHandlerFile::~DownloadHandlerFile() { Close(); }

bool DownloadHandlerFile::OnResponse(const WebResponseInfo& info) {
    status_ = info.statusCode;
    return true;
}

bool DownloadHandlerFile::Open() {
    // One attempt per handler. A failed open is not retried, and a later call cannot truncate the
    // file again through "wb".
    if (opened_) return file_ != nullptr;
    opened_ = true;
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
        SetError("Cannot write the file " + path_ + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void DownloadHandlerFile::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void DownloadHandlerFile::Remove() {
    Close();
    // Without an open attempt the path was not touched, so a file that was there before the
    // request stays. The error_code form keeps a failed removal from throwing.
    if (opened_) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

bool DownloadHandlerFile::OnData(const uint8_t* data, size_t size) {
    if (!Open()) return false;
    if (std::fwrite(data, 1, size, file_) != size) {
        SetError("Cannot write the file " + path_ + ": " + std::strerror(errno));
        return false;
    }
    if (onWritten) onWritten(data, size);
    return true;
}

void DownloadHandlerFile::OnComplete() {
    Open();  // an empty body still leaves an (empty) file
    // fwrite may leave bytes in the stdio buffer, so a full disk can show up only here. The flush
    // must also come before fsync, which covers just what has reached the kernel.
    if (file_ && std::fflush(file_) != 0) {
        SetError("Cannot write the file " + path_ + ": " + std::strerror(errno));
    } else if (file_ && flushToDisk && ::fsync(::fileno(file_)) != 0) {
        SetError("Cannot flush the file " + path_ + " to disk: " + std::strerror(errno));
    }
    Close();
    // Runs after Close, so the callback can rename or reopen the file. A 404 body that was written
    // without error still gives false.
    if (onClosed) onClosed(error().empty() && status_ < 400);
}

void DownloadHandlerFile::OnFailed() {
    if (removeFileOnFailure) {
        Remove();
    } else {
        Close();
    }
}

void DownloadHandlerFile::OnAbort() {
    if (removeFileOnAbort || removeFileOnFailure) {
        Remove();
    } else {
        Close();
    }
}

// At least one byte, because an empty buffer would make n zero in OnData and its loop would not
// end.
DownloadHandlerScript::DownloadHandlerScript(size_t bufferSize) : buffer_(std::max<size_t>(bufferSize, 1)) {}

bool DownloadHandlerScript::OnData(const uint8_t* data, size_t size) {
    while (size > 0) {
        // With a 1024-byte buffer, 2500 bytes arrive as 1024, 1024 and 452. The vector keeps its
        // full size, so bytes past the count are left from the chunk before.
        size_t n = std::min(size, buffer_.size());
        std::memcpy(buffer_.data(), data, n);
        if (!ReceiveData(buffer_, static_cast<int>(n)) || stopRequested()) return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace engine
