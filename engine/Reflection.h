#pragma once
// Each game class lists its fields once, by name; the same list binds layout data, feeds the scenario
// runner's dump and `set`, and the debug overlay.
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/ObjectRef.h"

namespace engine {

class Component;
class GameObject;

struct Picture {
    std::string name; // file name under data/art
    bool operator==(const Picture&) const = default;
};

struct Clip {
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

struct EnumField {
    void* value;
    int (*get)(const void*);
    void (*set)(void*, int);
    std::span<const char* const> names;
};

class FieldVisitor;

template <class T>
concept HasValueType = requires {
    typename T::value_type;
};
// std::optional of a record that lists its fields.
template <class T>
concept OptionalRecord = HasValueType<T> && requires(typename T::value_type& r, FieldVisitor& v) {
    r.Fields(v);
};

// A record held by value that may be absent (the loaded profile).
struct RecordField {
    void* value;
    bool (*present)(const void*);
    void (*fields)(void*, FieldVisitor&);
};

// std::optional of a list of such records.
template <class T>
concept OptionalRecordList = HasValueType<T> && HasValueType<typename T::value_type> &&
    requires(typename T::value_type::value_type& r, FieldVisitor& v) {
    r.Fields(v);
};

// A list of records that may be absent as a whole (the achievement table).
struct RecordListField {
    void* value;
    bool (*present)(const void*);
    std::size_t (*size)(const void*);
    void (*fields)(void*, std::size_t index, FieldVisitor&);
};

using FieldPtr = std::variant<bool*, int32_t*, float*, double*, std::string*, std::optional<std::string>*,
                              Picture*, Clip*, std::vector<int32_t>*, std::optional<std::vector<int32_t>>*,
                              std::vector<float>*, std::vector<Picture>*, std::vector<Clip>*,
                              std::vector<std::string>*, ObjectRef*, std::vector<ObjectRef>*,
                              ComponentRefBase*, std::atomic<bool>*, EnumField, RecordField, RecordListField>;

enum FieldFlags : unsigned {
    NoFlags = 0,
    FromLayout = 1, // bound from the screen's layout data, which must give it
    Optional = 2,   // with FromLayout: the layout may leave the code's default
};

struct FieldInfo {
    const char* name;
    FieldPtr ptr;
    unsigned flags;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const FieldInfo& field) = 0;

    template <class T> void operator()(const char* name, T& field, unsigned flags = NoFlags) {
        Visit(FieldInfo{name, MakeFieldPtr(field), flags});
    }

private:
    template <class T> static FieldPtr MakeFieldPtr(T& field) {
        if constexpr (std::is_base_of_v<ComponentRefBase, T>) {
            return static_cast<ComponentRefBase*>(&field);
        } else if constexpr (std::is_enum_v<T>) {
            return EnumField{&field,
                             [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); },
                             [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); },
                             std::span<const char* const>(EnumNames<T>::names)};
        } else if constexpr (OptionalRecord<T>) {
            // std::optional<Record>
            return RecordField{&field, [](const void* p) { return static_cast<const T*>(p)->has_value(); },
                               [](void* p, FieldVisitor& v) { (**static_cast<T*>(p)).Fields(v); }};
        } else if constexpr (OptionalRecordList<T>) {
            return RecordListField{
                &field, [](const void* p) { return static_cast<const T*>(p)->has_value(); },
                [](const void* p) { return (**static_cast<const T*>(p)).size(); },
                [](void* p, std::size_t i, FieldVisitor& v) { (**static_cast<T*>(p))[i].Fields(v); }};
        } else {
            return &field;
        }
    }
};

} // namespace engine
