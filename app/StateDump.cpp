#include "app/StateDump.h"

#include <charconv>
#include <cmath>
#include <limits>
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
template <class T> json ShortestJson(T value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double shortest = 0;
    std::from_chars(buffer, end, shortest);
    if (shortest == std::floor(shortest) && std::abs(shortest) < 9e15)
        return static_cast<int64_t>(shortest);
    return shortest;
}

bool IsPlain(const engine::FieldPtr& ptr) {
    return !std::holds_alternative<engine::ObjectRef*>(ptr) &&
           !std::holds_alternative<std::vector<engine::ObjectRef>*>(ptr) &&
           !std::holds_alternative<engine::ComponentRefBase*>(ptr) &&
           !std::holds_alternative<engine::RecordField>(ptr) &&
           !std::holds_alternative<engine::RecordListField>(ptr);
}

json DumpBehaviourRef(const engine::Behaviour& behaviour);

json ValueOf(const engine::FieldPtr& field);

// Collects fields into a JSON object; only the plain ones where references would nest too deep.
class DumpVisitor : public engine::FieldVisitor {
public:
    DumpVisitor(json& out, bool plainOnly) : out_(out), plainOnly_(plainOnly) {}
    void Visit(const engine::FieldInfo& f) override {
        if (plainOnly_ && !IsPlain(f.ptr))
            return;
        out_[f.name] = ValueOf(f.ptr);
    }

private:
    json& out_;
    bool plainOnly_;
};

json ValueOf(const engine::FieldPtr& field) {
    return std::visit(
        [](auto ptr) -> json {
            using P = decltype(ptr);
            using T = std::remove_pointer_t<P>;
            if constexpr (std::is_same_v<P, engine::EnumField>) {
                int v = ptr.get(ptr.value);
                return v >= 0 && static_cast<size_t>(v) < ptr.names.size() ? json(ptr.names[v]) : json(v);
            } else if constexpr (std::is_same_v<P, engine::RecordField>) {
                if (!ptr.present(ptr.value))
                    return nullptr;
                json record = json::object();
                DumpVisitor inner(record, false);
                ptr.fields(ptr.value, inner);
                return record;
            } else if constexpr (std::is_same_v<P, engine::RecordListField>) {
                if (!ptr.present(ptr.value))
                    return nullptr;
                json records = json::array();
                for (size_t i = 0; i < ptr.size(ptr.value); ++i) {
                    json record = json::object();
                    DumpVisitor inner(record, false);
                    ptr.fields(ptr.value, i, inner);
                    records.push_back(std::move(record));
                }
                return records;
            } else if constexpr (std::is_same_v<T, float>) {
                return FloatJson(*ptr);
            } else if constexpr (std::is_same_v<T, double>) {
                return DoubleJson(*ptr);
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                json a = json::array();
                for (float v : *ptr)
                    a.push_back(FloatJson(v));
                return a;
            } else if constexpr (std::is_same_v<T, engine::Picture> || std::is_same_v<T, engine::Clip>) {
                return ptr->name.empty() ? json(nullptr) : json(ptr->name);
            } else if constexpr (std::is_same_v<T, std::vector<engine::Picture>> ||
                                 std::is_same_v<T, std::vector<engine::Clip>>) {
                json a = json::array();
                for (const auto& v : *ptr)
                    a.push_back(v.name);
                return a;
            } else if constexpr (std::is_same_v<T, engine::ObjectRef>) {
                const engine::GameObject* o = ptr->Get();
                return o ? DumpObject(*o) : json(nullptr);
            } else if constexpr (std::is_same_v<T, std::vector<engine::ObjectRef>>) {
                json a = json::array();
                for (const auto& ref : *ptr) {
                    const engine::GameObject* o = ref.Get();
                    a.push_back(o ? DumpObject(*o) : json(nullptr));
                }
                return a;
            } else if constexpr (std::is_same_v<T, engine::ComponentRefBase>) {
                engine::Component* c = ptr->RawComponent();
                if (!c)
                    return nullptr;
                if (auto* b = dynamic_cast<engine::Behaviour*>(c))
                    return DumpBehaviourRef(*b);
                return DumpObject(c->Object());
            } else if constexpr (std::is_same_v<T, std::atomic<bool>>) {
                return ptr->load();
            } else if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                                 std::is_same_v<T, std::optional<std::vector<int32_t>>>) {
                return *ptr ? json(**ptr) : json(nullptr);
            } else {
                return json(*ptr);
            }
        },
        field);
}

