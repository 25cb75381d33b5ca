// TempDownloader: the already finished downloader handed out for a file verified earlier in this
// pass. Constructed done (Succeed, progress 1, bytes = the entry's size); its Update and Abort do
// nothing. Not pooled and never in the registry.
#pragma once

#include "patch/DownloaderBase.h"

namespace angler {

class TempDownloader final : public DownloaderBase {
public:
    TempDownloader() = default;
    explicit TempDownloader(BundleInfoPtr info);
    void Update() override {}
    void Abort() override {}
    bool IsPooled() const override { return false; }
};

}  // namespace angler
