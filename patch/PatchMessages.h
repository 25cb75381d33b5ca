// PatchMessages: the patch states reported to scripts and the messages the patch flow's nodes and
// PatchUpdater exchange over the message bus. Two messages are pooled (they are sent many times a
// pass): DownloadProgressUpdate (its ownership passes to the receiver) and WebFileDownloadSucceed
// (back to the pool right after its send).
// Does not: send anything (PatchEventDispatcher does).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/pool/IReference.h"
#include "patch/EventManager.h"

namespace angler {

enum class EPatchStates : int32_t {
    UpdateServerVersion = 0,
    CreateDownloader = 1,
    ShowUpdateInfo = 2,
    DownloadWebFiles = 3,
    PatchDone = 4,
};
// The state's name ("UpdateServerVersion", ...), or nullptr for a value outside the list.
const char* ToString(EPatchStates state);

enum class EPatchOperation : int32_t {
    TryUpdateServerVersion = 0,
    BeginDownloadWebFiles = 1,
    TryDownloadWebFiles = 2,
    WaitShowUpdateInfo = 3,
};

class PatchEventMessageDefine {
public:
    class PatchStatesChange : public IEventMessage {
    public:
        EPatchStates CurrentStates = EPatchStates::UpdateServerVersion;
    };
    class FoundUpdateFiles : public IEventMessage {
    public:
        int32_t TotalCount = 0;
        int64_t TotalSizeBytes = 0;
    };
    class DownloadProgressUpdate : public IEventMessage, public IReference {
    public:
        int32_t TotalDownloadCount = 0;
        int32_t CurrentDownloadCount = 0;
        int64_t TotalDownloadSizeBytes = 0;
        int64_t CurrentDownloadSizeBytes = 0;
        // The receiver overwrites every field before use, so the pool reset keeps them.
        void Clear() override {}
    };
    class ServerVersionUpdateFailed : public IEventMessage {
    public:
        std::string Error;
    };
    class WebFileDownloadFailed : public IEventMessage {
    public:
        std::string Error;
    };
    class BeginDownloadWebFiles : public IEventMessage {};
    class WebFileDownloadSucceed : public IEventMessage, public IReference {
    public:
        std::string FileName;
        void Clear() override { FileName.clear(); }
    };
};

}  // namespace angler
