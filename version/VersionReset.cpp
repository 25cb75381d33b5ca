#include "version/VersionReset.h"

#include "resources/ResourcesReset.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadDef.h"

namespace angler {

void ResetVersionForTests() {
    if (BundleResourceDownloadMan::HasInstance()) BundleResourceDownloadMan::Instance()->OnDispose();
    DownloadUtils::DownloadDef::SetClock({});
    ResetResourcesForTests();
}

}  // namespace angler
