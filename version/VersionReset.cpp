#include "version/VersionReset.h"

#include "patch/PatchReset.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadDef.h"

namespace angler {

void ResetVersionForTests() {
    if (BundleResourceDownloadMan::HasInstance()) BundleResourceDownloadMan::Instance()->OnDispose();
    DownloadUtils::DownloadDef::SetClock({});
    ResetPatchForTests();
}

}  // namespace angler
