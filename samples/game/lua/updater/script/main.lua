-- The sample's updater stage: one hot-update pass, then the game stage. The pass goes through the
-- asset patch system (CS.DovAssetProxy), or, in a package for the second update path (the startup
-- script has set MemoryCache "sample.updatePath"), through the bundle version manager
-- (CS.BundleResourceDownloadMan: the later start-up step, which also finishes a move of downloaded
-- files that a killed run left half done, then the version check, the download into its staging
-- folder and the move into place).
-- The server comes from the command line's AppConfig JSON ({"server": "http://HOST:PORT/",
-- "version": "0.1"}); without one the stage skips the update. Optional fields: "modules" (the
-- modules to bring up to date, default {1}), "retries" (attempts after the first, per file; for the
-- patch system also for the server list), and for the patch system "timeout" (seconds a download
-- may stall) and "resumeSize" (files of at least this many bytes go through the resumable
-- downloader). Whatever the pass ends with, the game boots: a failed update is logged and the
-- installed resources stay in use. Both paths print the same lines: "found ...", "downloaded ...",
-- and one "...; CheckFinished" line with the outcome.
-- Does not draw an update screen; progress goes to the log.
local json = require 'rapidjson'

local defaultVersion = '0.1'
-- The module holding the sample's whole resource tree on the server.
local defaultModules = {1}

local function readConfig()
    -- The stage's environment carries CommandLine; the launcher's copy is the same text.
    local text = CommandLine
    if type(text) ~= 'string' or text == '' then text = CS.Launcher.CommandLine end
    if type(text) ~= 'string' or text == '' then return nil end
    local config, err = json.decode(text)
    if type(config) ~= 'table' then
        print('[updater] command line is not a JSON object (' .. tostring(err) .. '); ignoring it')
        return nil
    end
    return config
end

local over = false
local function finished(how)
    -- One outcome: a path that reports twice (a refusal after its own error) goes to the game once.
    if over then return end
    over = true
    print('[updater] ' .. how .. '; CheckFinished')
    CS.Launcher.Instance:CheckFinished()
end

local function failed(why)
    finished('update failed: ' .. tostring(why) .. '; starting with the installed resources')
end

-- The second update path: the bundle version manager, which the startup script has started.
-- Its steps, each going on from the one before: the later start-up step, the version check, the
-- download pass, the move into place.
local function bundleMove(man)
    local files = man.m_UpdateSuccessCount
    print('[updater] downloaded ' .. files .. ' files; moving them into place')
    local moved = -1
    man:CopyToBase(
        function(share)
            local percent = math.floor(share * 100 + 0.5)
            if percent ~= moved then
                moved = percent
                print('[updater] moved ' .. percent .. '%')
            end
        end,
        function() finished('update done: ' .. files .. ' files') end)
end

local function bundleDownload(man)
    local bytes = man:GetCurrentUpdateAllSize()
    if not man:GetIsNeedUpdate() or bytes == 0 then
        finished('up to date, nothing to download')
        return
    end
    if man.DownloadFiles == nil or man.CopyToBase == nil then
        failed('the bundle version manager cannot download or install files in this build')
        return
    end
    print(string.format('[updater] found %d bytes to download', bytes))
    local shown = ''
    man:DownloadFiles(
        function(current, total, speed)
            local line = string.format('downloaded %d/%d bytes', current, total)
            -- Reports repeat every half second while a file is in flight; show each change once.
            if line ~= shown then
                shown = line
                print('[updater] ' .. line)
            end
        end,
        function() bundleMove(man) end,
        function(path, err) failed(tostring(path) .. ' ' .. tostring(err)) end)
end

local function bundleCheck(man)
    local checking = man:CheckVersion(
        function() bundleDownload(man) end,
        function(err) failed('version check: ' .. tostring(err)) end)
    if not checking then
        failed('the bundle version manager refused the version check (CheckVersion answered false)')
    end
end

local function bundleUpdate(config, server, version, modules)
    local man = CS.BundleResourceDownloadMan.Instance
    -- The retry count is copied into the list entries by the version check, so it goes first.
    if math.type(config.retries) == 'integer' then man:SetMaxDownloadNum(config.retries) end
    man:SetDownloadModule(modules)
    print('[updater] checking ' .. server .. ' for version ' .. version .. ' (bundle version manager)')
    man:InitWebUrl(server, version)
    -- The later start-up step finishes a move that a killed run left half done.
    man:InitInnerData(
        function(ok)
            if ok then
                bundleCheck(man)
            else
                failed('the bundle version manager\'s later start-up step (InitInnerData) answered false')
            end
        end,
        nil,
        function(err) failed('the later start-up step (InitInnerData): ' .. tostring(err)) end)
end

function main(enableUpdate)
    print('[updater] main(' .. tostring(enableUpdate) .. ')')
    local config = readConfig()
    local server = config and config.server
    if type(server) ~= 'string' or server == '' then
        finished('no update server')
        return
    end
    if server:sub(-1) ~= '/' then server = server .. '/' end
    local version = type(config.version) == 'string' and config.version or defaultVersion
    local modules = defaultModules
    if type(config.modules) == 'table' and #config.modules > 0 then modules = config.modules end
    local path = CS.MemoryCache.GetValue('sample.updatePath', '')
    if path == 'bundle-unavailable' then
        failed('the bundle version manager did not start: ' .. CS.MemoryCache.GetValue('sample.updatePathError', '?'))
        return
    elseif path == 'bundle' then
        bundleUpdate(config, server, version, modules)
        return
    end
    if math.type(config.timeout) == 'integer' then CS.DovAsset.Timeout = config.timeout end
    if math.type(config.retries) == 'integer' then CS.DovAsset.MaxFailTryTimes = config.retries end
    if math.type(config.resumeSize) == 'integer' then CS.DovAsset.BreakpointResumeFileSize = config.resumeSize end
    print('[updater] checking ' .. server .. ' for version ' .. version)
    CS.DovAssetProxy.InitWebUrl(server, version)

    local found = 0
    local shown = ''
    CS.DovAssetProxy.CheckUpdate(modules,
        function(total, current, totalBytes, currentBytes, speed)
            local line
            if current == 0 and found == 0 then
                found = total
                line = string.format('found %d files (%d bytes)', total, totalBytes)
            else
                line = string.format('downloaded %d/%d files, %d/%d bytes', current, total,
                    currentBytes, totalBytes)
            end
            -- Reports repeat while a file is in flight; show each change once.
            if line ~= shown then
                shown = line
                print('[updater] ' .. line)
            end
        end,
        function()
            if found == 0 then
                finished('up to date, nothing to download')
            else
                finished('update done: ' .. found .. ' files')
            end
        end,
        function(err) failed(err) end,
        function(state)
            print('[updater] state ' .. state)
            if state == 'ShowUpdateInfo' then
                print('[updater] starting the download')
                CS.DovAssetProxy.StartUpdate()
            end
        end,
        false)
end
