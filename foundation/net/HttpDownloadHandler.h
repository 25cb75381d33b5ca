// HttpDownloadHandler: the download handler that scripts attach to requests they make themselves.
// It keeps every byte received since the last length header and reports the transfer to one
// function: ("recv_length", bytes so far, length, length) when the length header arrives,
// ("tran", chunk, count, contentLength) per chunk of at most bufferSize bytes, whose boolean answer
// lets the transfer go on (false stops it, that chunk already kept), and ("complete", all bytes,
// count, count) at the end. The function is a plain C++ callable; the Lua binding wraps a script
// function into one. Called on the thread that polls the request (the main thread for scripts).
// Unlike a plain reservation of the announced length, the byte list reserves at most kReserveCap up
// front and grows as data arrives, so a hostile length header cannot claim a huge buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/DownloadHandler.h"

namespace angler {

class HttpDownloadHandler final : public engine::DownloadHandlerScript {
public:
    // The arguments of one report. For "recv_length" and "complete" `count` and `length` carry the
    // two numbers; for "tran" `bytes` is the chunk (the receive buffer, `count` bytes valid) and
    // `length` the announced content length.
    struct Event {
        std::string name;
        const std::vector<uint8_t>& bytes;
        int64_t count;
        uint64_t length;
    };
    // The answer counts only for "tran".
    using EventHandler = std::function<bool(const Event& event)>;

    static inline int32_t bufferSize = 1024;
    static constexpr size_t kReserveCap = 1 << 20;

    explicit HttpDownloadHandler(EventHandler handler);

    uint64_t contentLength() const { return contentLength_; }
    const std::vector<uint8_t>& byteSource() const { return byteSource_; }
    bool hasHandler() const { return static_cast<bool>(eventHandler_); }

    void ReceiveContentLengthHeader(uint64_t contentLength) override;
    bool ReceiveData(const std::vector<uint8_t>& buffer, int count) override;
    void CompleteContent() override;
    std::vector<uint8_t> GetData() const override { return byteSource_; }

private:
    EventHandler eventHandler_;
    uint64_t contentLength_ = 0;
    std::vector<uint8_t> byteSource_;
};

}  // namespace angler
