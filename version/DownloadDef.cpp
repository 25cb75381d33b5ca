// DownloadDef, DownloadLog and the downloader's worker threads.
#include "version/DownloadDef.h"

#include <openssl/evp.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace angler::DownloadUtils {

namespace {

std::function<double()>& ClockSlot() {
    static std::function<double()> clock;
    return clock;
}

std::string Hex(const unsigned char* digest, unsigned len) {
    static const char* kDigits = "0123456789abcdef";
    std::string out(len * 2, '0');
    for (unsigned i = 0; i < len; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return out;
}

struct Md5Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Md5Context() {
        if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5 context could not be made");
    }
    ~Md5Context() { EVP_MD_CTX_free(ctx); }
    void Add(const void* data, size_t size) {
        if (EVP_DigestUpdate(ctx, data, size) != 1) throw std::runtime_error("MD5 update failed");
    }
    std::string Finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned len = 0;
        if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) throw std::runtime_error("MD5 final failed");
        return Hex(digest, len);
    }
};

// A thread that runs jobs in queue order. Lives until process exit (joined then).
class SerialWorker {
public:
    SerialWorker() : thread_([this] { Run(); }) {}
    ~SerialWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    void Push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                job();
            } catch (const std::exception& e) {
                engine::Debug::LogException(e);
            } catch (...) {
                engine::Debug::LogError("download worker: unknown error");
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

constexpr int kHashThreads = 4;

}  // namespace

double DownloadDef::Now() {
    const auto& clock = ClockSlot();
    return clock ? clock() : engine::Time::realtimeSinceStartupAsDouble();
}

void DownloadDef::SetClock(std::function<double()> clock) { ClockSlot() = std::move(clock); }

std::string DownloadDef::GetMD5HashFromStream(std::FILE* stream) {
    if (stream == nullptr) throw std::runtime_error("no stream");
    std::fflush(stream);
    if (std::fseek(stream, 0, SEEK_SET) != 0) throw std::runtime_error("seek failed");
    Md5Context md5;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), stream);
        if (n > 0) md5.Add(buffer.data(), n);
        if (n < buffer.size()) {
            if (std::ferror(stream)) throw std::runtime_error("read failed");
            break;
        }
    }
    return md5.Finish();
}

std::string DownloadDef::GetMD5HashFromBytes(const uint8_t* data, size_t size) {
    Md5Context md5;
    if (size > 0) md5.Add(data, size);
    return md5.Finish();
}

std::string DownloadDef::FormatDateSize(float size, int decimals) {
    const double s = size;
    const double a = s > 1024 ? s / 1024 : s;
    const double b = a > 1024 ? a / 1024 : a;
    const double c = b > 1024 ? b / 1024 : b;
    const double scale = std::pow(10.0, decimals < 0 ? 0 : decimals);
    const double rounded = std::round(c * scale) / scale;
    const char* unit = b > 1024 ? "GB" : a > 1024 ? "MB" : s > 1024 ? "KB" : "B";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%s", rounded, unit);
    return text;
}

void DownloadLog::LogInfo(std::string_view message) { engine::Debug::LogError(message); }
void DownloadLog::LogWarn(std::string_view message) { engine::Debug::LogWarning(message); }
void DownloadLog::LogError(std::string_view message) { engine::Debug::LogError(message); }

void DownloadWorkers::Write(std::function<void()> job) {
    static SerialWorker writer;
    writer.Push(std::move(job));
}

void DownloadWorkers::Hash(std::function<void()> job) {
    static std::vector<std::unique_ptr<SerialWorker>> hashers = [] {
        std::vector<std::unique_ptr<SerialWorker>> v;
        for (int i = 0; i < kHashThreads; ++i) v.push_back(std::make_unique<SerialWorker>());
        return v;
    }();
    static std::atomic<unsigned> next{0};
    hashers[next++ % kHashThreads]->Push(std::move(job));
}

}  // namespace angler::DownloadUtils