json PlainFields(engine::Behaviour& behaviour) {
    json fields = json::object();
    if (behaviour.Class().instanceFields) {
        DumpVisitor visitor(fields, true);
        behaviour.Class().instanceFields(behaviour, visitor);
    }
    return fields;
}

json DumpBehaviourRef(const engine::Behaviour& behaviour) {
    auto& b = const_cast<engine::Behaviour&>(behaviour);
    json shape = DumpObject(b.Object());
    shape["class"] = b.Class().name;
    json fields = PlainFields(b);
    for (auto& [key, value] : fields.items())
        shape[key] = value;
    return shape;
}

// Finds a field of a class or instance by name and hands it to a callback.
class FindVisitor : public engine::FieldVisitor {
public:
    explicit FindVisitor(std::string_view name) : name_(name) {}
    void Visit(const engine::FieldInfo& f) override {
        if (!found_ && name_ == f.name)
            found_ = f.ptr;
    }
    std::optional<engine::FieldPtr> found_;

private:
    std::string_view name_;
};

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

template <class T> T Expect(const json& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean())
            Fail("expected true or false");
        return v.get<bool>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max())
            Fail("expected a 32-bit integer");
        return v.get<int32_t>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number())
            Fail("expected a number");
        return v.get<T>();
    } else {
        if (!v.is_string())
            Fail("expected a string");
        return v.get<std::string>();
    }
}

void SetOnObject(engine::GameObject& o, const std::vector<std::string>& path, size_t at, const json& value);
void SetField(const engine::FieldPtr& field, const std::vector<std::string>& path, size_t at,
              const json& value);

size_t Index(const std::string& segment, size_t size) {
    size_t index = 0;
    auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
    if (ec != std::errc() || end != segment.data() + segment.size())
        Fail("'" + segment + "' is not an index");
    if (index >= size)
        Fail("index " + segment + " is out of range");
    return index;
}

void SetBehaviourField(engine::Behaviour& b, const std::vector<std::string>& path, size_t at,
                       const json& value) {
    if (at >= path.size())
        Fail("a behaviour cannot be replaced");
    FindVisitor find(path[at]);
    if (b.Class().instanceFields)
        b.Class().instanceFields(b, find);
    if (!find.found_)
        Fail(b.Class().name + " has no field '" + path[at] + "'");
    SetField(*find.found_, path, at + 1, value);
}

void SetOnObject(engine::GameObject& o, const std::vector<std::string>& path, size_t at, const json& value) {
    if (at >= path.size())
        Fail("an object cannot be replaced; set one of its members");
    const std::string& m = path[at];
    bool last = at + 1 == path.size();
    if (m == "children") {
        if (last)
            Fail("the children cannot be replaced");
        SetOnObject(*o.Child(Index(path[at + 1], o.ChildCount())), path, at + 2, value);
        return;
    }
    if (last) {
        if (m == "active")
            return o.SetActive(Expect<bool>(value));
        if (m == "x") {
            o.position.x = Expect<float>(value);
            return;
        }
        if (m == "y") {
            o.position.y = Expect<float>(value);
            return;
        }
        if (m == "fill" && o.Get<engine::Image>())
            return o.Get<engine::Image>()->SetFill(Expect<float>(value));
        if (m == "picture" && o.Get<engine::Image>()) {
            o.Get<engine::Image>()->picture.name = Expect<std::string>(value);
            return;
        }
        if (m == "text" && o.Get<engine::Label>()) {
            o.Get<engine::Label>()->text = Expect<std::string>(value);
            return;
        }
        if (m == "interactable" && o.Get<engine::Button>()) {
            o.Get<engine::Button>()->interactable = Expect<bool>(value);
            return;
        }
        if (m == "enabled" && o.Get<engine::Animator>())
            return o.Get<engine::Animator>()->SetEnabled(Expect<bool>(value));
    }
    for (const auto& c : o.Components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && b->Class().name == m)
            return SetBehaviourField(*b, path, at + 1, value);
    Fail("object '" + o.Name() + "' has no settable '" + m + "'");
}

