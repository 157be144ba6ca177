/*
 * Keeps the object tree in roots_ and each object's children_, which own the objects, beside a
 * slot table through which a slot and generation pair is checked before it yields a pointer.
 * Destroy only marks and queues; DestroyPending later hands the queue to DestroyNow, which does
 * the real removal. Creating or destroying an object moves shape_ on, and Ticking compares it to
 * know when its cached list is stale.
 */
#include "engine/World.h"

#include <algorithm>
#include <atomic>

#include "engine/Behaviour.h"
#include "engine/Registry.h"

namespace engine {

namespace {

// Each world counts its shapes in a range of its own (2^40 changes wide).
uint64_t FirstShape() {
    // The first world starts at 1 << 40 and the second at 2 << 40; neither equals the initial
    // tickingShape_, so the first call of Ticking builds the list.
    static std::atomic<uint64_t> worlds{0};
    return (worlds.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
}

} // namespace

World::World(Listener& listener) : listener_(listener), shape_(FirstShape()) {
    slots_.reserve(256);
    pendingDestroy_.reserve(32);
    ticking_.reserve(64);
}

// DestroyNow still reports each behaviour to listener_, so the listener must outlive the world.
World::~World() {
    while (!roots_.empty())
        DestroyNow(*roots_.back());
}

GameObject& World::Create(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), parent));
    GameObject& ref = *object;
    ++shape_;
    Register(ref);
    if (parent) {
        ref.shown_ = parent->shown_ && ref.active_;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    return ref;
}

Behaviour& World::AddBehaviour(GameObject& object, const ClassInfo& info) {
    auto behaviour = info.create();
    Behaviour& ref = *behaviour;
    ref.class_ = &info;
    object.Attach(std::move(behaviour));
    listener_.BehaviourAdded(ref);
    return ref;
}

void World::Register(GameObject& object) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].object = &object;
    object.slot_ = slot;
    object.generation_ = slots_[slot].generation;
}

void World::Unregister(GameObject& object) {
    Slot& s = slots_[object.slot_];
    // Raising the generation makes old handles fail: one holding slot 5, generation 1 resolves to
    // null once the slot is at 2, even after a new object takes slot 5.
    s.object = nullptr;
    ++s.generation;
    freeSlots_.push_back(object.slot_);
}

const std::vector<Component*>& World::Ticking() {
    if (tickingShape_ == shape_)
        return ticking_;
    ticking_.clear();
    ForEach([this](GameObject& o) {
        for (const auto& c : o.components_)
            if (c->TicksEachFrame())
                ticking_.push_back(c.get());
    });
    tickingShape_ = shape_;
    return ticking_;
}

GameObject* World::Resolve(uint32_t slot, uint32_t generation) const {
    if (slot >= slots_.size() || slots_[slot].generation != generation)
        return nullptr;
    return slots_[slot].object;
}

// For "A/B/C" the first live root named "A" searches for "B/C". A later root of the same name is
// not tried, even if that search finds nothing.
GameObject* World::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_)
        if (!root->destroying_ && root->name_ == first)
            return slash == std::string_view::npos ? root.get() : root->Find(path.substr(slash + 1));
    return nullptr;
}

void World::UpdateShown(GameObject& object, bool parentShown) {
    bool shown = parentShown && object.active_;
    bool changed = shown != object.shown_;
    // Stored before the listener is told, so a callback reads the new state.
    object.shown_ = shown;
    if (changed)
        for (const auto& c : object.components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                listener_.ShownChanged(*b, shown);
    for (const auto& child : object.children_)
        UpdateShown(*child, shown);
}

void World::MarkDestroying(GameObject& object) {
    object.destroying_ = true;
    for (const auto& child : object.children_)
        MarkDestroying(*child);
}

void World::Destroy(GameObject& object) {
    if (object.destroying_)
        return;
    // The whole subtree is marked, so a later Destroy of a child returns early and only the top
    // object is queued.
    MarkDestroying(object);
    pendingDestroy_.push_back(&object);
}

void World::DestroyPending() {
    // Destroying one object may ask for more; take them in rounds.
    while (!pendingDestroy_.empty()) {
        GameObject* o = pendingDestroy_.back();
        pendingDestroy_.pop_back();
        DestroyNow(*o);
    }
}

void World::DestroyNow(GameObject& object) {
    // Children first, last to first, so every behaviour sees its parent until it goes.
    while (!object.children_.empty())
        DestroyNow(*object.children_.back());
    for (auto it = object.components_.rbegin(); it != object.components_.rend(); ++it)
        if (auto* b = dynamic_cast<Behaviour*>(it->get()))
            listener_.BehaviourRemoved(*b);
    // A child queued before its parent is still in the list when the parent, popped first, takes
    // it down; erasing it here leaves no dangling pointer.
    std::erase(pendingDestroy_, &object);
    // ticking_ may hold pointers into this object, so the next call of Ticking must list afresh.
    ++shape_;
    Unregister(object);
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    if (it != siblings.end())
        siblings.erase(it); // frees the object
}

void World::DestroyScreenObjects() {
    // Backwards, so erasing root i does not shift the roots still to be visited. Only the root's
    // own flag counts; its children share its fate.
    for (size_t i = roots_.size(); i-- > 0;)
        if (!roots_[i]->survivesScreenChange)
            DestroyNow(*roots_[i]);
}

} // namespace engine
