-- A small module of the sample game, loaded with require from the packed vmx folder.
local lake = { name = 'quiet lake' }

local skies = { 'calm water', 'a ripple by the reeds', 'a fish jumps', 'wind from the west' }

function lake.weather(second)
    return skies[(second - 1) % #skies + 1]
end

return lake
