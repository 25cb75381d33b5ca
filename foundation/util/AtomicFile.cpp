// AtomicFile (see AtomicFile.h): POSIX descriptors, so the flush is a real fsync.
#include "foundation/util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <map>
#include <unordered_set>
#include <vector>

namespace angler {

namespace fs = std::filesystem;
using Error = AtomicFile::Error;

namespace {

std::string Reason(std::string_view step, const std::string& path, int err) {
    return std::string(step) + " " + path + ": " + std::strerror(err);
}

Error MakeFolders(const std::string& target, AtomicFile::Folders folders) {
    if (folders != AtomicFile::Folders::Create) return std::nullopt;
    const fs::path dir = fs::path(target).parent_path();
    if (dir.empty()) return std::nullopt;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create the folder of " + target + ": " + ec.message();
    return std::nullopt;
}

// Makes a finished rename durable. Best effort: the target has been replaced already.
void FlushFolderOf(const std::string& target) {
    const fs::path dir = fs::path(target).parent_path();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// Background work of this file: the flushes that Flush::Background commits leave (one thread, in
// commit order, a target already waiting not queued twice) and CommitInBackground (a few threads, so
// the flushes of many downloads overlap). Its end (process exit) finishes what is queued.
class Pool {
public:
    explicit Pool(int threads) : threads_(threads) {}
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    // `key` non-empty: not queued again while the same key waits.
    void Post(std::function<void()> task, const std::string& key = {}) {
        {
            std::lock_guard lock(mutex_);
            if (!key.empty() && !queued_.insert(key).second) return;
            queue_.push_back({key, std::move(task)});
            if (static_cast<int>(workers_.size()) < threads_) workers_.emplace_back([this] { Run(); });
        }
        wake_.notify_one();
    }
    bool Wait(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, bound, [&] { return queue_.empty() && running_ == 0; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;
            auto [key, task] = std::move(queue_.front());
            queue_.pop_front();
            if (!key.empty()) queued_.erase(key);
            ++running_;
            lock.unlock();
            task();
            lock.lock();
            --running_;
            if (queue_.empty() && running_ == 0) idle_.notify_all();
        }
    }

    const int threads_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<std::string, std::function<void()>>> queue_;
    std::unordered_set<std::string> queued_;
    std::vector<std::thread> workers_;
    int running_ = 0;
    bool stop_ = false;
};

Pool& Flushes() {
    static Pool pool(1);
    return pool;
}
Pool& Commits() {
    static Pool pool(4);
    return pool;
}

void FlushLater(const std::string& target) {
    Flushes().Post(
        [target] {
            // Best effort, like the folder flush of the other modes: the target is in place already.
            const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
            FlushFolderOf(target);
        },
        target);
}

// Targets of Deferred commits not yet made durable, and the tests' observer of each barrier.
struct Deferred {
    std::mutex mutex;
    std::unordered_set<std::string> targets;
    std::function<void(const std::vector<std::string>&)> observer;
};
Deferred& DeferredTargets() {
    static Deferred deferred;
    return deferred;
}

// The steps every form ends with: flush and close `fd` (the file at `temp`), rename it over
// `target`, flush the folder. `fd` is closed in every case; `temp` is left for the caller.
Error FlushAndRename(int fd, const std::string& temp, const std::string& target, AtomicFile::Flush flush) {
    const bool toDisk = flush == AtomicFile::Flush::ToDisk;
    if (toDisk && ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return Reason("cannot flush to disk", temp, err);
    }
    if (::close(fd) != 0) return Reason("cannot close", temp, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return Reason("cannot replace", target, errno);
    if (toDisk) FlushFolderOf(target);
    if (flush == AtomicFile::Flush::Background) FlushLater(target);
    if (flush == AtomicFile::Flush::Deferred) {
        Deferred& d = DeferredTargets();
        std::lock_guard lock(d.mutex);
        d.targets.insert(target);
    }
    return std::nullopt;
}

}  // namespace

std::string AtomicFile::TempPathOf(const std::string& target) {
    return target + ".tmp";
}

std::string AtomicFile::UniqueTempPath(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    return target + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

Error AtomicFile::Write(const std::string& path, std::span<const uint8_t> bytes, Folders folders) {
    Stream s;
    if (Error e = s.Open(path, folders)) return e;
    if (Error e = s.Append(bytes)) return e;
    return s.Commit();
}

Error AtomicFile::Write(const std::string& path, std::string_view text, Folders folders) {
    return Write(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), folders);
}

Error AtomicFile::Commit(const std::string& source, const std::string& target, OnFailure onFailure, Flush flush) {
    Error error;
    // Read-only is enough for fsync, and works for a file its writer made read-only.
    int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot open", source, errno);
    } else {
        error = FlushAndRename(fd, source, target, flush);
    }
    if (error && onFailure == OnFailure::RemoveSource) ::unlink(source.c_str());
    return error;
}

// ---- Stream ----

Error AtomicFile::Stream::Open(const std::string& target, Folders folders, std::string temp) {
    Abandon();
    if (Error e = MakeFolders(target, folders)) return e;
    target_ = target;
    temp_ = temp.empty() ? TempPathOf(target) : std::move(temp);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return Reason("cannot create the temporary file", temp_, errno);
    return std::nullopt;
}

Error AtomicFile::Stream::Append(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return "cannot write " + (temp_.empty() ? std::string("a stream") : temp_) + ": it is not open";
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            Error e = Reason("cannot write", temp_, errno);
            Abandon();
            return e;
        }
        done += static_cast<size_t>(w);
    }
    return std::nullopt;
}

