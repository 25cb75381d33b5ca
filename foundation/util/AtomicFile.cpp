// AtomicFile (see AtomicFile.h): POSIX descriptors, so the flush is a real fsync.
#include "foundation/util/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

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

}  // namespace angler
