// DovAsset: the static facade of the asset patch system (the default hot-update path).
// For now it carries only the version-file format names that other layers rely on:
//   DovAsset::VersionFileType      the enumeration (Default 0, V1 1, V2 2)
//   DovAsset::GetVersionFileFormat / SetVersionFileFormat   the process-wide format setting
// The enumeration and the stored value live in shell/config/VersionFileFormat.h because the launcher
// (shell/) writes the setting and the bundle loader (resources/) reads it, and both lie below patch/;
// this class forwards to that one store, so all layers see the same value.
// The patch system grows this class here (start-up, GetLoadType, lists...).
#pragma once

#include "shell/config/VersionFileFormat.h"

namespace angler {

class DovAsset {
public:
    using VersionFileType = angler::VersionFileType;

    static VersionFileType GetVersionFileFormat() { return angler::GetVersionFileFormat(); }
    static void SetVersionFileFormat(VersionFileType type) { angler::SetVersionFileFormat(type); }
};

}  // namespace angler
