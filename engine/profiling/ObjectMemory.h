// ObjectMemory: what a memory listing reads of the loaded objects: every live object of the table
// (assets and hidden ones included, in table order), each object's hide flags and its run-time
// memory size in bytes. Hide flags are kept beside the object table (keyed by the object's Ref, so
// a destroyed object's flags read as None); the size is estimated: a texture's pixel bytes, a
// render texture's width × height × 8 (four 16-bit channels), anything else a fixed 64 bytes plus
// its name; a test may pin one object's size.
// Main thread only. Does not: walk native allocations or count what an object refers to.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

enum HideFlags : int {
    HideFlagsNone = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class ObjectMemory {
public:
    static std::vector<Ref<Object>> AllLoadedObjects();
    static int GetHideFlags(const Ref<Object>& object);
    static void SetHideFlags(const Ref<Object>& object, int flags);
    static int64_t GetRuntimeMemorySizeLong(const Ref<Object>& object);
    static void SetRuntimeMemorySizeForTests(const Ref<Object>& object, int64_t bytes);
    // Tests: flags and pinned sizes forgotten.
    static void Reset();
};

}  // namespace engine
