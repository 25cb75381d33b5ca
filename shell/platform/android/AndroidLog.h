// AndroidLog: where the Android bridges' lines go. One place, so the bridges do not each pick a
// logger: info, warning and error lines through the logging facade's levels, failures to the
// engine's exception log. Does not format or filter.
#pragma once

#include <string_view>

namespace angler::android_log {

void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);
// A caught failure, as the engine's exception log shows it.
void Exception(std::string_view text);

}  // namespace angler::android_log
