// ZipUtils: the scripts' zip extraction. UnzipAsync returns a frame routine the caller runs (on the
// main component, say); it logs "[UnzipAsync]----:" with the zip path and the target folder, runs
// the zip reader (ZipReader.h: names checked, files written on a worker) and passes its reports on:
// begin(n) then progress(0), progress(done) as entries finish, progress(n) then complete() at the
// end, or failure() (with the reader's reasons in the engine log). Each callback may be missing.
// Main thread only. Does not: reset, or extract anything the reader refuses.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace angler {

class ZipUtils {
public:
    static engine::Routine UnzipAsync(std::string zipFile, std::string destDir, std::function<void(int)> begin,
                                      std::function<void(int)> progress, std::function<void()> complete,
                                      std::function<void()> failure);
};

}  // namespace angler
