// The interface widgets from Lua: a life bar set up and run by a script (presets as plain tables,
// the end callback), the spotlight's hole and its pass-through of a click to the button below.
#include "presentation/ui/WidgetsLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/lua/Lua.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/LifeBar.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// The scripts of a case run in one Lua state, so what a later chunk or ExpectEach reads (lb,
// total, rg, pressed) is a global, while objects needed only during the set-up are local to their
// chunk.
class WidgetsLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        // The registration has to be in the global registry before the state on the next line is
        // made, otherwise the scripts would not see the widgets.
        engine::lua::Registry::Global().Add(&RegisterWidgetsLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    // The state goes here, before the fixture's members are destroyed, so script-held references
    // are released while the player still exists.
    void TearDown() override { lua_.reset(); }

    test::SteppedPlayer sp{0.25};
    test::ResetScope reset{&ResetPresentationForTests};
};

// The root stays inactive until the bar, the clots' parent and the presets are assigned, so the
// component is complete when it is switched on.
TEST_F(WidgetsLuaTest, ScriptsSetUpAndRunALifeBar) {
    Exec(R"lua(
        local root = CS.GameObject.New('LifeBar')
        root:SetActive(false)
        local barGo = CS.GameObject.New('bar')
        barGo.transform:SetParent(root.transform, false)
        local bar = barGo:AddComponent(CS.Image)
        local clots = CS.GameObject.New('clots')
        clots.transform:SetParent(root.transform, false)
        for i = 1, 4 do
            local c = CS.GameObject.New('c' .. i)
            c.transform:SetParent(clots.transform, false)
            c:AddComponent(CS.Image)
        end
        lb = root:AddComponent(CS.LifeBar)
        lb.bar = bar
        lb.clotsRoot = clots.transform
        lb.upDown = { { upDowns = { { x = 0.5, y = 0.25, z = 0.5, w = 0.25 } } } }
        lb.lastTurnDuration = { x = 0.5, y = 1 }
        ended = false
        lb.OnLifeBarEnd = function() ended = true end
        root:SetActive(true)
        total = lb:GetLifeTotalTime(0, true)
        lb:StartLifeBar(true, 0)
    )lua");
    // Twenty steps of 0.25 make 5, well past the total of 1.25, so the end callback must have run
    // by now.
    sp.Step(20);
    // The script only handed over the parent of the four clots, so both counts of 4 show that the
    // bar collected the children itself. The preset is read back through the same nested tables it
    // was written with.
    ExpectEach({
        {"return total", "1.25"},
        {"return lb.clotsAmount", "4"},
        {"return #lb.clots", "4"},
        {"return lb.upDown[1].upDowns[1].w", "0.25"},
        {"return lb.OnLifeBarEnd", "true"},
        {"return ended", "true"},
        {"return lb.isVictory", "true"},
    });
}

// The guide is added to the canvas after the button's object and receives the click in its place.
// Its click action then casts again and hands the event to every hit except the guide itself;
// without that name test the guide would be sent its own click.
TEST_F(WidgetsLuaTest, ScriptsPassAClickThroughTheSpotlight) {
    auto material = engine::Object::Create<engine::Material>("spot");
    Exec(R"lua(
        local canvas = CS.GameObject.New('Canvas')
        canvas:AddComponent(CS.Canvas)
        canvas:AddComponent(CS.GraphicRaycaster)
        CS.GameObject.New('EventSystem'):AddComponent(CS.EventSystems.EventSystem)
        local below = CS.GameObject.New('below')
        below.transform:SetParent(canvas.transform, false)
        below:AddComponent(CS.Image)
        pressed = 0
        below:AddComponent(CS.Button).onClick:AddListener(function() pressed = pressed + 1 end)
        local guide = CS.GameObject.New('guide')
        guide.transform:SetParent(canvas.transform, false)
        guide:AddComponent(CS.Image)
        rg = guide:AddComponent(CS.RectGuide)
        rg:AddPointerClickAction(function(data)
            local hits = rg:GetRaycastResults(data)
            for _, hit in ipairs(hits) do
                if hit.gameObject.name ~= 'guide' then rg:ExEvents(hit.gameObject, data, 4) end
            end
        end)
    )lua");
    // In the script the guide is a local, so it is looked up by name here.
    auto guide = engine::GameObject::Find("guide");
    ASSERT_TRUE(guide);
    guide->GetComponent<engine::Image>()->SetMaterial(material);
    sp.Step();
    Exec("rg:SetHole({x = 3, y = 4, z = 0}, 50)");
    // The second argument of SetHole ends up in the material under this exact key, spelling
    // included.
    EXPECT_EQ(material->GetFloat("_Silder"), 50.0f);
    // Click reports the guide as the object hit, while the counter shows that the button below was
    // pressed exactly once.
    EXPECT_EQ(engine::EventSystem::current()->Click({0, 0}), guide);
    ExpectEach({{"return pressed", "1"}});
}

}  // namespace
}  // namespace angler
