#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Behaviour;
class ClassInfo;

// Owns every screen object and hands out checked handles to them. It tells its listener (the engine)
// when behaviours come and go, and when an object becomes shown or hidden.
class World {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void BehaviourAdded(Behaviour& behaviour) = 0;
        virtual void BehaviourRemoved(Behaviour& behaviour) = 0;
        virtual void ShownChanged(Behaviour& behaviour, bool shown) = 0;
    };

    explicit World(Listener& listener);
    ~World();

    // A new object, at the top of the tree when parent is null. It is not yet awake: the engine wakes
    // its behaviours when the caller has finished setting it up.
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    Behaviour& AddBehaviour(GameObject& object, const ClassInfo& info);

    // Destruction asked for during a frame happens at its end; lookups skip the object meanwhile.
    void Destroy(GameObject& object);
    void DestroyNow(GameObject& object);
    void DestroyPending();
    // Every object not marked to survive screen changes.
    void DestroyScreenObjects();

    GameObject* Resolve(uint32_t slot, uint32_t generation) const;
    GameObject* Find(std::string_view path) const;
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // Depth first, parents before children, in tree order (the drawing order).
    template <class F> void ForEach(F&& visit) const {
        for (const auto& root : roots_)
            Visit(*root, visit);
    }
    template <class F> static void Visit(GameObject& object, F& visit) {
        visit(object);
        // By index: a visit may add children, which then are visited too.
        for (size_t i = 0; i < object.ChildCount(); ++i)
            Visit(*object.Child(i), visit);
    }
    // The components that tick, in tree order; listed again after objects or such components came or
    // went, so an unchanged tree is not walked for them.
    const std::vector<Component*>& Ticking();
    // Counts the objects made and destroyed and the components that tick or are drawn attached, from a
    // number no other world of the process starts from: one shape is never another world's.
    uint64_t Shape() const { return shape_; }

private:
    friend class GameObject;
    struct Slot {
        GameObject* object = nullptr;
        uint32_t generation = 1;
    };
    void ShapeChanged() { ++shape_; }
    void Register(GameObject& object);
    void Unregister(GameObject& object);
    void UpdateShown(GameObject& object, bool parentShown);
    void MarkDestroying(GameObject& object);

    Listener& listener_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> ticking_;
    uint64_t shape_;
    uint64_t tickingShape_ = ~uint64_t{0}; // the shape ticking_ was listed for
};

} // namespace engine
