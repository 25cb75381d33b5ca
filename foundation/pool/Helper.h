// Helper::CreateHelper<T>: the helper components of the pools' users (the download agents' helpers)
// made from a type name, or taken from a given component: that component itself when it lives in a
// scene and index is 0 or less, else a clone of its whole object (engine Instantiate). A type name
// is looked up with GameEngine::Utility::Assembly::GetType and must name a component type made known
// with Helper::RegisterHelperType<U>() that is T or derives from T; the result is a U on a new, empty
// scene object. Every miss answers a null Ref. Main thread only (scene objects). Logs nothing.
#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "foundation/binary/Assembly.h"

namespace angler {

class Helper {
public:
    // Makes U findable by name for CreateHelper (full name, simple name, optional alias).
    template <class U>
        requires std::is_base_of_v<engine::Component, U> && std::is_default_constructible_v<U>
    static void RegisterHelperType(std::string_view alias = {}) {
        const Type& type = GameEngine::Utility::Assembly::Register<U>(alias);
        AddFactory(type, Factory{&AddTo<U>, &ThrowPointer<U>});
    }

    template <class T>
        requires std::is_base_of_v<engine::Component, T>
    static engine::Ref<T> CreateHelper(std::string_view helperTypeName, const engine::Ref<T>& customHelper) {
        return CreateHelper<T>(helperTypeName, customHelper, 0);
    }

    template <class T>
        requires std::is_base_of_v<engine::Component, T>
    static engine::Ref<T> CreateHelper(std::string_view helperTypeName, const engine::Ref<T>& customHelper,
                                       int index) {
        if (helperTypeName.empty()) {
            T* custom = customHelper.get();
            if (custom == nullptr) return {};
            if (InScene(*custom) && index <= 0) return customHelper;
            return engine::Object::Instantiate(customHelper);
        }
        const Factory* factory = FindFactory(helperTypeName);
        if (factory == nullptr || !DerivesFrom<T>(*factory)) return {};
        engine::Ref<engine::GameObject> go = engine::GameObject::Create();
        engine::Ref<engine::Component> added = factory->add(*go);
        return added.template As<T>();
    }

private:
    struct Factory {
        engine::Ref<engine::Component> (*add)(engine::GameObject&);
        // Throws a null U*: a catch of T* tells whether U derives from T without making a U.
        void (*throwPointer)();
    };
    template <class U>
    static engine::Ref<engine::Component> AddTo(engine::GameObject& go) {
        return go.AddComponent<U>();
    }
    template <class U>
    static void ThrowPointer() {
        throw static_cast<U*>(nullptr);
    }
    template <class T>
    static bool DerivesFrom(const Factory& factory) {
        try {
            factory.throwPointer();
        } catch (T*) {
            return true;
        } catch (...) {
            return false;
        }
        return false;
    }
    // The object's scene is a named, loaded scene.
    static bool InScene(const engine::Component& component);
    static void AddFactory(const Type& type, Factory factory);
    static const Factory* FindFactory(std::string_view typeName);
};

}  // namespace angler
