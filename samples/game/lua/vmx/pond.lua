-- The sample's fish: warms up the path cache from the game folder's path bundle, then swims a few
-- fish along their authored paths and logs every event they raise. A fish that completes its path
-- is destroyed, which raises its last event.
local pond = {}

local fishes = {
    { name = 'minnow', path = 'shallows' },
    { name = 'perch', path = 'reeds' },
    { name = 'pike', path = 'deep' },
}

local events = { 'OnPlay', 'OnComplete', 'OnScale', 'OnAnim', 'OnStayEnter', 'OnStayExit', 'OnDestroy' }

local function log(name, tag, arg)
    if arg ~= nil and arg ~= '' then
        print('[game] fish ' .. name .. ': ' .. tag .. ' ' .. arg)
    else
        print('[game] fish ' .. name .. ': ' .. tag)
    end
end

-- A root with the "FishView" child the path player turns; nil when the path is not cached.
local function spawn(name, path)
    local root = CS.GameObject.New(name)
    local view = CS.GameObject.New('FishView')
    view.transform:SetParent(root.transform, false)
    local fish = CS.FishingRuntime.Create(root, path .. '.bytes')
    if not fish then
        print('[game] fish ' .. name .. ': no path "' .. path .. '"')
        CS.Object.Destroy(root)
        return nil
    end
    for _, tag in ipairs(events) do
        fish:RegisterEvent(tag, function(arg)
            log(name, tag, arg)
            if tag == 'OnComplete' then CS.Object.Destroy(root) end
        end)
    end
    print('[game] fish ' .. name .. ' swims the path "' .. path .. '"')
    return fish
end

function pond.start()
    CS.FishingRuntime.Warmup()
    local swimming = 0
    for _, f in ipairs(fishes) do
        if spawn(f.name, f.path) then swimming = swimming + 1 end
    end
    return swimming
end

return pond
