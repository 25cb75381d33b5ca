// ScriptHelpersLua: the script helpers' classes for scripts.
#include "shell/script/ScriptHelpersLua.h"

#include <optional>
#include <stdexcept>

#include "engine/ui/Image.h"
#include "shell/script/ComponentExtension.h"
#include "shell/script/LocalizeUtil.h"
#include "shell/script/Util.h"
#include "shell/script/LuaUtil.h"
#include "shell/script/SceneObjectExtend.h"

namespace angler {

namespace {

using GO = engine::Ref<engine::GameObject>;
// A nil object argument arrives here as a null pointer and becomes an empty Ref, so the helper
// called with it decides whether a missing object is an error or is skipped.
GO G(engine::GameObject* g) { return g ? GO(g) : GO{}; }

// A size given as two numbers, or as one Vector2 ({x, y}) in place of both.
struct SizeArg {
    float width = 0, height = 0;
};

// Reads the size in either form. SetContentSize(obj, 100, 50) gives a = 100 and b = 50, so width
// 100 and height 50; with a Vector2 {x = 100, y = 50} as a, b is absent and both numbers come from
// the vector. A number without a height raises an error.
SizeArg Size(const engine::lua::LuaRef& a, std::optional<float> b) {
    // Kept in a local to the end of the function, because the raw lua_State pointer is used up to
    // the last pop.
    auto core = a.LockState();
    if (!core) throw std::invalid_argument("the argument's Lua state is gone");
    lua_State* L = a.State();
    // The value is now on top of the stack at index -1. Every way out below has to pop exactly
    // this one value.
    a.PushRef(L);
    SizeArg out;
    try {
        // Tests the type itself, not whether the value converts: the string "100" has type string,
        // so it goes to the Vector2 branch and is not taken as a width.
        if (lua_type(L, -1) == LUA_TNUMBER) {
            out.width = static_cast<float>(lua_tonumber(L, -1));
            // Thrown inside the try on purpose, so that the handler below pops the pushed value
            // before the error goes on.
            if (!b) throw engine::lua::LuaArgError("SetContentSize needs a height after the width");
            out.height = *b;
        } else {
            // Get can throw for a value that is no Vector2, which the handler below covers. A
            // second number passed along with a vector is ignored.
            const engine::Vector2 v = engine::lua::Stack<engine::Vector2>::Get(L, -1);
            out.width = v.x;
            out.height = v.y;
        }
    } catch (...) {
        // Restores the stack before rethrowing; without this pop, each failed call would leave one
        // value behind.
        lua_pop(L, 1);
        throw;
    }
    lua_pop(L, 1);
    return out;
}

// A function of the object as a method on it (obj:Op(...)).
template <class R, class... A>
auto AsMethod(R (*f)(engine::GameObject*, A...)) {
    // Adapts a function whose first parameter is the object pointer. The method form has a
    // reference, so f gets a non-null pointer here, while the function form may pass null. R and A
    // are deduced from a plain function pointer; a lambda itself would not match, which is why
    // ANGLER_EXT puts a unary plus before it, and why those lambdas must not capture anything.
    return [f](engine::GameObject& g, A... a) -> R { return f(&g, a...); };
}

// Fills two script classes. LuaUtil functions that take an object go through a lambda that wraps
// the pointer with G; the ones registered by address have signatures the registry takes as they
// are.
void RegisterSceneHelpersLua(engine::lua::Registry& r) {
    using U = LuaUtil;
    // An empty local type that only gives Class a type argument; no instance of it is made, since
    // the entries are plain functions.
    struct LuaUtilTag {};
    r.Class<LuaUtilTag>("LuaUtil")
        .Function("AddObjToList", [](engine::GameObject* g) { return U::AddObjToList(G(g)); })
        .Function("ClearObjsId", [] { U::ClearObjsId(); })
        .Function("SetText", [](engine::GameObject* g, int64_t v) { U::SetText(G(g), v); })
        .Function("SetTextWithComma", [](engine::GameObject* g, int64_t v, int32_t k) { U::SetTextWithComma(G(g), v, k); })
        .Function("SetPos", [](engine::GameObject* g, float x, float y, float z) { U::SetPos(G(g), x, y, z); })
        .Function("SetLocalPos", [](engine::GameObject* g, float x, float y, float z) { U::SetLocalPos(G(g), x, y, z); })
        .Function("SetScale", [](engine::GameObject* g, float x, float y, float z) { U::SetScale(G(g), x, y, z); })
        .Function("SetPosById", &U::SetPosById)
        .Function("SetLocalPosById", &U::SetLocalPosById)
        .Function("SetScaleById", &U::SetScaleById)
        .Function("SetTextById", &U::SetTextById)
        .Function("SetTextWithCommaById", &U::SetTextWithCommaById)
        .Function("SetRotateById", &U::SetRotateById)
        .Function("SetLocalRotateById", &U::SetLocalRotateById)
        .Function("GetPositionById", &U::GetPositionById)
        .Function("GetLocalPositionById", &U::GetLocalPositionById)
        .Function("GetScaleById", &U::GetScaleById)
        .Function("GetRotationById", &U::GetRotationById)
        .Function("GetLocalRotationById", &U::GetLocalRotationById)
        .Function("DestroyObj", &U::DestroyObj)
        .Function("DestroyImmediateObj", &U::DestroyImmediateObj)
        .Function("CloneObj", &U::CloneObj)
        .Function("SetActiveObj", &U::SetActiveObj)
        .Function("IsActiveSelfObj", &U::IsActiveSelfObj)
        .Function("SetParentObj", &U::SetParentObj)
        .Function("IsLegal", &U::IsLegal)
        .Function("SetAsFirstSiblingObj", &U::SetAsFirstSiblingObj)
        .Function("SetAsLastSiblingObj", &U::SetAsLastSiblingObj)
        .Function("SetSiblingIndexObj", &U::SetSiblingIndexObj);

    using S = SceneObjectExtend;
    struct ExtendTag {};
    auto ext = r.Class<ExtendTag>("SceneObjectExtend");
    // RegisterUtilHelpersLua names this same type and class name again to add its own methods, so
    // method names must not clash between the two functions.
    auto go = r.Class<engine::GameObject>("GameObject");
    // Each operation as CS.SceneObjectExtend.Op(obj, ...) and as obj:Op(...).
#define ANGLER_EXT(name, lambda)    \
    ext.Function(name, +lambda);    \
    go.Method(name, AsMethod(+lambda))
    // The flag may be left out, and then counts as false: StopTimer(obj) stops without cleanUp.
    // The function form accepts a nil object, the method form below has a reference.
    ext.Function("StopTimer", [](engine::GameObject* g, std::optional<bool> c) { S::StopTimer(G(g), c.value_or(false)); });
    go.Method("StopTimer", [](engine::GameObject& g, std::optional<bool> c) { S::StopTimer(G(&g), c.value_or(false)); });
    // An omitted or nil name is passed on as a null pointer, which keeps it distinct from an empty
    // name. The pointer refers to the parameter n, so it is valid only during this call.
    ext.Function("GetChildByName", [](engine::GameObject* g, std::optional<std::string> n) {
        return S::GetChildByName(G(g), n ? &*n : nullptr);
    });
    go.Method("GetChildByName", [](engine::GameObject& g, std::optional<std::string> n) {
        return S::GetChildByName(G(&g), n ? &*n : nullptr);
    });
    ext.Function("RemoveChildByName", [](engine::GameObject* g, std::optional<std::string> n) {
        S::RemoveChildByName(G(g), n ? &*n : nullptr);
    });
    go.Method("RemoveChildByName", [](engine::GameObject& g, std::optional<std::string> n) {
        S::RemoveChildByName(G(&g), n ? &*n : nullptr);
    });
    // Both objects are taken as pointers, so either the parent or the child may be nil and reaches
    // AddChild as an empty Ref.
    ext.Function("AddChild", [](engine::GameObject* g, engine::GameObject* c) { S::AddChild(G(g), G(c)); });
    go.Method("AddChild", [](engine::GameObject& g, engine::GameObject* c) { S::AddChild(G(&g), G(c)); });
    // ANGLER_EXT expands its lambda twice, once for the function and once for the method. A comma
    // in the lambda body must sit inside parentheses, as in Size(a, b), or the preprocessor splits
    // the argument there.
    ANGLER_EXT("SetContentSize", [](engine::GameObject* g, engine::lua::LuaRef a, std::optional<float> b) {
        // The size is read before the object is checked, so a bad size raises its own error even
        // when the object is missing.
        const SizeArg size = Size(a, b);
        S::SetContentSize(G(g), size.width, size.height);
    });
    ANGLER_EXT("PauseTimer", [](engine::GameObject* g) { S::PauseTimer(G(g)); });
    ANGLER_EXT("ResumeTimer", [](engine::GameObject* g) { S::ResumeTimer(G(g)); });
    ANGLER_EXT("GetParent", [](engine::GameObject* g) { return S::GetParent(G(g)); });
    ANGLER_EXT("RemoveFromParent", [](engine::GameObject* g) { S::RemoveFromParent(G(g)); });
    ANGLER_EXT("RemoveAllChildren", [](engine::GameObject* g) { S::RemoveAllChildren(G(g)); });
    ANGLER_EXT("GetContentSize", [](engine::GameObject* g) { return S::GetContentSize(G(g)); });
    ANGLER_EXT("SetContentWidth", [](engine::GameObject* g, float w) { S::SetContentWidth(G(g), w); });
    ANGLER_EXT("SetContentHeight", [](engine::GameObject* g, float h) { S::SetContentHeight(G(g), h); });
    ANGLER_EXT("GetContentRect", [](engine::GameObject* g) { return S::GetContentRect(G(g)); });
    // One factor for a GameObject; the Transform method of the same name, registered further down,
    // takes three. The two do not collide because they belong to different classes.
    ANGLER_EXT("SetLocalScale", [](engine::GameObject* g, float s) { S::SetLocalScale(G(g), s); });
    ANGLER_EXT("SetLocalPosition", [](engine::GameObject* g, float x, float y, float z) { S::SetLocalPosition(G(g), x, y, z); });
    ANGLER_EXT("SetLocalPositionX", [](engine::GameObject* g, float v) { S::SetLocalPositionX(G(g), v); });
    ANGLER_EXT("SetLocalPositionY", [](engine::GameObject* g, float v) { S::SetLocalPositionY(G(g), v); });
    ANGLER_EXT("SetLocalPositionZ", [](engine::GameObject* g, float v) { S::SetLocalPositionZ(G(g), v); });
    // In the two-component setters a and b follow the letters of the name: SetLocalPositionXZ(3,
    // 5) passes x = 3 and z = 5, and the YZ form would take the same numbers as y = 3 and z = 5.
    ANGLER_EXT("SetLocalPositionXY", [](engine::GameObject* g, float a, float b) { S::SetLocalPositionXY(G(g), a, b); });
    ANGLER_EXT("SetLocalPositionXZ", [](engine::GameObject* g, float a, float b) { S::SetLocalPositionXZ(G(g), a, b); });
    ANGLER_EXT("SetLocalPositionYZ", [](engine::GameObject* g, float a, float b) { S::SetLocalPositionYZ(G(g), a, b); });
    ANGLER_EXT("SetPosition", [](engine::GameObject* g, float x, float y, float z) { S::SetPosition(G(g), x, y, z); });
    ANGLER_EXT("SetPositionX", [](engine::GameObject* g, float v) { S::SetPositionX(G(g), v); });
    ANGLER_EXT("SetPositionY", [](engine::GameObject* g, float v) { S::SetPositionY(G(g), v); });
    ANGLER_EXT("SetPositionZ", [](engine::GameObject* g, float v) { S::SetPositionZ(G(g), v); });
    ANGLER_EXT("SetPositionXY", [](engine::GameObject* g, float a, float b) { S::SetPositionXY(G(g), a, b); });
    ANGLER_EXT("SetPositionXZ", [](engine::GameObject* g, float a, float b) { S::SetPositionXZ(G(g), a, b); });
    ANGLER_EXT("SetPositionYZ", [](engine::GameObject* g, float a, float b) { S::SetPositionYZ(G(g), a, b); });
    ANGLER_EXT("Clone", [](engine::GameObject* g) { return S::Clone(G(g)); });
    ANGLER_EXT("Destroy", [](engine::GameObject* g) { S::Destroy(G(g)); });
    ANGLER_EXT("DestroyImmediate", [](engine::GameObject* g) { S::DestroyImmediate(G(g)); });
#undef ANGLER_EXT
}

void RegisterUtilHelpersLua(engine::lua::Registry& r) {
    // Scripts see these four fields; the record's other fields are not registered and keep the
    // defaults from its declaration.
    r.Class<AnalyticsToken>("Util.AnalyticsToken")
        .Field("appId", &AnalyticsToken::appId)
        .Field("serverUrl", &AnalyticsToken::serverUrl)
        .Field("mode", &AnalyticsToken::mode)
        .Field("timeZone", &AnalyticsToken::timeZone);
    struct UtilTag {};
    // is_legal takes a LuaRef instead of an object pointer, so a script can ask about a value of
    // another kind and get false instead of an argument error.
    r.Class<UtilTag>("Util")
        .Function("is_legal", [](engine::lua::LuaRef v) {
            auto core = v.LockState();
            // Unlike Size, which throws when the state is gone, this answers false: a value
            // without a state cannot be a live object.
            if (!core) return false;
            lua_State* L = v.State();
            v.PushRef(L);
            engine::lua::InstanceHolder* h = engine::lua::ToHolder(L, -1);
            // Two checks: the value must have a holder at all, and the holder must still give an
            // object. The answer is stored before the pop, which leaves the stack as it was.
            const bool legal = h != nullptr && h->Get() != nullptr;
            lua_pop(L, 1);
            return legal;
        })
        .Function("TriggerClickEvent", [](engine::GameObject* g) { Util::TriggerClickEvent(G(g)); })
        .Function("SetImgMaterialNull",
                  [](engine::Image* i) { Util::SetImgMaterialNull(i ? engine::Ref<engine::Image>(i) : engine::Ref<engine::Image>{}); })
        .Function("FileExists", [](std::string p) { return Util::FileExists(p); })
        .Function("File_WriteAllText", [](std::string p, std::string_view t) { Util::File_WriteAllText(p, t); })
        .Function("File_ReadAllText", [](std::string p) { return Util::File_ReadAllText(p); })
        .Function("UpdatePipelineAsset", [](std::string p) { Util::UpdatePipelineAsset(p); })
        .RawFunction("CreateStringObjDict",
                     [](lua_State* L) -> int {
                         // The dictionary is an ordinary empty Lua table with no host object
                         // behind it; the returned 1 is the number of results on the stack.
                         lua_newtable(L);
                         return 1;
                     })
        .Function("MakeAnalyticsTokens",
                  [](std::string appId, std::string server, int32_t mode, std::string zone) {
                      // Each record is moved into a shared_ptr, so a script holding a list element
                      // changes that very record and not a copy. MakeAnalyticsTokens returns one
                      // record, so the list has one element.
                      std::vector<std::shared_ptr<AnalyticsToken>> out;
                      for (auto& t : Util::MakeAnalyticsTokens(appId, server, mode, zone))
                          out.push_back(std::make_shared<AnalyticsToken>(std::move(t)));
                      return out;
                  })
        .Function("GetKeyboardHeight", [] { return Util::GetKeyboardHeight(); });

    using C = ComponentExtension;
    using TF = engine::Transform;
    struct UtilityTag {};
    // SetParent takes pointers, so a nil transform or parent is left to UtilitySetParent.
    // FileExists runs the same check as Util.FileExists; a change there affects both names.
    r.Class<UtilityTag>("GameEngine.Utility")
        .Function("SetParent", [](TF* t, TF* p) { C::UtilitySetParent(t, p); })
        .Function("FileExists", [](std::string p) { return Util::FileExists(p); });

    struct ExtTag {};
    auto ext = r.Class<ExtTag>("ComponentExtension");
    auto tf = r.Class<TF>("Transform");
    auto go = r.Class<engine::GameObject>("GameObject");
    // Returns the component the object already has and adds one only when there is none, so a
    // repeated call does not stack up components. The class argument supplies both steps through
    // its info: a class without getComponent is refused as no component type.
    ext.Function("GetOrAddComponent", [](engine::GameObject& g, engine::lua::HostClass cls) -> engine::Ref<engine::Component> {
        if (!cls.info->getComponent) throw engine::lua::LuaArgError(cls.info->name + " is not a component type");
        if (auto found = cls.info->getComponent(g)) return found;
        // Checked after the search on purpose: a component type that scripts cannot add is still
        // returned when the object already has one, and the error comes only when it would have to
        // be created.
        if (!cls.info->addComponent) throw engine::lua::LuaArgError(cls.info->name + " is not a component type scripts can add");
        return cls.info->addComponent(g);
    });
    // The body repeats the function form above; keep the two in step, or obj:GetOrAddComponent and
    // the CS call will behave differently.
    go.Method("GetOrAddComponent", [](engine::GameObject& g, engine::lua::HostClass cls) -> engine::Ref<engine::Component> {
        if (!cls.info->getComponent) throw engine::lua::LuaArgError(cls.info->name + " is not a component type");
        if (auto found = cls.info->getComponent(g)) return found;
        if (!cls.info->addComponent) throw engine::lua::LuaArgError(cls.info->name + " is not a component type scripts can add");
        return cls.info->addComponent(g);
    });
    // From here the object is a reference, which has no empty state, so these helpers have no case
    // for a missing object as the SceneObjectExtend ones do.
    ext.Function("InScene", [](engine::GameObject& g) { return C::InScene(g); });
    go.Method("InScene", [](engine::GameObject& g) { return C::InScene(g); });
    ext.Function("SetLayerRecursively", [](engine::GameObject& g, int l) { C::SetLayerRecursively(g, l); });
    go.Method("SetLayerRecursively", [](engine::GameObject& g, int l) { C::SetLayerRecursively(g, l); });
    ext.Function("ToVector2", [](engine::Vector3 v) { return C::ToVector2(v); });
    // An omitted height counts as 0. The two conversions are registered as functions only, with no
    // method form.
    ext.Function("ToVector3", [](engine::Vector2 v, std::optional<float> h) { return C::ToVector3(v, h.value_or(0)); });
#define ANGLER_TF(name)                                          \
    ext.Function(#name, [](TF& t, float v) { C::name(t, v); }); \
    tf.Method(#name, [](TF& t, float v) { C::name(t, v); })
    // ANGLER_TF uses its argument both as the script name and as the ComponentExtension function,
    // so the two cannot drift apart. This line yields CS.ComponentExtension.SetPositionX(t, v) and
    // t:SetPositionX(v); it fits only functions taking a transform and one number.
    ANGLER_TF(SetPositionX);
    ANGLER_TF(SetPositionY);
    ANGLER_TF(SetPositionZ);
    ANGLER_TF(AddPositionX);
    ANGLER_TF(AddPositionY);
    ANGLER_TF(AddPositionZ);
    ANGLER_TF(SetLocalPositionX);
    ANGLER_TF(SetLocalPositionY);
    ANGLER_TF(SetLocalPositionZ);
    ANGLER_TF(AddLocalPositionX);
    ANGLER_TF(AddLocalPositionY);
    ANGLER_TF(AddLocalPositionZ);
    ANGLER_TF(SetLocalScaleX);
    ANGLER_TF(SetLocalScaleY);
    ANGLER_TF(SetLocalScaleZ);
    ANGLER_TF(AddLocalScaleX);
    ANGLER_TF(AddLocalScaleY);
    ANGLER_TF(AddLocalScaleZ);
#undef ANGLER_TF
    // Written out by hand, since three numbers or a vector do not fit the one-number shape of
    // ANGLER_TF.
    ext.Function("SetLocalScale", [](TF& t, float x, float y, float z) { C::SetLocalScale(t, x, y, z); });
    tf.Method("SetLocalScale", [](TF& t, float x, float y, float z) { C::SetLocalScale(t, x, y, z); });
    ext.Function("LookAt2D", [](TF& t, engine::Vector2 p) { C::LookAt2D(t, p); });
    tf.Method("LookAt2D", [](TF& t, engine::Vector2 p) { C::LookAt2D(t, p); });
}

}  // namespace

void RegisterScriptHelpersLua(engine::lua::Registry& r) {
    struct LocalizeTag {};
    // The language crosses to scripts as a number, and the setter casts it without a range check;
    // with a value such as 7, ToLanguageString returns its text unchanged. A script must set
    // IsManualControl to true before assigning language, because the assignment is ignored while
    // control is automatic.
    r.Class<LocalizeTag>("LocalizeUtil")
        .Property(
            "language", [] { return static_cast<int32_t>(LocalizeUtil::language()); },
            [](int32_t v) { LocalizeUtil::SetLanguage(static_cast<LanguageType>(v)); })
        .Property(
            "IsManualControl", [] { return LocalizeUtil::IsManualControl; },
            [](bool v) { LocalizeUtil::IsManualControl = v; })
        .Function("SetToLauguage", [](std::string_view pairs) { LocalizeUtil::SetToLauguage(pairs); })
        .Function("ToLanguageString", [](std::string_view t) { return LocalizeUtil::ToLanguageString(t); })
        .Function("ToTraditionalChinese", [](std::string_view t) { return LocalizeUtil::ToTraditionalChinese(t); })
        .Function("ToSimpifiedChinese", [](std::string_view t) { return LocalizeUtil::ToSimpifiedChinese(t); });
    // The constants have getters but no setters. Their numbers must match the C++ LanguageType
    // values, because the language setter casts them straight back: assigning ChineseTraditional
    // passes 2.
    struct LanguageTag {};
    r.Class<LanguageTag>("LanguageType")
        .Property("ChineseSimplified", [] { return 1; })
        .Property("ChineseTraditional", [] { return 2; });

    RegisterSceneHelpersLua(r);
    RegisterUtilHelpersLua(r);
}

}  // namespace angler
