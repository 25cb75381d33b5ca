// TempDownloader: constructed finished.
#include "patch/TempDownloader.h"

namespace angler {

TempDownloader::TempDownloader(BundleInfoPtr info) {
    _bundleInfo = std::move(info);
    _steps = ESteps::Succeed;
    _downloadProgress = 1.0f;
    _downloadedBytes = _bundleInfo ? static_cast<uint64_t>(_bundleInfo->SizeBytes) : 0;
}

}  // namespace angler
