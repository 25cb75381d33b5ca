#include "diagnostics/DiagnosticsReset.h"

#include "diagnostics/Fps.h"
#include "diagnostics/Monitor.h"
#include "diagnostics/ProfilerUtils.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetDiagnosticsForTests() {
    ProfilerUtils::Clear();
    Fps::ResetSlots();
    Monitor::PingWatchIP.clear();
    Monitor::PingTimeoutSeconds = 5.0f;
    ResetShellForTests();
}

}  // namespace angler
