// TestcaseRuntime: a development aid. Placed on an object, it waits until the game scripts are up,
// logs in automatically, switches the game into a bare test view and then, each frame Tab goes
// down, runs the test-case script "TestcaseMain" fetched from the configured test-script folder.
// Steps (once per frame, from StartCheckVmx): the cache flags "testcase_vmx_loaded" and
// "testcase_sync_game" are raised by chunks run in the script environment (chunk name "chunk").
//
// Fetched Lua text runs only when all of these hold: a development build (ResourceLoaderConfig),
// the explicit opt-in (SetOptIn), a configured folder address, and that address is HTTPS (never
// plain HTTP). Otherwise RunLua logs why at warning level and fetches nothing. A failed fetch logs
// "[错误消息]--->" and the error at error level.
// Main thread only. Does not: retry a fetch, or undo the bare view.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace angler {

enum class TestCaseStep : int32_t {
    StartCheckVmx = 0,
    CheckVmxLoaded = 1,
    VmxLoadedWait = 2,
    AutoLogin = 3,
    LoginWait = 4,
    CheckSyncGame = 5,
    SetPureMode = 6,
    StageOk = 7,
};

class TestcaseRuntime : public engine::Component {
public:
    TestCaseStep _currentStep = TestCaseStep::StartCheckVmx;
    float _vmxLoadedWaitTime = 0;
    float _loginWaitTime = 0;

    // The test server's folder ("https://host/folder/"); none by default.
    static void SetTestScriptFolder(std::string address);
    static const std::string& TestScriptFolder();
    static void SetOptIn(bool optIn);
    static bool OptIn();
    // Why fetched scripts may not run now (empty: they may).
    static std::string RunRefusal();

    static void RunLua(const std::string& name);
    static void StartAutoLogin() { RunLua("TestcaseAutoLogin"); }
    // The bare-view chunk run at SetPureMode.
    static const char* PureModeChunk();

    void Start() override;
    void Update() override;

    static void ResetStatics();
};

}  // namespace angler
