#pragma once
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"

namespace engine {

// A checked reference to a component of type C: reads as none once its object is gone, and using it
// as if it were there raises engine::Error.
template <class C> class Ref : public ComponentRefBase {
public:
    Ref() = default;
    Ref(C* component) { // NOLINT: a reference converts from the component it names
        if (component) {
            object_ = ObjectRef(&component->Object());
            component_ = component;
        }
    }

    bool Bind(GameObject* object) override {
        C* found = object ? object->Get<C>() : nullptr;
        *this = Ref(found);
        return found != nullptr;
    }
    const char* TypeName() const override { return C::TypeName; }

    C* Get() const { return object_ ? static_cast<C*>(component_) : nullptr; }
    C& operator*() const {
        C* c = Get();
        if (!c)
            throw Error(std::string("reference to a missing or destroyed ") + C::TypeName);
        return *c;
    }
    C* operator->() const { return &**this; }
    explicit operator bool() const { return Get() != nullptr; }
    // The object the component sits on; throws when it is gone.
    GameObject& Object() const { return (**this).Object(); }
};

} // namespace engine
