// UpdateVersionOperation: the server-list fetch of a patch pass, for the download sets
// (ModuleDownloadSets, which start it and take the list it parses).
// The fetched bytes are parsed, and compared with a snapshot of the local list's entries
// (ModuleDownloadSets::PrepareCompare), on a worker thread of the operation's own: a list of
// 10,000 entries takes tens of milliseconds, which would be one dropped frame. The main thread polls
// the worker once a frame and accepts the list there, so the download sets change only inside the
// operation's Update. Destroying the operation while the worker runs waits for it (it touches only
// its own copies) and accepts nothing.
// Main thread only (the worker is internal). Does not: build download sets (ModuleDownloadSets),
// run downloads, save any list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "patch/AsyncOperationBase.h"
#include "patch/ModuleDownloadSets.h"
#include "patch/WebRequesters.h"

namespace angler {

// Fetches the server list of the current format for a patch pass, or reuses the held one when its
// "{Version}.{BranchVersion}" equals the version text the scripts gave.
class UpdateVersionOperation final : public AsyncOperationBase {
public:
    enum class ESteps : int32_t { None = 0, LoadVersion = 1, CheckVersion = 2, Done = 3, ParseVersion = 4 };

    UpdateVersionOperation(ModuleDownloadSets& sets, int timeout) : sets_(sets), _timeout(timeout) {}
    ~UpdateVersionOperation() override;
    ESteps Steps() const { return _steps; }
    void Start() override { _steps = ESteps::LoadVersion; }
    void Update() override;

    // Tests: run first on each parse worker started from now on (a test holds it there to act while
    // the parse runs); empty: none.
    static void SetParseGateForTests(std::function<void()> gate);

private:
    struct Parse;  // the worker's inputs and answer
    void End(EOperationStatus status, std::optional<std::string> error = std::nullopt);
    void StartParse(std::vector<uint8_t> bytes);
    ModuleDownloadSets& sets_;
    int _timeout;
    ESteps _steps = ESteps::None;
    WebDataRequester request_;
    std::shared_ptr<Parse> parse_;
    std::thread worker_;
};

}  // namespace angler
