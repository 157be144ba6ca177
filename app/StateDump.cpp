/*
 * Turns live game objects and classes into JSON, and writes JSON values back into them. Reading
 * starts at DumpClass or DumpObject, with Shape deciding how references appear, and Navigate picks
 * a value out of the result by path. Writing starts at SetAtPath, which finds a field and hands
 * the rest of the path to SetSlot; where a reference leads to an object, SetOnObject takes over.
 * Both directions spell out their member names separately, so renaming one in the dump means
 * renaming it for writing too.
 */
#include "app/StateDump.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Particles.h"
#include "engine/Registry.h"

namespace app {

using nlohmann::json;

namespace {
// Declared ahead because Shape calls it, while its body needs kShape, an instance of Shape.
json PlainFields(engine::Behaviour& behaviour);

// References show the object they point at; a behaviour adds its class and its plain fields.
class Shape : public engine::StateShape {
public:
    json Object(const engine::GameObject& object) const override { return DumpObject(object); }
    json Component(const engine::Component& component) const override {
        // The cast drops const because instanceFields takes a mutable behaviour: the same visitor
        // serves FieldWriter, which reads, and FieldFinder, whose slots are written through.
        auto* behaviour = dynamic_cast<engine::Behaviour*>(const_cast<engine::Component*>(&component));
        if (!behaviour)
            return DumpObject(component.Object());
        json shape = DumpObject(behaviour->Object());
        shape["class"] = behaviour->Class().name;
        // The fields are merged in last, so one that shares a name with an object member, such as
        // x, replaces it in the dump.
        json fields = PlainFields(*behaviour);
        for (auto& [key, value] : fields.items())
            shape[key] = value;
        return shape;
    }
};
const Shape kShape;

json PlainFields(engine::Behaviour& behaviour) {
    json fields = json::object();
    // A class without an instance visitor gives an empty object, not null.
    if (behaviour.Class().instanceFields) {
        engine::FieldWriter writer(fields, kShape, true);
        behaviour.Class().instanceFields(behaviour, writer);
    }
    return fields;
}

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

// Uses the same visitor as the dump, so fields are found under the names they are dumped with. The
// slot refers to the live behaviour's own field; writing through it changes the game.
std::optional<engine::FieldSlot> FindInstanceField(engine::Behaviour& b, std::string_view name) {
    engine::FieldFinder find(name);
    if (b.Class().instanceFields)
        b.Class().instanceFields(b, find);
    return find.found;
}

void SetOnObject(engine::GameObject& o, const std::vector<std::string>& path, size_t at, const json& value);

// Follows the path from a field through records, lists and references, and writes at its end.
void SetSlot(engine::FieldSlot slot, const std::vector<std::string>& path, size_t at, const json& value) {
    // Each turn uses one segment: slot is what has been reached, path[at] the next step. For
    // C.cells.3, SetAtPath finds cells and calls with at = 2; member("3") gives the element's
    // slot, at becomes 3, the path's size, and fromJson writes the value.
    for (;; ++at) {
        const engine::FieldType& type = *slot.type;
        // References are handled before the end-of-path test, so a path that stops at one fails in
        // SetOnObject: the object's members can be set, but the reference cannot be pointed
        // elsewhere.
        if (type.target) {
            engine::PathTarget target = type.target(slot.value);
            // A behaviour reference shows its plain fields at the top, beside its object's.
            auto* b = dynamic_cast<engine::Behaviour*>(target.component);
            // A field that is missing or not plain falls through to the object below. There it can
            // still be reached by putting the behaviour's class name in the path.
            if (b && at < path.size())
                if (auto field = FindInstanceField(*b, path[at]); field && field->type->plain)
                    return SetSlot(*field, path, at + 1, value);
            return SetOnObject(*target.object, path, at, value);
        }
        // At the end of the path the type needs fromJson to take a whole value; before it, the
        // type needs member to go deeper.
        if (at == path.size()) {
            if (!type.fromJson)
                Fail("it cannot be replaced; set one of its members");
            return type.fromJson(slot.value, value);
        }
        if (!type.member)
            Fail("a value has no members");
        slot = type.member(slot.value, path[at]);
    }
}

size_t Index(const std::string& segment, size_t size) {
    size_t index = 0;
    auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
    // The whole segment must be digits: "3x", "-1" and an empty segment are refused, not read in
    // part.
    if (ec != std::errc() || end != segment.data() + segment.size())
        Fail("'" + segment + "' is not an index");
    if (index >= size)
        Fail("index " + segment + " is out of range");
    return index;
}

// Unlike the shortcut in SetSlot, this accepts fields that are not plain. It uses one segment for
// the field's name and leaves the rest to SetSlot.
void SetBehaviourField(engine::Behaviour& b, const std::vector<std::string>& path, size_t at,
                       const json& value) {
    if (at >= path.size())
        Fail("a behaviour cannot be replaced");
    auto field = FindInstanceField(b, path[at]);
    if (!field)
        Fail(b.Class().name + " has no field '" + path[at] + "'");
    SetSlot(*field, path, at + 1, value);
}

void SetOnObject(engine::GameObject& o, const std::vector<std::string>& path, size_t at, const json& value) {
    using engine::ValueFromJson;
    if (at >= path.size())
        Fail("an object cannot be replaced; set one of its members");
    const std::string& m = path[at];
    bool last = at + 1 == path.size();
    // A child takes two segments, the word and its index, hence at + 2: children.0.x sets x on the
    // first child. Having ruled out last, path[at + 1] exists.
    if (m == "children") {
        if (last)
            Fail("the children cannot be replaced");
        SetOnObject(*o.Child(Index(path[at + 1], o.ChildCount())), path, at + 2, value);
        return;
    }
    // These members are single values, so they count only as the final segment. Those that belong
    // to a component also need the object to have it; otherwise the search goes on to the
    // behaviours and ends in the failure below.
    if (last) {
        if (m == "active")
            return o.SetActive(ValueFromJson<bool>(value));
        if (m == "x") {
            o.position.x = ValueFromJson<float>(value);
            return;
        }
        if (m == "y") {
            o.position.y = ValueFromJson<float>(value);
            return;
        }
        if (m == "fill" && o.Get<engine::Image>())
            return o.Get<engine::Image>()->SetFill(ValueFromJson<float>(value));
        if (m == "picture" && o.Get<engine::Image>()) {
            o.Get<engine::Image>()->picture = ValueFromJson<engine::Picture>(value);
            return;
        }
        if (m == "text" && o.Get<engine::Label>()) {
            o.Get<engine::Label>()->text = ValueFromJson<std::string>(value);
            return;
        }
        if (m == "interactable" && o.Get<engine::Button>()) {
            o.Get<engine::Button>()->interactable = ValueFromJson<bool>(value);
            return;
        }
        if (m == "enabled" && o.Get<engine::Animator>())
            return o.Get<engine::Animator>()->SetEnabled(ValueFromJson<bool>(value));
    }
    for (const auto& c : o.Components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && b->Class().name == m)
            return SetBehaviourField(*b, path, at + 1, value);
    Fail("object '" + o.Name() + "' has no settable '" + m + "'");
}
} // namespace

json DumpObject(const engine::GameObject& o) {
    json shape = {{"name", o.Name()},
                  {"active", o.ActiveSelf()},
                  {"x", FloatJson(o.position.x)},
                  {"y", FloatJson(o.position.y)}};
    json children = json::array();
    // Children are dumped whole by recursion, so the result covers the entire subtree.
    for (size_t i = 0; i < o.ChildCount(); ++i)
        children.push_back(DumpObject(*o.Child(i)));
    shape["children"] = std::move(children);
    for (const auto& c : o.Components()) {
        // Built-in components put their members straight into the object's own, while a behaviour
        // gets a nested object under its class name. Component types not listed here leave no
        // trace in the dump.
        if (auto* image = dynamic_cast<engine::Image*>(c.get())) {
            shape["fill"] = FloatJson(image->Fill());
            // An empty name is written as null, so "no picture" reads differently from a name;
            // state and clip follow the same rule.
            shape["picture"] = image->picture.name.empty() ? json(nullptr) : json(image->picture.name);
            shape["material"] = image->material ? json(*image->material) : json(nullptr);
        } else if (auto* label = dynamic_cast<engine::Label*>(c.get())) {
            shape["text"] = label->text;
        } else if (auto* button = dynamic_cast<engine::Button*>(c.get())) {
            shape["interactable"] = button->interactable;
        } else if (auto* animator = dynamic_cast<engine::Animator*>(c.get())) {
            shape["enabled"] = animator->Enabled();
            shape["state"] = animator->State().empty() ? json(nullptr) : json(animator->State());
        } else if (auto* audio = dynamic_cast<engine::AudioSource*>(c.get())) {
            shape["clip"] = audio->clip.name.empty() ? json(nullptr) : json(audio->clip.name);
            shape["playing"] = audio->IsPlaying();
        } else if (auto* particles = dynamic_cast<engine::Particles*>(c.get())) {
            shape["particles"] = {{"playing", particles->IsPlaying()}, {"plays", particles->PlayCount()}};
        } else if (auto* behaviour = dynamic_cast<engine::Behaviour*>(c.get())) {
            shape[behaviour->Class().name] = PlainFields(*behaviour);
        }
    }
    return shape;
}

json DumpClass(const engine::ClassInfo& info) {
    if (!info.classFields && info.instances.empty())
        return nullptr;
    json member = json::object();
    // One writer fills member for both visitors, so class-wide fields and those of a single
    // instance stand side by side and a path needs no extra segment between them.
    engine::FieldWriter writer(member, kShape, false);
    if (info.classFields)
        info.classFields(writer);
    if (info.instances.size() == 1 && info.instanceFields) {
        info.instanceFields(*info.instances.front(), writer);
    } else if (info.instances.size() > 1) {
        // With several instances no one of them stands for the class, so only the count is given:
        // three give "instances": 3.
        member["instances"] = info.instances.size();
    }
    return member;
}

void SetAtPath(const engine::ClassInfo& info, const std::vector<std::string>& path, const json& value) {
    // path[0] stands for the class, already given as info, and path[1] is the field, so fewer than
    // two segments name nothing to set.
    if (path.size() < 2)
        Fail("name a field of " + info.name);
    engine::FieldFinder find(path[1]);
    if (info.classFields)
        info.classFields(find);
    // Class-wide fields are tried first. Instance fields count only when exactly one instance is
    // alive, the same rule DumpClass follows.
    if (!find.found && info.instances.size() == 1 && info.instanceFields)
        info.instanceFields(*info.instances.front(), find);
    if (!find.found)
        Fail(info.name + " has no field '" + path[1] + "'" +
             (info.instances.empty() && info.instanceFields ? " (no live instance)" : ""));
    try {
        SetSlot(*find.found, path, 2, value);
    } catch (const engine::ValueError& e) {
        // Name the element of a list written whole, which the reason alone leaves out.
        Fail(e.At().empty() ? e.what() : "element " + e.At() + ": " + e.what());
    }
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that the text after the last dot counts even when it is empty: "a.b" gives
    // two parts, "a." gives "a" and an empty one, and an empty path gives one empty part.
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string_view::npos)
            dot = path.size();
        parts.emplace_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

json Navigate(const json& root, const std::vector<std::string>& path, size_t from) {
    // Walking by pointer avoids copying whole subtrees at each step; only the value found is
    // copied.
    const json* node = &root;
    for (size_t i = from; i < path.size(); ++i) {
        const std::string& part = path[i];
        if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end())
                return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            // length is an answer only as the last segment. In an object it has no special meaning
            // and is looked up like any other member.
            if (part == "length")
                return i + 1 == path.size() ? json(node->size()) : json(nullptr);
            size_t index = 0;
            auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
            // Accepts the same indexes as Index, but answers null where Index throws.
            if (ec != std::errc() || end != part.data() + part.size() || index >= node->size())
                return nullptr;
            node = &(*node)[index];
        } else if (node->is_string() && part == "length" && i + 1 == path.size()) {
            // Counts bytes of UTF-8, not characters: "é" has length 2.
            return node->get<std::string>().size();
        } else {
            return nullptr;
        }
    }
    return *node;
}

} // namespace app
