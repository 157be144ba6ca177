/*
 * Keeps a tree of named objects and the checked handles that point into it. Changes that affect
 * drawing or ticking are reported to the world, which also resolves a handle's slot and generation
 * back to an object. An object marked as being destroyed still exists, but path lookups and
 * handles already treat it as gone.
 */
#include "engine/GameObject.h"

#include "engine/Error.h"
#include "engine/ObjectRef.h"
#include "engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name, GameObject* parent)
    : world_(&world), name_(std::move(name)), parent_(parent) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    // A root has no parent to hide it, so it counts as having a shown one.
    world_->UpdateShown(*this, parent_ ? parent_->shown_ : true);
}

Vec2 GameObject::WorldPosition() const {
    // Only positions add up; an ancestor's scale and rotation do not move its children here.
    Vec2 p = position;
    for (const GameObject* o = parent_; o; o = o->parent_) {
        p.x += o->position.x;
        p.y += o->position.y;
    }
    return p;
}

GameObject* GameObject::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        // Among children of the same name the first one wins. An empty path returns this object
        // itself.
        for (const auto& child : node->children_)
            if (!child->destroying_ && child->name_ == part) {
                next = child.get();
                break;
            }
        if (!next)
            return nullptr;
        node = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(node);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    // Must be read before the component is moved into the list below.
    if (component->Drawn() != DrawnKind::None)
        ++drawn_;
    if (component->TicksEachFrame() || component->Drawn() != DrawnKind::None)
        world_->ShapeChanged();
    components_.push_back(std::move(component));
}

ObjectRef::ObjectRef(const GameObject* object) {
    if (object) {
        world_ = object->world_;
        slot_ = object->slot_;
        generation_ = object->generation_;
    }
}

GameObject* ObjectRef::Get() const {
    if (!world_)
        return nullptr;
    // The generation goes with the slot so the world can tell this object from another one in the
    // same slot.
    GameObject* o = world_->Resolve(slot_, generation_);
    return o && !o->IsBeingDestroyed() ? o : nullptr;
}

GameObject& ObjectRef::operator*() const {
    GameObject* o = Get();
    if (!o)
        throw Error("reference to a missing or destroyed object");
    return *o;
}

} // namespace engine
