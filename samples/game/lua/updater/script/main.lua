-- The sample's updater stage: one hot-update pass through CS.DovAssetProxy, then the game stage.
-- The server comes from the command line's AppConfig JSON ({"server": "http://HOST:PORT/",
-- "version": "0.1"}); without one the stage skips the update. Optional fields: "modules" (the
-- modules to bring up to date, default {1}), "timeout" (seconds a download may stall), "retries"
-- (attempts after the first, per file and for the server list) and "resumeSize" (files of at least
-- this many bytes go through the resumable downloader). Whatever the pass ends with, the game boots:
-- a failed update is logged and the installed resources stay in use.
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

local function finished(how)
    print('[updater] ' .. how .. '; CheckFinished')
    CS.Launcher.Instance:CheckFinished()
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
        function(err)
            finished('update failed: ' .. tostring(err) .. '; starting with the installed resources')
        end,
        function(state)
            print('[updater] state ' .. state)
            if state == 'ShowUpdateInfo' then
                print('[updater] starting the download')
                CS.DovAssetProxy.StartUpdate()
            end
        end,
        false)
end