void SetField(const engine::FieldPtr& field, const std::vector<std::string>& path, size_t at,
              const json& value) {
    bool here = at >= path.size();
    std::visit(
        [&](auto ptr) {
            using P = decltype(ptr);
            using T = std::remove_pointer_t<P>;
            if constexpr (std::is_same_v<P, engine::EnumField>) {
                if (!here)
                    Fail("an enumeration has no members");
                std::string name = Expect<std::string>(value);
                for (size_t i = 0; i < ptr.names.size(); ++i)
                    if (name == ptr.names[i])
                        return ptr.set(ptr.value, static_cast<int>(i));
                Fail("'" + name + "' is not one of the enumeration's names");
            } else if constexpr (std::is_same_v<P, engine::RecordField>) {
                if (here)
                    Fail("a record cannot be replaced; set one of its fields");
                if (!ptr.present(ptr.value))
                    Fail("the record is absent");
                FindVisitor find(path[at]);
                ptr.fields(ptr.value, find);
                if (!find.found_)
                    Fail("the record has no field '" + path[at] + "'");
                SetField(*find.found_, path, at + 1, value);
            } else if constexpr (std::is_same_v<P, engine::RecordListField>) {
                Fail("a list of records is built by the game and cannot be set");
            } else if constexpr (std::is_same_v<T, engine::ObjectRef>) {
                if (!*ptr)
                    Fail("the reference is empty");
                SetOnObject(**ptr, path, at, value);
            } else if constexpr (std::is_same_v<T, std::vector<engine::ObjectRef>>) {
                if (here)
                    Fail("an array of objects cannot be replaced");
                engine::ObjectRef& ref = (*ptr)[Index(path[at], ptr->size())];
                if (!ref)
                    Fail("the reference is empty");
                SetOnObject(*ref, path, at + 1, value);
            } else if constexpr (std::is_same_v<T, engine::ComponentRefBase>) {
                engine::Component* c = ptr->RawComponent();
                if (!c)
                    Fail("the reference is empty");
                if (auto* b = dynamic_cast<engine::Behaviour*>(c)) {
                    // A behaviour reference shows its plain fields at the top, beside its object's.
                    FindVisitor find(here ? "" : path[at]);
                    if (b->Class().instanceFields)
                        b->Class().instanceFields(*b, find);
                    if (find.found_ && IsPlain(*find.found_))
                        return SetField(*find.found_, path, at + 1, value);
                }
                SetOnObject(c->Object(), path, at, value);
            } else if constexpr (std::is_same_v<T, std::atomic<bool>>) {
                if (!here)
                    Fail("a flag has no members");
                ptr->store(Expect<bool>(value));
            } else if constexpr (std::is_same_v<T, engine::Picture> || std::is_same_v<T, engine::Clip>) {
                if (!here)
                    Fail("a file name has no members");
                ptr->name = Expect<std::string>(value);
            } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                if (!here)
                    Fail("a text has no members");
                if (value.is_null())
                    ptr->reset();
                else
                    *ptr = Expect<std::string>(value);
            } else if constexpr (std::is_same_v<T, std::optional<std::vector<int32_t>>>) {
                if (here) {
                    if (value.is_null()) {
                        ptr->reset();
                        return;
                    }
                    if (!value.is_array())
                        Fail("expected an array or null");
                    std::vector<int32_t> values;
                    for (const auto& v : value)
                        values.push_back(Expect<int32_t>(v));
                    *ptr = std::move(values);
                } else {
                    if (!*ptr)
                        Fail("the array is null");
                    (**ptr)[Index(path[at], (*ptr)->size())] = Expect<int32_t>(value);
                }
            } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
                using E = typename T::value_type;
                if (here) {
                    if (!value.is_array())
                        Fail("expected an array");
                    T values;
                    for (const auto& v : value) {
                        if constexpr (std::is_same_v<E, engine::Picture> || std::is_same_v<E, engine::Clip>)
                            values.push_back(E{Expect<std::string>(v)});
                        else
                            values.push_back(Expect<E>(v));
                    }
                    *ptr = std::move(values);
                } else {
                    if (at + 1 != path.size())
                        Fail("an element has no members");
                    auto& element = (*ptr)[Index(path[at], ptr->size())];
                    if constexpr (std::is_same_v<E, engine::Picture> || std::is_same_v<E, engine::Clip>)
                        element.name = Expect<std::string>(value);
                    else
                        element = Expect<E>(value);
                }
            } else {
                if (!here)
                    Fail("a value has no members");
                *ptr = Expect<T>(value);
            }
        },
        field);
}
} // namespace

