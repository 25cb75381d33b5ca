// Vmx::VersionManager: an empty process-wide singleton on the Single base that the scripts can reach
// (CS.Vmx.VersionManager.Instance); nothing in the host uses it.
#pragma once

#include "foundation/util/Single.h"

namespace angler::Vmx {

class VersionManager : public Single<VersionManager> {
private:
    friend class Single<VersionManager>;
    VersionManager() = default;
};

}  // namespace angler::Vmx
