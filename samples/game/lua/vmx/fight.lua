-- The sample's fight: a catch between two fish. A lightning chain (CS.LightningChain) is strung
-- between them and rebuilt ten times a second, and the fight bar (CS.LifeBar) plays one preset of
-- rises and falls with its segment marks, then the winning rise; each second of the fight logs the
-- bar's fill and the chain's point count.
local fight = {}

local bar, line

local function newChild(name, parent)
    local go = CS.GameObject.New(name)
    go.transform:SetParent(parent.transform, false)
    return go
end

function fight.start()
    local carp = CS.GameObject.New('fight_carp')
    carp.transform.position = { x = -3, y = 0, z = 0 }
    local pike = CS.GameObject.New('fight_pike')
    pike.transform.position = { x = 3, y = 1, z = 0 }
    local bolt = CS.GameObject.New('lightning')
    line = bolt:AddComponent(CS.LineRenderer)
    local chain = bolt:AddComponent(CS.LightningChain)
    chain.StartPosition = carp.transform
    chain.EndPostion = pike.transform
    chain.interval = 0.1

    local canvas = CS.GameObject.New('FightCanvas')
    canvas:AddComponent(CS.Canvas)
    local root = newChild('LifeBar', canvas)
    root:SetActive(false) -- the fields are set before it wakes
    local barGo = newChild('bar', root)
    bar = barGo:AddComponent(CS.Image)
    local clots = newChild('clots', root)
    for i = 1, 10 do newChild('clot' .. i, clots):AddComponent(CS.Image) end
    local lifeBar = root:AddComponent(CS.LifeBar)
    lifeBar.bar = bar
    lifeBar.clotsRoot = clots.transform
    lifeBar.fxEffct = newChild('spark', barGo).transform
    lifeBar.upDown = { { upDowns = { { x = 0.6, y = 0.3, z = 0.6, w = 0.3 }, { x = 0.9, y = 0.5, z = 0.5, w = 0.3 } } } }
    lifeBar.lastTurnDuration = { x = 0.6, y = 1 }
    lifeBar.OnLifeBarEnd = function()
        print(string.format('[game] fight: the life bar ends at %.2f: the catch is landed', bar.fillAmount))
        bar, line = nil, nil -- the fight is over: nothing more to report
    end
    root:SetActive(true)
    bar.rectTransform.sizeDelta = { x = 300, y = 24 } -- the widget's layout exists once it is awake
    print(string.format('[game] fight: %.1f s on the life bar, lightning between %s and %s',
                        lifeBar:GetLifeTotalTime(0, true), carp.name, pike.name))
    lifeBar:StartLifeBar(true, 0)
end

function fight.report()
    if not bar then return end
    -- The shore scene takes the fight's objects with it: a destroyed bar ends the reports.
    local ok, fill = pcall(function() return bar.fillAmount end)
    if not ok then
        bar, line = nil, nil
        return
    end
    print(string.format('[game] fight: life bar %.2f, lightning %d points', fill, line.positionCount))
end

return fight
