// UpdateVersionOperation: the server-list fetch of a patch pass, for the download sets
// (ModuleDownloadSets, which start it and take the list it parses).
// Main thread only. Does not: compare lists or build download sets (ModuleDownloadSets), run
// downloads, save any list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "patch/AsyncOperationBase.h"
#include "patch/ModuleDownloadSets.h"
#include "patch/WebRequesters.h"

namespace angler {

// Fetches the server list of the current format for a patch pass, or reuses the held one when its
// "{Version}.{BranchVersion}" equals the version text the scripts gave.
class UpdateVersionOperation final : public AsyncOperationBase {
public:
    enum class ESteps : int32_t { None = 0, LoadVersion = 1, CheckVersion = 2, Done = 3 };

    UpdateVersionOperation(ModuleDownloadSets& sets, int timeout) : sets_(sets), _timeout(timeout) {}
    ESteps Steps() const { return _steps; }
    void Start() override { _steps = ESteps::LoadVersion; }
    void Update() override;

private:
    void End(EOperationStatus status, std::optional<std::string> error = std::nullopt);
    ModuleDownloadSets& sets_;
    int _timeout;
    ESteps _steps = ESteps::None;
    WebDataRequester request_;
};

}  // namespace angler
