// VersionFileFormat: the version-file format of the resource lists (V0 "Default", V1, V2) and the one
// process-wide setting that says which format this run uses.
//
// Why it lives here and not in patch/: the launcher (shell/) sets the format at creation from the
// channel configuration, the bundle loader (resources/) reads it, and the patch system (patch/) reads
// it to pick its list formats. shell/ is the lowest of those three layers, so the enumeration and the
// stored value live here; patch/DovAsset.h exposes them under their public names
// `DovAsset::VersionFileType` and `DovAsset::VersionFileFormat` (Get/Set) for the patch system and
// for code that can see patch/. Code in shell/ and resources/ uses the names below directly.
//
// Does not: choose file names (ResourceLoaderConfig does), read the channel configuration.
#pragma once

#include <cstdint>

namespace angler {

enum class VersionFileType : int32_t { Default = 0, V1 = 1, V2 = 2 };

// 1 gives V1, 2 gives V2, every other number Default: the channel configuration's rule.
VersionFileType VersionFileTypeFromInt(int32_t value);

// The process-wide format, Default until set. Atomic: worker tasks of the update paths read it.
VersionFileType GetVersionFileFormat();
void SetVersionFileFormat(VersionFileType type);

}  // namespace angler
