// The scene-side render classes and interface widgets as scripts reach them under CS.
#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/lua/Lua.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using WidgetsLuaTest = test::EngineTest;

// The C++ side builds the objects and hands them to Lua as globals, the script changes them and
// makes its own asserts, and the C++ side then checks that the changes reached the real objects.
TEST_F(WidgetsLuaTest, ScriptsDriveWidgetsMaterialsAndCameras) {
    lua::LuaState lua;
    auto go = GameObject::Create("ui");
    go->SetTag("MainCamera");
    auto cam = go->AddComponent<Camera>();
    auto text = go->AddComponent<Text>();
    auto image = GameObject::Create("img")->AddComponent<Image>();
    auto button = GameObject::Create("btn")->AddComponent<Button>();
    int persistent = 0;
    // Added from C++ as persistent, so the script's RemoveAllListeners must leave it in place.
    button->onClick().AddPersistentListener([&] { ++persistent; });
    auto shared = Object::Create<Material>("Fish");
    auto renderer = GameObject::Create("fish")->AddComponent<SkinnedMeshRenderer>();
    // The script's first read of renderer.material gives the renderer its own copy, "Fish
    // (Instance)". Later reads return that same copy, and sharedMaterial then answers it too.
    renderer->SetSharedMaterial(shared);
    lua.Globals().Set("text", text);
    lua.Globals().Set("image", image);
    lua.Globals().Set("button", button);
    lua.Globals().Set("renderer", renderer);
    lua.DoString(R"lua(
        assert(CS.Camera.main ~= nil and CS.Camera.allCamerasCount == 1)
        CS.Camera.main.orthographic = true
        CS.Camera.main.depth = 3
        text.text = "hello"
        image.color = {r = 1, g = 0, b = 0, a = 0.5}
        image.fillAmount = 0.25
        local rt = image.gameObject:GetComponent(CS.RectTransform)
        rt.sizeDelta = {x = 30, y = 40}
        rt.anchoredPosition = {x = 5, y = 6}
        clicks = 0
        button.onClick:AddListener(function() clicks = clicks + 1 end)
        button:Press()
        button.onClick:RemoveAllListeners()
        button.onClick:AddListener(function() clicks = clicks + 10 end)
        button:Press()
        local m = renderer.material
        assert(m.name == "Fish (Instance)" and renderer.material == m)
        m.color = {r = 0, g = 1, b = 0, a = 1}
        m:SetFloat("_Rim", 2)
        m:EnableKeyword("_FROZEN_LIT")
        assert(m:IsKeywordEnabled("_FROZEN_LIT") and m:HasProperty("_Rim"))
        assert(renderer.sharedMaterial == m)
    )lua", "widgets");
    EXPECT_TRUE(cam->orthographic());
    EXPECT_EQ(cam->depth(), 3.0f);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(image->color(), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(image->fillAmount(), 0.25f);
    auto rt = image->rectTransform();
    EXPECT_EQ(rt->sizeDelta(), Vector2(30, 40));
    // The image has no parent, so its anchor reference is the origin and this equals the
    // Transform's local x and y.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(5, 6));
    // The first press adds 1 and the second adds 10. Had the first listener survived its removal,
    // the total would be 12.
    EXPECT_EQ(lua.Globals().Get<int>("clicks"), 11);
    // One call for each of the two presses.
    EXPECT_EQ(persistent, 2);
    Material* copy = renderer->sharedMaterial().get();
    ASSERT_NE(copy, shared.get());
    EXPECT_EQ(copy->color(), Color(0, 1, 0, 1));
    EXPECT_EQ(copy->GetFloat("_Rim"), 2.0f);
    // The script set _Rim on the copy, so the original material must not have gained it.
    EXPECT_FALSE(shared->HasProperty("_Rim"));
}

}  // namespace
}  // namespace engine
