-- The sample game: loads its assets from the game folder's bundles through CS.ResourceLoader and
-- logs a line a second from the per-second hook; lets a few fish swim their paths (vmx.pond); a float
-- on the water is played by a Lua component table (vmx.float); at the fourth second, the fish having
-- swum, it switches to the shore scene through its loading screen (vmx.loading) with two assets
-- preloaded; a timeline dips a bobber and signals a bite into the script (vmx.show); after five
-- seconds (or the AppConfig JSON's "play" seconds) it quits. Its cameras look at the lake
-- (vmx.view), which `angler --capture` saves as a picture.
local json = require 'rapidjson'
local lake = require 'vmx.lake'
local pond = require 'vmx.pond'
local float = require 'vmx.float'
local show = require 'vmx.show'
local view = require 'vmx.view'

local seconds = 0
local runFor = 5

local function playSeconds()
    local text = CS.Launcher.CommandLine
    if type(text) ~= 'string' or text == '' then return nil end
    local config = json.decode(text)
    if type(config) == 'table' and math.type(config.play) == 'integer' and config.play > 0 then
        return config.play
    end
    return nil
end

function main()
    runFor = playSeconds() or runFor
    print('[game] main: the ' .. lake.name .. ' opens')
    local welcome = CS.ResourceLoader.LoadObj(CS.TextAsset, 'lake/res/text/welcome.txt')
    print('[game] loaded from a bundle: welcome.txt = "' .. (welcome and welcome.text or 'nil') .. '"')
    CS.ResourceLoader.LoadObjAsync('lake/res/fish/carp.txt', CS.TextAsset, function(fish)
        print('[game] loaded from a bundle (async): carp.txt = "' .. (fish and fish.text or 'nil') .. '"')
    end)
    CS.ResourceLoader.InstantiateObjAsync('lake/res/prefab/boat.prefab', function(boat)
        print('[game] instantiated ' .. (boat and boat.name or 'nil'))
    end)
    print('[game] ' .. pond.start() .. ' fish in the water')
    float.cast()
    show.play()
    view.build()
end

function OnLuaUpdate(dt)
    view.update(dt)
end

local function switchToTheShore()
    Loader.Preload = {
        { path = 'lake/res/text/welcome.txt', type = CS.TextAsset },
        { path = 'lake/res/fish/carp.txt', type = CS.TextAsset },
    }
    CS.ResourceLoader.LoadingSceneScript = 'vmx.loading'
    print('[game] switching to the shore')
    CS.ResourceLoader.LoadSceneAsync('lake/res/scenes/shore.unity', function()
        local preloaded = Loader.PreloadedAssets
        local carp = preloaded and preloaded[2] and preloaded[2].obj
        print('[game] on the shore: ' .. #preloaded .. ' assets preloaded, carp from ' .. preloaded[2].path ..
              ' = "' .. (carp and carp.text or 'nil') .. '"')
        CS.ResourceLoader.UnloadLoadingScene()
    end)
end

function OnLuaUpdateSecond(elapsed)
    seconds = seconds + 1
    print(string.format('[game] second %d: %s (%.2f s)', seconds, lake.weather(seconds), elapsed))
    if seconds == 4 then switchToTheShore() end
    if seconds == runFor then
        print('[game] ' .. runFor .. ' seconds on the lake; quitting')
        CS.ApplicationHelper.Quit()
    end
end
