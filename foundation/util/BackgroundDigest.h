// BackgroundDigest: the MD5 of a body that arrives piece by piece (a download as it is written),
// taken on a small pool of digest threads instead of on the thread that receives the bytes, with a
// finishing step (check the file, put it in place) that runs on the digest thread once every byte
// is digested. The receiving thread only copies: a network thread keeps pace with the network while
// the digest, the slower of the two on fast links, runs beside it.
//
//   auto digest = std::make_shared<BackgroundDigest>();
//   handler->onWritten = [digest](const uint8_t* p, size_t n) { digest->Update({p, n}); };
//   ... at the body's end, on the same thread:
//   digest->Finish([](const std::string& md5) { /* on a digest thread */ });
//   ... and from the owner, to drop it:  digest->Cancel();
//
// Bytes are gathered into batches of up to kBatchBytes before they are handed over, so small bodies
// cost one hand-over. At most kMaxQueuedBytes of one stream wait for its digest thread; past that,
// Update blocks until the digest thread catches up (the receiver then runs at the digest's pace,
// and memory stays bounded).
//
// Thread rule: Update and Finish come from one producing thread at a time, in order, and nothing
// after Finish; Cancel may come from any thread, any time: it drops what is queued, wakes a blocked
// Update, and waits for a finishing step that already runs (it is short: it must not wait for the
// canceller), so after Cancel returns no step runs any more. Each stream's pieces are digested in
// order on one digest thread. A step still queued at the process's exit is dropped.
// Does not: digest anything but MD5, or keep the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace angler {

class BackgroundDigest {
public:
    static constexpr size_t kBatchBytes = 128 * 1024;
    static constexpr size_t kMaxQueuedBytes = 8 * 1024 * 1024;

    // Called on a digest thread with the upper-case hex MD5 of every byte given.
    using Then = std::function<void(const std::string& md5Hex)>;

    BackgroundDigest();
    ~BackgroundDigest();  // cancels
    BackgroundDigest(const BackgroundDigest&) = delete;
    BackgroundDigest& operator=(const BackgroundDigest&) = delete;

    void Update(std::span<const uint8_t> bytes);
    void Finish(Then then);
    void Cancel();

    struct State;

private:
    void Hand(std::vector<uint8_t> bytes, Then then);
    std::shared_ptr<State> state_;
    std::vector<uint8_t> batch_;  // the producer's, not yet handed over
    void* worker_ = nullptr;      // the digest thread of this stream, from its first hand-over
};

}  // namespace angler
