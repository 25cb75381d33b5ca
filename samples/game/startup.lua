-- The sample game's startup script: runs as the chunk "launch" and hands over to the updater stage.
print('[launch] startup script running; command line: "' .. tostring(CommandLine) .. '"')
CS.Launcher.Instance:StartRun()
