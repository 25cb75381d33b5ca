-- The sample game's startup script: runs as the chunk "launch" and hands over to the updater stage.
-- A package for the second update path (`respack package --bundle-path`: launcher.json's enableDovDw
-- false, so the bundle version manager says where each resource file lies) first runs that
-- manager's start-up check: it copies the package's list out and builds the local one, without
-- which not even the updater stage's scripts could be found. When the manager does not start, the
-- asset patch system answers instead and the game boots on what the package holds; the updater
-- stage learns which through MemoryCache "sample.updatePath" ("bundle" or "bundle-unavailable",
-- the reason in "sample.updatePathError").
print('[launch] startup script running; command line: "' .. tostring(CommandLine) .. '"')
-- With a command line the player leaves the game folder name for the scripts to set.
if CS.EnvHelper.GameName == '' then CS.EnvHelper.GameName = 'lake' end

if CS.Launcher.EnableDovAsset then
    CS.Launcher.Instance:StartRun()
else
    print('[launch] update path: the bundle version manager; InitData')
    local started = false
    local function run(ok, why)
        if started then return end
        started = true
        if ok then
            print('[launch] the bundle version manager is ready')
            CS.MemoryCache.SetValue('sample.updatePath', 'bundle')
        else
            print('[launch] the bundle version manager did not start (' .. why ..
                '); load types come from the asset patch system')
            CS.MemoryCache.SetValue('sample.updatePath', 'bundle-unavailable')
            CS.MemoryCache.SetValue('sample.updatePathError', why)
            CS.Launcher.EnableDovAsset = true
        end
        CS.Launcher.Instance:StartRun()
    end
    CS.BundleResourceDownloadMan.Instance:InitData(
        function(ok) run(ok, 'InitData answered false') end,
        function(err) run(false, 'InitData failed: ' .. tostring(err)) end)
end
