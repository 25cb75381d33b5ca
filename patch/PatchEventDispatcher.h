// PatchEventDispatcher: one sender per patch message. Each builds the message (the two pooled ones
// from ReferencePool) and delivers it synchronously over EventManager. A progress message belongs to
// its receiver afterwards (PatchUpdater returns it to the pool); a file-succeeded message goes back
// to the pool right after the send.
// Main thread only. Does not: decide anything about the flow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "patch/PatchMessages.h"

namespace angler {

class PatchEventDispatcher {
public:
    static void SendPatchStepsChangeMsg(EPatchStates state);
    static void SendFoundUpdateFilesMsg(int32_t totalCount, int64_t totalSizeBytes);
    static void SendDownloadProgressUpdateMsg(int32_t totalDownloadCount, int32_t currentDownloadCount,
                                              int64_t totalDownloadSizeBytes,
                                              int64_t currentDownloadSizeBytes);
    static void SendServerVersionUpdateFailedMsg(const std::string& error);
    static void SendWebFileDownloadFailedMsg(const std::string& error);
    static void SendBeginWebFileDownloadMsg();
    static void SendWebFileDownloadSucceedMsg(const std::string& fileName);

    // The pooled progress message being delivered; the receiver that keeps it takes it with Take()
    // (an untaken one returns to the pool after the send).
    static std::shared_ptr<PatchEventMessageDefine::DownloadProgressUpdate> TakeProgressMessage();
};

}  // namespace angler
