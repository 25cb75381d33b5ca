#include "diagnostics/DiagnosticsReset.h"

#include "diagnostics/ProfilerUtils.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetDiagnosticsForTests() {
    ProfilerUtils::Clear();
    ResetShellForTests();
}

}  // namespace angler
