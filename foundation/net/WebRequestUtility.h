// WebRequestUtility: the system's helpers over engine web requests: text and byte reads, an image
// read to a sprite, file downloads (replacing, and a ranged append), a POST of a text, and a plain
// background download. Every helper reports an error text (none on success) with its result, except
// Post, which reports a status word ("succ"/"fail") and a text.
//
// Forms:
//  - frame routines (Get, GetBytesAsync, GetSpriteAsync, Download, DownloadFileAsync, Post) start on
//    the main component (MainBehaviour(); when it is missing or inactive, as an ownerless player
//    routine) and call back on the main thread; WaitGet, DownloadFile (5 arguments) and
//    DownloadFileAppend return the routine unstarted;
//  - synchronous forms (GetSync, GetBytes, DownloadSync, DownloadFile with 2 arguments) drive the same
//    steps on the calling thread, which may be a worker, through a private request loop of their own,
//    waiting a few milliseconds between steps for network activity rather than spinning. GetBytes
//    gives up after 10 s of real time (Time::realtimeSinceStartup).
//
// Addresses: for the reads, Download and DownloadSync, text without "file://" or "http" (checked
// case-sensitively) is a local path and gets "file://" in front; the other helpers take the address
// as it is. Downloads write to a temporary file beside the target and move it over the target
// (AtomicFile) only when the transfer succeeded, so a failed download leaves an existing file alone.
// The routine forms end on the main thread, so nothing is flushed to disk there: an HTTP body is
// flushed on the network thread as it ends, and the rename's folder flush runs on AtomicFile's
// background thread (Flush::Background).
// Log lines and error texts show http(s) addresses without user-info, query or fragment.
//
// The main component comes from a source that the shell installs (EnvHelper::MainBehaviour);
// tests set a component of their own. Foundation never reaches up for it.
// Does not retry, resume beyond the append form, or cache.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/net/Texture2D.h"

namespace angler {

class WebRequestUtility {
public:
    using Error = std::optional<std::string>;
    using Bytes = std::vector<uint8_t>;
    using TextCallback = std::function<void(const Error& error, const std::string& text)>;
    using BytesCallback = std::function<void(const Error& error, const std::optional<Bytes>& bytes)>;
    using SpriteCallback = std::function<void(const Error& error, engine::Ref<engine::Sprite> sprite)>;
    using DoneCallback = std::function<void(const Error& error)>;
    using ProgressCallback = std::function<void(uint64_t bytesReceived, float progress)>;
    using PostCallback = std::function<void(const std::string& status, const std::string& text)>;

    struct TextResult {
        Error error;
        std::optional<std::string> text;
    };
    struct BytesResult {
        Error error;
        std::optional<Bytes> bytes;
    };

    static constexpr int kDefaultTimeout = 5;          // seconds, reads and downloads
    static constexpr double kGetBytesCapSeconds = 10.0;
    static constexpr int kPostTimeout = 60;            // a POST never waits without end
    static constexpr int kNativeTimeout = 600;         // the background download likewise
    static constexpr const char* kGetBytesCapError = "资源读取异常 时间超过10S 文件名";

    // ---- reads ----
    static void Get(const std::string& address, TextCallback callback);
    // maxBytes (0: none) caps what a read may return: a local file above it is refused by its size
    // before the read starts (WholeFile's text: the file, its size and the cap), a reply that
    // announces or brings more is refused as it arrives (the address, then the engine's text).
    static TextResult GetSync(const std::string& address, uint64_t maxBytes = 0);
    static BytesResult GetBytes(const std::string& address, uint64_t maxBytes = 0);
    static void GetBytesAsync(const std::string& address, BytesCallback callback);
    static void GetSpriteAsync(const std::string& address, int32_t width, int32_t height, SpriteCallback callback,
                               float pivotX = 0.5f, float pivotY = 0.5f);
    static engine::Routine WaitGet(const std::string& address, BytesCallback callback, int timeout = kDefaultTimeout);

    // ---- downloads ----
    static void Download(const std::string& address, const std::string& targetPath, DoneCallback callback,
                         ProgressCallback progress = {});
    static Error DownloadSync(const std::string& address, const std::string& targetPath);
    static engine::Routine DownloadFile(const std::string& address, const std::string& targetPath, DoneCallback callback,
                                        ProgressCallback progress, int timeout = kDefaultTimeout);
    static Error DownloadFile(const std::string& address, const std::string& targetPath);
    static engine::Coroutine DownloadFileAsync(const std::string& address, const std::string& targetPath,
                                               DoneCallback callback, ProgressCallback progress,
                                               int timeout = kDefaultTimeout);
    // Appends to the file what lies past its current length L: asks for "bytes=L-". A 206 whose
    // Content-Range starts at L is appended as it arrives; a 200 (range ignored) replaces the file
    // once it has fully arrived; any other reply writes nothing.
    static engine::Routine DownloadFileAppend(const std::string& address, const std::string& targetPath,
                                              DoneCallback callback, ProgressCallback progress,
                                              int timeout = kDefaultTimeout);
    // A background transfer on a thread of its own; the callback (error message, none on success)
    // runs on the main thread. Time-out kNativeTimeout.
    static void DownloadFileAsyncNative(const std::string& address, const std::string& targetPath,
                                        DoneCallback callback, ProgressCallback progress = {}, int timeout = 0);

    // ---- upload ----
    static void Post(const std::string& address, const std::string& body, const std::string& contentType,
                     PostCallback callback);

    // ---- main component ----
    static engine::Ref<engine::Component> MainBehaviour();
    static void SetMainBehaviour(engine::Ref<engine::Component> component);
    // The shell installs a source that reads its own holder (called each time a routine starts).
    static void SetMainBehaviourSource(std::function<engine::Ref<engine::Component>()> source);

    // The address rule of the reads and of Download/DownloadSync.
    static std::string ApplyAddressRule(const std::string& address);
    // Waits (bounded) until every background download has ended (tests, shut-down).
    static bool WaitForNativeDownloads(double seconds);
};

}  // namespace angler
