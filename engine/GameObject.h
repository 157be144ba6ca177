#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class World;
class Behaviour;

// A named node of a screen's object tree. Positions are in layout units relative to the parent, y up.
class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    World& GetWorld() const { return *world_; }

    // The object's own flag, as the game sets and reads it.
    bool ActiveSelf() const { return active_; }
    void SetActive(bool active);
    // Shown when its own flag and every ancestor's are on.
    bool IsShown() const { return shown_; }

    Vec2 position;
    Vec2 size; // the object's rectangle in layout units, centred on its position (0 = none)
    Vec2 scale{1, 1};
    float rotation = 0; // degrees, counter-clockwise
    Vec2 WorldPosition() const;

    GameObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t index) const;
    // Finds a direct child by name, or a descendant by a path "a/b/c"; hidden objects are found too,
    // objects being destroyed are not.
    GameObject* Find(std::string_view path) const;

    bool survivesScreenChange = false;
    // Shown, it stops the presses that land on its rectangle from reaching the buttons drawn under it
    // (a panel, a backdrop); the buttons it is a part of still take them.
    bool blocksPresses = false;
    bool IsBeingDestroyed() const { return destroying_; }

    template <class T> T* Get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    // Adds a plain component (not a behaviour: behaviours are added through World::AddBehaviour).
    template <class T, class... Args> T& Add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    void Attach(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Its components a renderer draws (pictures, labels, particles); none: only its children are.
    uint32_t DrawnComponents() const { return drawn_; }

private:
    friend class World;
    friend class ObjectRef;
    GameObject(World& world, std::string name, GameObject* parent);

    World* world_;
    std::string name_;
    GameObject* parent_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    uint32_t drawn_ = 0;
    bool active_ = true;
    bool shown_ = true;
    bool destroying_ = false;
};

} // namespace engine
