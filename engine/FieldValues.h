#pragma once
// The engine's own kinds of field value: file names of art and sounds, and checked references to the
// components of screen objects.
#include <string>

#include "engine/ObjectRef.h"

namespace engine {

class Component;
class GameObject;

struct Picture {
    static constexpr const char* folder = "art";
    std::string name; // file name under data/art
    bool operator==(const Picture&) const = default;
};

struct Clip {
    static constexpr const char* folder = "sfx";
    std::string name; // file name under data/sfx
    bool operator==(const Clip&) const = default;
};

// A checked reference to a component (a picture, a label, a behaviour...) of a screen object.
class ComponentRefBase {
public:
    virtual ~ComponentRefBase() = default;
    // Points the reference at the object's component of the right type; false when it has none.
    virtual bool Bind(GameObject* object) = 0;
    virtual const char* TypeName() const = 0;
    GameObject* Object() const { return object_.Get(); }
    Component* RawComponent() const { return object_ ? component_ : nullptr; }
    void Reset() {
        object_ = ObjectRef();
        component_ = nullptr;
    }

protected:
    ObjectRef object_;
    Component* component_ = nullptr;
};

// Enumerations are shown and set by member name; EnumNames<E> lists them.
template <class E> struct EnumNames;

} // namespace engine
