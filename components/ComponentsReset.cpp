#include "components/ComponentsReset.h"

#include "shell/ShellReset.h"

namespace angler {

void ResetComponentsForTests() { ResetShellForTests(); }

}  // namespace angler
