-- The sample's updater stage. The real hot update arrives with the patch path; for now main only
-- says what it would check and hands over to the game stage.
function main(enableUpdate)
    print('[updater] main(' .. tostring(enableUpdate) .. '): would compare the local resource list with the server and fetch what changed')
    print('[updater] nothing to update; CheckFinished')
    CS.Launcher.Instance:CheckFinished()
end
