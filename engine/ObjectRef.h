#pragma once
#include <cstdint>

namespace engine {

class GameObject;
class World;

// A checked handle to a screen object: it reads as none once the object is destroyed (or is being
// destroyed at the end of this frame), so nothing keeps a dangling pointer across frames.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const GameObject* object); // NOLINT: a handle converts from the object it names

    GameObject* Get() const;
    // Throws engine::Error when the object is gone.
    GameObject& operator*() const;
    GameObject* operator->() const { return &**this; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& other) const { return Get() == other.Get(); }

private:
    World* world_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
