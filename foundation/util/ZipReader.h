// ZipReader: extracts a zip file into a folder as a frame routine, reporting through four
// callbacks: begin (number of entries), progress (entries done), complete, failure (why). The
// archive is read and the files written on a worker thread of its own (libzip, entry by entry);
// the routine polls it once a frame and makes every callback on the main thread.
//
// Names are checked before anything is written: an entry whose name is absolute, has a ".." or
// empty segment, a back slash, a drive colon or a control character (PathUtility's resource-name
// rule; a folder entry's trailing '/' aside) is refused, and nothing of it is written, so nothing
// lands outside the target folder. The other entries still extract. Each file is written to a
// temporary file beside its target and renamed into place only when its bytes and CRC are whole,
// so a corrupt entry leaves what was there before. An archive with a refused or failed entry ends
// with failure (every reason, one a line) instead of complete; one that cannot be opened ends with
// failure before begin.
// Thread rule: the routine and the callbacks on the main thread; the worker touches only the files
// and its own shared record. A routine stopped early asks the worker to stop after its current
// entry. Does not: keep file modes or times, create links, limit the archive's total size on disk,
// or support a reset of the routine.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace angler {

struct ZipCallbacks {
    std::function<void(int entries)> begin;
    std::function<void(int done)> progress;
    std::function<void()> complete;
    std::function<void(const std::string& reason)> failure;
};

class ZipReader {
public:
    static engine::Routine Extract(std::string zipFile, std::string destDir, ZipCallbacks callbacks);
};

}  // namespace angler
