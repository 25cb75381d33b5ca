-- The sample's loading screen: run by a scene switch after the empty scene is up and the old bundles
-- are released; asks the host to load the target scene and prints its progress in tenths.
local shown = -1

function main()
    print('[loading] the loading screen is up for ' .. CS.ResourceLoader.WillLoadingSceneName)
    CS.ResourceLoader.LoadSceneAsyncFromLoading(function(p)
        local tenth = math.floor(p * 10 + 0.5)
        if tenth ~= shown then
            shown = tenth
            print(string.format('[loading] %.1f', p))
        end
    end)
end
