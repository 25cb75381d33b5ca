// WholeFile: capped whole-file reads (see WholeFile.h).
#include "foundation/util/WholeFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace angler {

namespace {

std::atomic<uint64_t>& Slot(WholeFile::Cap cap) {
    static std::atomic<uint64_t> config{WholeFile::kDefaultConfigCap};
    static std::atomic<uint64_t> list{WholeFile::kDefaultListCap};
    return cap == WholeFile::Cap::Config ? config : list;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

uint64_t WholeFile::CapBytes(Cap cap) {
    return Slot(cap).load();
}
void WholeFile::SetCapBytes(Cap cap, uint64_t bytes) {
    Slot(cap).store(bytes);
}
void WholeFile::ResetCaps() {
    SetCapBytes(Cap::Config, kDefaultConfigCap);
    SetCapBytes(Cap::List, kDefaultListCap);
}

std::string WholeFile::TooLargeText(std::string_view path, uint64_t size, uint64_t capBytes) {
    return std::string(path) + " is " + std::to_string(size) + " bytes, above the cap of " +
           std::to_string(capBytes) + " bytes";
}

std::optional<std::string> WholeFile::CheckSize(std::string_view path, uint64_t capBytes) {
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > capBytes) return TooLargeText(path, size, capBytes);
    return std::nullopt;
}

WholeFile::Result WholeFile::Read(std::string_view pathView, uint64_t capBytes) {
    Result r;
    const std::string path(pathView);
    // The size comes from the open file, so a file swapped after the check cannot slip past it.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        r.missing = errno == ENOENT || errno == ENOTDIR;
        r.error = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) != 0) {
        r.error = "cannot read " + path + ": " + std::strerror(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = "cannot read " + path + (S_ISDIR(st.st_mode) ? ": it is a folder, not a file" : ": not a regular file");
        return r;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > capBytes) {
        r.error = TooLargeText(path, size, capBytes);
        return r;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t got = size == 0 ? 0 : std::fread(bytes.data(), 1, bytes.size(), f.get());
    if (got != bytes.size()) {
        r.error = "cannot read " + path + ": " +
                  (std::ferror(f.get()) ? std::strerror(errno) : "the file ended early");
        return r;
    }
    // A file that grew since the size was taken is refused rather than cut short.
    if (std::fgetc(f.get()) != EOF) {
        r.error = "cannot read " + path + ": the file grew while it was read";
        return r;
    }
    r.bytes = std::move(bytes);
    return r;
}

std::optional<std::string> WholeFile::ReadText(std::string_view path, uint64_t capBytes, std::string* error,
                                               bool* missing) {
    Result r = Read(path, capBytes);
    if (missing) *missing = r.missing;
    if (!r) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    return std::string(r.bytes->begin(), r.bytes->end());
}

}  // namespace angler
