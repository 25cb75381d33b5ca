-- The sample game's startup script: runs as the chunk "launch" and hands over to the updater stage.
print('[launch] startup script running; command line: "' .. tostring(CommandLine) .. '"')
-- With a command line the player leaves the game folder name for the scripts to set.
if CS.EnvHelper.GameName == '' then CS.EnvHelper.GameName = 'lake' end
CS.Launcher.Instance:StartRun()
