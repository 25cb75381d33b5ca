// WindowsUtils: the Windows player's desktop host component. It finds the game's own window and
// titles it "Selvarin", creates and initialises the AspectRatioController on its object, reads the
// channel id from the shared data file beside the executable (only reads: another program writes
// it), starts programs (the updater and others through the shell's "open" verb without waiting;
// "powershell" or another program as a child that is waited for) and offers the quit paths the
// close interception and the scripts use. In the editor its initialisation does nothing.
//
// Programs are started from an argument vector, never from one command text, so a script-given
// argument cannot change what runs; RunCommand and RunProcessCommand really run a child with its
// output and error pipes both drained, on the calling thread, which waits for the exit.
// gameHWnd and QuitStarted are class-wide. Main thread only.
// Does not: write the channel file, restart the program (RestartApp only quits), or start a program
// through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "shell/platform/windows/AspectRatioController.h"

namespace angler {

class WindowsUtils : public engine::Component {
public:
    using HWND = WinNativeAPI::HWND;

    static HWND gameHWnd;
    static bool QuitStarted;
    static HWND GameHWnd() { return gameHWnd; }

    engine::Ref<AspectRatioController> aspectRationController;

    // Data folder + "/../_mvd_write_data.conf" and "/../update.exe", as full paths.
    static std::string ConfigFilePath();
    static std::string UpdateFileExePath();

    static HWND GetProcessWnd();
    void Init();
    void InitAspectRation();
    static void ChangeTitle(const std::string& title);
    void Set_FullScree(bool allow);
    void UpdateAspectRatioAction(AspectRatioController::ResolutionChanged callback);
    void InterceptCloseEvent(AspectRatioController::Action callback);
    static void CloseWindow();
    static void RestartApp();
    static void ApplicationQuitHandler();
    static void ApplicationExitHandler();
    static std::string ReadChannelFile();
    // "powershell" with the arguments; failures are logged.
    static void RunCommand(const std::vector<std::string>& arguments);
    // A failure to start reaches the caller (std::runtime_error); the rest is logged.
    static void RunProcessCommand(const std::string& program, const std::vector<std::string>& arguments);
    // The shell takes one parameter text: each argument is quoted by the Windows command-line rules
    // (QuoteArguments), so the program reads back exactly the vector given.
    static void RunUpdateExe(const std::vector<std::string>& arguments);
    static void RunOtherExe(const std::string& path, const std::vector<std::string>& arguments);
    // Arguments joined by blanks, each quoted when it is empty or holds a blank, a tab or a quote
    // (backslashes before a quote, and at the end of a quoted argument, doubled; quotes escaped).
    static std::string QuoteArguments(const std::vector<std::string>& arguments);

    void OnInit();
    void OnDispose();
    void ResetData();

    void Awake() override;

    static void ResetStatics();
};

// Fills the application helper's Windows-host slots: the helper creates a WindowsUtils on its
// object when it wakes on the Windows player (or editor), disposes it when destroyed, and asks it
// for the channel id. The player program calls this for --platform windows.
void InstallWindowsHost();

}  // namespace angler
