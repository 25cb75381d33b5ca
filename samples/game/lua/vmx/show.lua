-- The sample's timeline: a bobber dips under the water while a signal clip tells the game that a
-- fish bites. The timeline is built here (tracks, clips and their templates under CS), played by a
-- director on its own object, and its signal reaches the script through CS.SignalManager.
local show = {}

function show.play()
    local stage = CS.GameObject.New('BiteShow')
    CS.Object.DontDestroyOnLoad(stage)
    local bobber = CS.GameObject.New('Bobber')
    CS.Object.DontDestroyOnLoad(bobber)
    local director = stage:AddComponent(CS.PlayableDirector)
    director.extrapolationMode = 2 -- None: stop at the end

    local timeline = CS.TimelineAsset.New('bite')
    local dip = CS.CustomTransformTweenTrack.New('dip')
    timeline:AddTrack(dip)
    local move = dip:CreateDefaultClip()
    move.start = 0.5
    move.duration = 1.0
    local tween = move.asset.template
    tween.tweenType = 1 -- Deceleration
    tween.startingPosition = { x = 0, y = 0, z = 0 }
    tween.endingPosition = { x = 0, y = -0.5, z = 0 }
    tween.tweenRotation = false
    director:SetGenericBinding(dip, bobber.transform)

    local signals = CS.CustomSignalTrack.New('signals')
    timeline:AddTrack(signals)
    local bite = signals:CreateDefaultClip()
    bite.start = 1.0
    bite.duration = 0.5
    bite.displayName = 'bite'
    local signal = bite.asset.template
    signal.MsgName = 'bite'
    signal.Params = 'carp'
    signal.ExecAtBeginFrame = false

    CS.SignalManager.Register(director, 'bite', function(behaviour, params)
        local y = bobber.transform.position.y
        print(string.format('[game] timeline signal %s: a %s bites (director at %.2f s, bobber at y %.2f)',
            behaviour.MsgName, params, director.time, y))
    end)
    director.playableAsset = timeline
    director:Play()
    return director
end

return show