Error AtomicFile::Stream::Commit(Flush flush) {
    if (fd_ < 0) return "cannot replace " + (target_.empty() ? std::string("a file") : target_) + ": no open stream";
    const int fd = fd_;
    fd_ = -1;
    Error e = FlushAndRename(fd, temp_, target_, flush);
    if (e) ::unlink(temp_.c_str());
    return e;
}

void AtomicFile::Stream::Abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
}

bool AtomicFile::WaitForBackgroundFlushes(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    const bool commits = Commits().Wait(bound);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return Flushes().Wait(std::max(left, std::chrono::milliseconds(0))) && commits;
}

Error AtomicFile::MakeCommittedDurable() {
    Deferred& d = DeferredTargets();
    std::vector<std::string> taken;
    std::function<void(const std::vector<std::string>&)> observer;
    {
        std::lock_guard lock(d.mutex);
        taken.assign(d.targets.begin(), d.targets.end());
        d.targets.clear();
        observer = d.observer;
    }
    // One folder per file system is enough for syncfs: it flushes every file's data and every
    // rename on that file system.
    std::map<dev_t, std::string> folders;
    for (const std::string& target : taken) {
        const fs::path dir = fs::path(target).parent_path();
        const std::string folder = dir.empty() ? "." : dir.string();
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) continue;  // folder gone: nothing of it to keep
        folders.emplace(st.st_dev, folder);
    }
    Error error;
    for (const auto& [dev, folder] : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = Reason("cannot open the folder to flush", folder, errno);
            break;
        }
        const int rc = ::syncfs(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0) {
            error = Reason("cannot flush the file system of", folder, err);
            break;
        }
    }
    if (error) {
        std::lock_guard lock(d.mutex);
        d.targets.insert(taken.begin(), taken.end());
        return error;
    }
    if (observer) observer(taken);
    return std::nullopt;
}

size_t AtomicFile::CommittedNotDurable() {
    Deferred& d = DeferredTargets();
    std::lock_guard lock(d.mutex);
    return d.targets.size();
}

void AtomicFile::SetDurableObserverForTests(std::function<void(const std::vector<std::string>&)> observer) {
    Deferred& d = DeferredTargets();
    std::lock_guard lock(d.mutex);
    d.observer = std::move(observer);
}

std::shared_ptr<const AtomicFile::PendingCommit> AtomicFile::CommitInBackground(std::string source,
                                                                               std::string target,
                                                                               OnFailure onFailure) {
    auto pending = std::make_shared<PendingCommit>();
    Commits().Post([pending, source = std::move(source), target = std::move(target), onFailure] {
        pending->error_ = Commit(source, target, onFailure, Flush::ToDisk);
        pending->done_.store(true, std::memory_order_release);
    });
    return pending;
}

}  // namespace angler
