// PatchEventDispatcher and the patch state names.
#include "patch/PatchEventDispatcher.h"

#include "foundation/pool/ReferencePool.h"
#include "patch/EventManager.h"

namespace angler {
namespace {

using Define = PatchEventMessageDefine;

// The progress message in delivery (nested sends keep their own slot on the C++ stack).
std::shared_ptr<Define::DownloadProgressUpdate>& InFlight() {
    static std::shared_ptr<Define::DownloadProgressUpdate> slot;
    return slot;
}

}  // namespace

const char* ToString(EPatchStates state) {
    switch (state) {
        case EPatchStates::UpdateServerVersion:
            return "UpdateServerVersion";
        case EPatchStates::CreateDownloader:
            return "CreateDownloader";
        case EPatchStates::ShowUpdateInfo:
            return "ShowUpdateInfo";
        case EPatchStates::DownloadWebFiles:
            return "DownloadWebFiles";
        case EPatchStates::PatchDone:
            return "PatchDone";
    }
    return nullptr;
}

void PatchEventDispatcher::SendPatchStepsChangeMsg(EPatchStates state) {
    Define::PatchStatesChange msg;
    msg.CurrentStates = state;
    EventManager::SendMessage(msg);
}

void PatchEventDispatcher::SendFoundUpdateFilesMsg(int32_t totalCount, int64_t totalSizeBytes) {
    Define::FoundUpdateFiles msg;
    msg.TotalCount = totalCount;
    msg.TotalSizeBytes = totalSizeBytes;
    EventManager::SendMessage(msg);
}

void PatchEventDispatcher::SendDownloadProgressUpdateMsg(int32_t totalDownloadCount,
                                                         int32_t currentDownloadCount,
                                                         int64_t totalDownloadSizeBytes,
                                                         int64_t currentDownloadSizeBytes) {
    auto msg = ReferencePool::Acquire<Define::DownloadProgressUpdate>();
    msg->TotalDownloadCount = totalDownloadCount;
    msg->CurrentDownloadCount = currentDownloadCount;
    msg->TotalDownloadSizeBytes = totalDownloadSizeBytes;
    msg->CurrentDownloadSizeBytes = currentDownloadSizeBytes;
    auto outer = std::move(InFlight());
    InFlight() = msg;
    EventManager::SendMessage(*msg);
    // Nobody kept it: back to the pool, so a pass without listeners does not leak pool objects.
    if (InFlight()) ReferencePool::Release(std::move(InFlight()));
    InFlight() = std::move(outer);
}

std::shared_ptr<PatchEventMessageDefine::DownloadProgressUpdate> PatchEventDispatcher::TakeProgressMessage() {
    return std::move(InFlight());
}

void PatchEventDispatcher::SendServerVersionUpdateFailedMsg(const std::string& error) {
    Define::ServerVersionUpdateFailed msg;
    msg.Error = error;
    EventManager::SendMessage(msg);
}

void PatchEventDispatcher::SendWebFileDownloadFailedMsg(const std::string& error) {
    Define::WebFileDownloadFailed msg;
    msg.Error = error;
    EventManager::SendMessage(msg);
}

void PatchEventDispatcher::SendBeginWebFileDownloadMsg() {
    Define::BeginDownloadWebFiles msg;
    EventManager::SendMessage(msg);
}

void PatchEventDispatcher::SendWebFileDownloadSucceedMsg(const std::string& fileName) {
    auto msg = ReferencePool::Acquire<Define::WebFileDownloadSucceed>();
    msg->FileName = fileName;
    EventManager::SendMessage(*msg);
    ReferencePool::Release(std::move(msg));
}

}  // namespace angler
