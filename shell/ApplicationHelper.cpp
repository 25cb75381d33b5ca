// ApplicationHelper: the channel configuration cache.
#include "shell/ApplicationHelper.h"

namespace angler {
namespace {
std::shared_ptr<ChannelConfig>& s_channelConfig() {
    static std::shared_ptr<ChannelConfig> config;
    return config;
}
}  // namespace

std::shared_ptr<ChannelConfig> ApplicationHelper::GetChannelConfig() {
    auto& cached = s_channelConfig();
    if (!cached) cached = LoadChannelConfig(ReadChannelIdText());
    return cached;
}

void ApplicationHelper::ClearChannelConfig() { s_channelConfig().reset(); }

}  // namespace angler
