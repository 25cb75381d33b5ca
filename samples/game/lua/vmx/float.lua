-- The angler's float: a scene object played by a Lua component table. The table's functions are
-- named after the engine callbacks; the full component calls its Update at most once every
-- updateInterval seconds of game time.
local float = {}

function float.cast()
    local go = CS.GameObject.New('Float')
    -- The angler keeps the float when the game walks to the shore (a scene switch).
    CS.Object.DontDestroyOnLoad(go)
    local component = go:AddComponent(CS.LuaFullBehaviour)
    local bobs = 0
    local behaviour = {}
    function behaviour.Start(self)
        print('[game] the float lands on the water (' .. self.gameObject.name .. ')')
    end
    function behaviour.Update(self)
        bobs = bobs + 1
        print('[game] the float bobs ' .. bobs)
    end
    function behaviour.OnApplicationQuit(self)
        print('[game] the float is reeled in after ' .. bobs .. ' bobs')
    end
    component.updateInterval = 2
    component:AttachLuaBehavior(behaviour)
    component:InitAllLuaFunction()
    return component
end

return float
