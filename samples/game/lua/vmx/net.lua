-- The sample's net: a school of three fish named by number ("101" to "103"), placed side by side by
-- SceneObjectAlign on the fish layer (x -350, -250, -150), each with a box collider, a skinned body and a colour
-- component; the net's base camera orders three overlay cameras (fish, effects, hud) by priority
-- with FishingCG. At the first second the net casts a ray from the script, the fish it hits
-- flashes towards the hit colour and back, and a box overlap names the fish under the net.
local net = {}

local kFishLayer = 8
local school = {}

-- The net's cameras only show the ordering: the overlay ones see the fish layer alone, and their
-- base camera stays switched off, so none of them draws over the view of the lake (vmx.view).
local function camera(name, priority, order, value)
    local go = CS.GameObject.New(name)
    go:SetActive(false)
    local cam = go:AddComponent(CS.Camera)
    cam.renderType = 1 -- overlay
    cam.cullingMask = 1 << kFishLayer
    local node = go:AddComponent(CS.FishingCGNode)
    node.Priority = priority
    node.Order = order
    node.OrderValue = value
    go:SetActive(true)
    return cam
end

local function stackNames()
    local names = {}
    for _, cam in ipairs(CS.FishingCG.cgManager.CameraStack) do names[#names + 1] = cam.gameObject.name end
    if #names == 0 then return '(none yet)' end
    return table.concat(names, ', ')
end

local function spawn(number, material)
    local root = CS.GameObject.New(tostring(number))
    root.layer = kFishLayer
    root.transform.position = { x = 0, y = 0, z = number - 100 } -- depth: the overlap lists nearest first
    root:SetActive(false)
    local body = CS.GameObject.New('body')
    body.transform:SetParent(root.transform, false)
    body:AddComponent(CS.SkinnedMeshRenderer).sharedMaterial = material
    local colour = root:AddComponent(CS.FishColorProperty)
    colour.duration = 0.2
    root:AddComponent(CS.BoxCollider).size = { x = 60, y = 30, z = 10 }
    root:AddComponent(CS.SceneObjectAlign)
    root:SetActive(true) -- placed on enable, recorded on creation
    school[#school + 1] = { root = root, colour = colour }
end

function net.start()
    -- One overlay camera arrives before the manager: it waits in the queue.
    camera('Effects Camera', CS.CameraPriority.Third, CS.CameraOrder.Dynamic, 0)
    local base = CS.GameObject.New('Net Camera')
    base:AddComponent(CS.Camera).enabled = false
    base:AddComponent(CS.FishingCG)
    camera('Hud Camera', CS.CameraPriority.Fifth, CS.CameraOrder.Static, 0)
    camera('Fish Camera', CS.CameraPriority.Second, CS.CameraOrder.Dynamic, 0)
    print('[game] net: overlay cameras before the manager\'s first frame: ' .. stackNames())

    CS.SceneObjectAlign.Clear()
    local material = CS.Material.New('FishLit', 'Fish/Lit')
    for i = 1, 3 do spawn(100 + i, material) end
    CS.PhysicUtil.Init(8, 4, -5)
    return #school
end

function net.second(seconds)
    if seconds == 1 then
        print('[game] net: overlay cameras, back to front: ' .. stackNames())
        local ray = { origin = { x = -250, y = 0, z = -100 }, direction = { x = 0, y = 0, z = 1 } }
        local ok, hit = CS.PhysicUtil.Raycast(ray, 500)
        if not ok then
            print('[game] net: the ray caught nothing')
            return
        end
        local fish = hit.transform.gameObject
        print(string.format('[game] net: the ray hits fish %s at %.1f', fish.name, hit.distance))
        local colour = fish:GetComponent(CS.FishColorProperty)
        colour:Translate(0, function()
            local c = colour.Color
            print(string.format('[game] net: fish %s flashes (%.2f, %.2f, %.2f)', fish.name, c.r, c.g, c.b))
            colour:Translate(1, function()
                colour:Recover()
                print('[game] net: fish ' .. fish.name .. ' is back to white, translated = ' .. tostring(colour.Translated))
            end)
        end)
        CS.PhysicUtil.OverlapBoxNonAlloc({ x = -200, y = 0, z = 0 }, { x = 100, y = 50, z = 50 })
        local r = PhysicUtil.OverlapBoxResult
        print(string.format('[game] net: under the net: %d %d %d %d', r[1], r[2], r[3], r[4]))
    end
end

return net
