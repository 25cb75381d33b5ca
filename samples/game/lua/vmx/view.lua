-- The sample's view of the lake, what its cameras draw: the sky (the camera's background), the
-- water, a far shore, reeds, a low sun bright enough to bloom in the high pipeline, the carp sprite
-- from the game's sprite bundle swimming across, and an overlay camera with a small badge. The view
-- outlives the walk to the shore (a scene switch), like the float.
local view = {}

local root
local carp
local carpRenderer
local t = 0

-- The sprite comes from the game's bundle; the walk to the shore releases the bundles, so the view
-- loads it again when it has gone.
local function carpSprite()
    return CS.ResourceLoader.LoadObj(CS.Sprite, 'lake/res/sprites/carp.png')
end

local function quad(name, parent, pos, w, h, color, transparent)
    local go = CS.GameObject.New(name)
    go.transform:SetParent(parent.transform, false)
    go.transform.position = pos
    go:AddComponent(CS.MeshFilter):SetQuad(w, h)
    local shader = transparent and 'Unlit/Transparent' or 'Unlit/Color'
    local material = CS.Material.New(name, shader)
    material:SetColor('_Color', color)
    go:AddComponent(CS.MeshRenderer).sharedMaterial = material
    return go
end

function view.build()
    root = CS.GameObject.New('LakeView')
    CS.Object.DontDestroyOnLoad(root)

    local eye = CS.GameObject.New('Main Camera')
    eye.transform:SetParent(root.transform, false)
    eye.tag = 'MainCamera'
    eye.transform.position = { x = 0, y = 1, z = -10 }
    local camera = eye:AddComponent(CS.Camera)
    camera.clearFlags = 2  -- a solid colour: the evening sky
    camera.backgroundColor = { r = 0.42, g = 0.6, b = 0.86, a = 1 }
    camera.cullingMask = ~(1 << 5)
    -- the pipeline's camera settings: the high pipeline's post-process stack runs for this camera
    eye:AddComponent(CS.AdditionalCameraData).renderPostProcessing = true

    quad('Sun', root, { x = 4.5, y = 3.2, z = 8 }, 1.6, 1.6, { r = 1.8, g = 1.35, b = 0.55, a = 1 })
    quad('FarShore', root, { x = 0, y = 0.4, z = 6 }, 30, 1.2, { r = 0.18, g = 0.33, b = 0.2, a = 1 })
    quad('Water', root, { x = 0, y = -3.6, z = 2 }, 30, 8, { r = 0.08, g = 0.27, b = 0.5, a = 1 })
    for i = 0, 5 do
        quad('Reed' .. i, root, { x = -6.5 + i * 0.45, y = -0.6 + (i % 2) * 0.3, z = 0 }, 0.12, 2.4 - (i % 3) * 0.4,
             { r = 0.25, g = 0.45 + i * 0.03, b = 0.15, a = 1 })
    end
    quad('Mist', root, { x = 0, y = -0.5, z = 1 }, 30, 1.0, { r = 1, g = 1, b = 1, a = 0.18 }, true)

    local sprite = carpSprite()
    carp = CS.GameObject.New('Carp')
    carp.transform:SetParent(root.transform, false)
    carp.transform.position = { x = -3, y = -2.2, z = 0.5 }
    carpRenderer = carp:AddComponent(CS.SpriteRenderer)
    carpRenderer.sprite = sprite
    print('[game] the view is set: the carp sprite ' .. (sprite and 'is' or 'is not') .. ' loaded')

    -- The overlay camera draws the badge (layer 5) over the lake.
    local ui = CS.GameObject.New('UI Camera')
    ui.transform:SetParent(root.transform, false)
    ui.transform.position = { x = 0, y = 0, z = -10 }
    local overlay = ui:AddComponent(CS.Camera)
    overlay.renderType = 1
    overlay.cullingMask = 1 << 5
    camera:AddToStack(overlay)
    local badge = quad('Badge', root, { x = -7.2, y = 3.6, z = 0 }, 1.2, 0.5, { r = 1, g = 0.85, b = 0.3, a = 0.9 }, true)
    badge.layer = 5
end

-- Once a frame from the game's hook: the carp swims to and fro.
function view.update(dt)
    if not carp then return end
    if carpRenderer.sprite == nil then carpRenderer.sprite = carpSprite() end
    t = t + dt
    carp.transform.position = { x = -3 + math.sin(t * 0.8) * 4, y = -2.2 + math.sin(t * 2.1) * 0.15, z = 0.5 }
end

return view