json FloatJson(float value) {
    return ShortestJson(value);
}
json DoubleJson(double value) {
    return ShortestJson(value);
}

json DumpObject(const engine::GameObject& o) {
    json shape = {{"name", o.Name()},
                  {"active", o.ActiveSelf()},
                  {"x", FloatJson(o.position.x)},
                  {"y", FloatJson(o.position.y)}};
    json children = json::array();
    for (size_t i = 0; i < o.ChildCount(); ++i)
        children.push_back(DumpObject(*o.Child(i)));
    shape["children"] = std::move(children);
    for (const auto& c : o.Components()) {
        if (auto* image = dynamic_cast<engine::Image*>(c.get())) {
            shape["fill"] = FloatJson(image->Fill());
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
    if (info.classFields) {
        DumpVisitor visitor(member, false);
        info.classFields(visitor);
    }
    if (info.instances.size() == 1 && info.instanceFields) {
        DumpVisitor visitor(member, false);
        info.instanceFields(*info.instances.front(), visitor);
    } else if (info.instances.size() > 1) {
        member["instances"] = info.instances.size();
    }
    return member;
}

void SetAtPath(const engine::ClassInfo& info, const std::vector<std::string>& path, const json& value) {
    if (path.size() < 2)
        Fail("name a field of " + info.name);
    FindVisitor find(path[1]);
    if (info.classFields)
        info.classFields(find);
    if (!find.found_ && info.instances.size() == 1 && info.instanceFields)
        info.instanceFields(*info.instances.front(), find);
    if (!find.found_)
        Fail(info.name + " has no field '" + path[1] + "'" +
             (info.instances.empty() && info.instanceFields ? " (no live instance)" : ""));
    SetField(*find.found_, path, 2, value);
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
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
    const json* node = &root;
    for (size_t i = from; i < path.size(); ++i) {
        const std::string& part = path[i];
        if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end())
                return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            if (part == "length")
                return i + 1 == path.size() ? json(node->size()) : json(nullptr);
            size_t index = 0;
            auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
            if (ec != std::errc() || end != part.data() + part.size() || index >= node->size())
                return nullptr;
            node = &(*node)[index];
        } else if (node->is_string() && part == "length" && i + 1 == path.size()) {
            return node->get<std::string>().size();
        } else {
            return nullptr;
        }
    }
    return *node;
}

} // namespace app
