#include "foundation/FoundationReset.h"

#include "engine/EngineReset.h"
#include "foundation/log/ConsoleAppender.h"
#include "foundation/log/DebugAppender.h"
#include "foundation/log/Log.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/timer/Loom.h"

namespace angler {

void ResetFoundationForTests() {
    Loom::ResetForTests();
    ReferencePool::ClearAll();
    ConsoleAppender::ResetPromptAndInput();
    DebugAppender::ResetPromptAndInput();
    Log::Reset();
    engine::ResetForTests();
}

}  // namespace angler
