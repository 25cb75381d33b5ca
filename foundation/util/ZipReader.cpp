// ZipReader: libzip on a worker, polled by a frame routine.
#include "foundation/util/ZipReader.h"

#include <zip.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/util/AtomicFile.h"
#include "foundation/util/PathUtility.h"

namespace angler {

namespace {
namespace fs = std::filesystem;

struct Shared {
    std::atomic<int> entries{-1};  // -1 until the archive is open
    std::atomic<int> done{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::string openError;
    std::vector<std::string> failures;
    void Fail(std::string why) {
        std::lock_guard lock(m);
        failures.push_back(std::move(why));
    }
};

std::string ZipError(zip_t* z) { return zip_strerror(z); }

// One entry into place; an error text, or empty when written (or a folder made).
std::string ExtractEntry(zip_t* z, zip_uint64_t index, const fs::path& root) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
        return "entry " + std::to_string(index) + ": " + ZipError(z);
    }
    std::string name = st.name;
    const bool folder = !name.empty() && name.back() == '/';
    std::string checked = folder ? name.substr(0, name.size() - 1) : name;
    if (!PathUtility::IsSafeResourceName(checked)) {
        return "refused entry '" + name + "': its name leaves the target folder or is not a plain relative path";
    }
    const fs::path target = root / checked;
    std::error_code ec;
    if (folder) {
        fs::create_directories(target, ec);
        return ec ? "entry '" + name + "': " + ec.message() : std::string();
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) return "entry '" + name + "': " + ec.message();
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) return "entry '" + name + "': " + ZipError(z);
    AtomicFile::Stream out;
    if (auto e = out.Open(target.string())) {
        zip_fclose(f);
        return "entry '" + name + "': " + *e;
    }
    std::vector<uint8_t> buf(64 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf.data(), buf.size());
        if (n < 0) {
            std::string why = zip_file_strerror(f);
            zip_fclose(f);
            return "entry '" + name + "': " + why;  // the stream is abandoned: the old file stays
        }
        if (n == 0) break;
        if (auto e = out.Append(std::span<const uint8_t>(buf.data(), static_cast<size_t>(n)))) {
            zip_fclose(f);
            return "entry '" + name + "': " + *e;
        }
    }
    // Closing checks the CRC of what was read.
    if (zip_fclose(f) != 0) return "entry '" + name + "': " + ZipError(z);
    if (auto e = out.Commit(AtomicFile::Flush::RenameOnly)) return "entry '" + name + "': " + *e;
    return {};
}

void Work(std::shared_ptr<Shared> s, std::string zipFile, std::string destDir) {
    int err = 0;
    zip_t* z = zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        {
            std::lock_guard lock(s->m);
            s->openError = "cannot open " + zipFile + ": " + zip_error_strerror(&ze);
        }
        zip_error_fini(&ze);
        s->finished = true;
        return;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    s->entries = static_cast<int>(n < 0 ? 0 : n);
    const fs::path root(destDir);
    std::error_code ec;
    fs::create_directories(root, ec);
    for (zip_int64_t i = 0; i < n && !s->cancel; ++i) {
        std::string why = ExtractEntry(z, static_cast<zip_uint64_t>(i), root);
        if (!why.empty()) s->Fail(std::move(why));
        s->done = static_cast<int>(i + 1);
    }
    zip_discard(z);
    s->finished = true;
}

// Stops the worker after its current entry when the routine goes before the end.
struct CancelOnExit {
    std::shared_ptr<Shared> s;
    ~CancelOnExit() { s->cancel = true; }
};
}  // namespace

engine::Routine ZipReader::Extract(std::string zipFile, std::string destDir, ZipCallbacks cb) {
    auto s = std::make_shared<Shared>();
    CancelOnExit guard{s};
    std::thread(Work, s, zipFile, destDir).detach();
    bool begun = false;
    int reported = 0;
    for (;;) {
        const bool finished = s->finished;  // read first: what the worker did before it counts
        const int entries = s->entries;
        if (!begun && entries >= 0) {
            begun = true;
            if (cb.begin) cb.begin(entries);
        }
        const int done = s->done;
        if (begun && done > reported) {
            reported = done;
            if (cb.progress) cb.progress(done);
        }
        if (finished) break;
        co_await engine::NextFrame{};
    }
    std::string reason;
    {
        std::lock_guard lock(s->m);
        reason = s->openError;
        for (const auto& f : s->failures) reason += (reason.empty() ? "" : "\n") + f;
    }
    if (reason.empty()) {
        if (cb.complete) cb.complete();
    } else if (cb.failure) {
        cb.failure(reason);
    }
}

}  // namespace angler
