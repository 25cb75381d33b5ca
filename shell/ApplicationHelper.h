// ApplicationHelper: the application-wide helper of the shell. For now it holds the one shared channel
// configuration record; the main-thread action queue, the stage tick, the memory policy, the channel
// id query and the process restart join this class here.
//
// Does not: read the channel configuration's text itself (ChannelConfig.h does), log, or persist.
#pragma once

#include <memory>

#include "shell/config/ChannelConfig.h"

namespace angler {

class ApplicationHelper {
public:
    // The cached channel configuration. On first use (and on the first use after
    // ClearChannelConfig) the built-in text asset "ChannelID" is read and turned into a record
    // (LoadChannelConfig: packaged values, or the built-in defaults when the asset is absent or
    // unreadable). The record is shared: scripts and callers that change a field change it for all;
    // a holder keeps its record alive after ClearChannelConfig. Main thread only.
    static std::shared_ptr<ChannelConfig> GetChannelConfig();
    // Drops the cached record; the next GetChannelConfig loads again.
    static void ClearChannelConfig();
};

}  // namespace angler
