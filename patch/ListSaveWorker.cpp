// ListSaveWorker: one worker thread, a per-path waiting slot, results collected on the main thread.
#include "patch/ListSaveWorker.h"

#include <exception>

#include "foundation/util/AtomicFile.h"

namespace angler {

ListSaveWorker& ListSaveWorker::Get() {
    static ListSaveWorker worker;
    return worker;
}

ListSaveWorker::~ListSaveWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ListSaveWorker::Submit(std::string path, Encode encode, Done done) {
    {
        std::lock_guard lock(mutex_);
        bool replaced = false;
        for (Job& job : pending_) {
            if (job.path != path) continue;
            job.encode = std::move(encode);
            job.done = std::move(done);
            replaced = true;
            break;
        }
        if (!replaced) pending_.push_back(Job{std::move(path), std::move(encode), std::move(done)});
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void ListSaveWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        if (pending_.empty()) return;  // stopping, nothing left
        Job job = std::move(pending_.front());
        pending_.pop_front();
        runningPath_ = job.path;
        lock.unlock();
        Error error;
        try {
            std::vector<uint8_t> bytes = job.encode();
            // The files this snapshot names as installed were only renamed into place: made
            // durable first, so the saved file never names one a power cut could take away.
            error = AtomicFile::MakeCommittedDurable();
            if (error) error = "cannot make the downloaded files durable before saving " + job.path + ": " + *error;
            if (!error) error = AtomicFile::Write(job.path, bytes);
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown failure while encoding " + job.path;
        }
        job.encode = nullptr;  // the snapshot goes here, off the main thread
        lock.lock();
        runningPath_.reset();
        finished_.emplace_back(std::move(job.done), std::move(error));
        ended_.notify_all();
    }
}

void ListSaveWorker::Collect() {
    std::vector<std::pair<Done, Error>> results;
    {
        std::lock_guard lock(mutex_);
        results.swap(finished_);
    }
    for (auto& [done, error] : results)
        if (done) done(error);
}

bool ListSaveWorker::Busy(const std::string* path) const {
    if (!path) return runningPath_.has_value() || !pending_.empty();
    if (runningPath_ && *runningPath_ == *path) return true;
    for (const Job& job : pending_)
        if (job.path == *path) return true;
    return false;
}

bool ListSaveWorker::WaitPath(const std::string& path, std::chrono::milliseconds bound) {
    bool done;
    {
        std::unique_lock lock(mutex_);
        done = ended_.wait_for(lock, bound, [&] { return !Busy(&path); });
    }
    Collect();
    return done;
}

bool ListSaveWorker::WaitIdle(std::chrono::milliseconds bound) {
    bool done;
    {
        std::unique_lock lock(mutex_);
        done = ended_.wait_for(lock, bound, [&] { return !Busy(nullptr); });
    }
    Collect();
    return done;
}

size_t ListSaveWorker::Outstanding() const {
    std::lock_guard lock(mutex_);
    return pending_.size() + (runningPath_ ? 1 : 0);
}

void ListSaveWorker::ResetForTests() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return !Busy(nullptr); });
    finished_.clear();
}

}  // namespace angler
