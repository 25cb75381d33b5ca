// HttpDownloadHandler (see HttpDownloadHandler.h).
#include "foundation/net/HttpDownloadHandler.h"

#include <algorithm>

namespace angler {

HttpDownloadHandler::HttpDownloadHandler(EventHandler handler)
    : engine::DownloadHandlerScript(static_cast<size_t>(std::max<int32_t>(bufferSize, 1))),
      eventHandler_(std::move(handler)) {
    byteSource_.reserve(static_cast<size_t>(std::max<int32_t>(bufferSize, 1)));
}

void HttpDownloadHandler::ReceiveContentLengthHeader(uint64_t contentLength) {
    contentLength_ = contentLength;
    if (eventHandler_) {
        std::vector<uint8_t> copy = byteSource_;
        eventHandler_(Event{"recv_length", copy, static_cast<int64_t>(contentLength), contentLength});
    }
    byteSource_.clear();
    // The announced length is only a hint: reserve up to the cap and let the list grow with the data.
    size_t want = static_cast<size_t>(std::min<uint64_t>(contentLength, kReserveCap));
    if (byteSource_.capacity() < want) byteSource_.reserve(want);
}

bool HttpDownloadHandler::ReceiveData(const std::vector<uint8_t>& buffer, int count) {
    if (count > 0) {
        size_t n = std::min(static_cast<size_t>(count), buffer.size());
        byteSource_.insert(byteSource_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Without a function there is nobody to say stop: the transfer goes on.
    if (!eventHandler_) return true;
    return eventHandler_(Event{"tran", buffer, count, contentLength_});
}

void HttpDownloadHandler::CompleteContent() {
    if (!eventHandler_) return;
    std::vector<uint8_t> copy = byteSource_;
    auto n = static_cast<int64_t>(copy.size());
    eventHandler_(Event{"complete", copy, n, static_cast<uint64_t>(n)});
}

}  // namespace angler
