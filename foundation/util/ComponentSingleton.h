// ComponentSingleton<T>: a scene component found or created on first use. Instance() returns the
// stored component while its object lives; otherwise an active T already in the loaded scenes (no
// OnCreate, no survive-scene-loads mark); otherwise a new object "_" + T's simple name with a T,
// kept across scene loads, whose OnCreate runs. Application quit forgets the instance, then calls
// OnAppQuit. Main thread only.
//
// Use: class Hud : public ComponentSingleton<Hud> { ... };   Hud::Instance()
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "foundation/binary/Assembly.h"
#include "foundation/util/SingletonLog.h"

namespace angler {

template <class T>
class ComponentSingleton : public engine::Component {
public:
    static engine::Ref<T> Instance() {
        if (instance_) return instance_;
        instance_ = engine::Object::FindObjectOfType<T>();
        if (!instance_) {
            auto go = engine::GameObject::Create("_" + TypeName().Name());
            instance_ = go->template AddComponent<T>();
            if (instance_) {
                engine::Object::DontDestroyOnLoad(go);
                CreateInstance();
            }
        }
        if (!instance_) detail::SingletonError("Failed to create instance of " + TypeName().FullName() + ".");
        return instance_;
    }

    static engine::Ref<T> CreateInstance() {
        if (auto i = Instance()) i->OnCreate();
        return instance_;
    }

    virtual void OnAppQuit() {}
    virtual void OnCreate() {}

    void OnApplicationQuit() override {
        instance_ = {};
        OnAppQuit();
    }

private:
    static const Type& TypeName() { return Type::Get<T>(); }
    static inline engine::Ref<T> instance_;
};

}  // namespace angler
