// ZipUtils: the reader's reports turned into the scripts' four callbacks, with the engine log lines.
#include "foundation/util/ZipUtils.h"

#include <memory>

#include "engine/core/Debug.h"
#include "foundation/util/ZipReader.h"

namespace angler {

engine::Routine ZipUtils::UnzipAsync(std::string zipFile, std::string destDir, std::function<void(int)> begin,
                                     std::function<void(int)> progress, std::function<void()> complete,
                                     std::function<void()> failure) {
    const std::string where = zipFile + " " + destDir;
    engine::Debug::Log("[UnzipAsync]----:" + where);
    auto count = std::make_shared<int>(0);
    ZipCallbacks cb;
    cb.begin = [=](int n) {
        *count = n;
        engine::Debug::Log("[UnzipAsync] begin:" + where);
        if (begin) begin(n);
        if (progress) progress(0);
    };
    cb.progress = progress;
    cb.complete = [=] {
        engine::Debug::Log("[UnzipAsync] complete:" + where);
        if (progress) progress(*count);
        if (complete) complete();
    };
    cb.failure = [=](const std::string& reason) {
        engine::Debug::Log("[UnzipAsync] failure:" + where);
        engine::Debug::LogWarning("[UnzipAsync] " + reason);
        if (failure) failure();
    };
    co_await ZipReader::Extract(std::move(zipFile), std::move(destDir), std::move(cb));
}

}  // namespace angler
