-- The sample game: loads its assets from the game folder's bundles through CS.ResourceLoader and
-- logs a line a second from the per-second hook; lets a few fish swim their paths (vmx.pond); after
-- five seconds it quits.
local lake = require 'vmx.lake'
local pond = require 'vmx.pond'

local seconds = 0
local runFor = 5

function main()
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
end

function OnLuaUpdateSecond(elapsed)
    seconds = seconds + 1
    print(string.format('[game] second %d: %s (%.2f s)', seconds, lake.weather(seconds), elapsed))
    if seconds == runFor then
        print('[game] ' .. runFor .. ' seconds on the lake; quitting')
        CS.ApplicationHelper.Quit()
    end
end
