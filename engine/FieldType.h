#pragma once
// What every field type offers, as one table of functions: to JSON, from JSON (for `set` and operation
// arguments), from layout data, and the steps of a path into it. Each C++ type fills its table from
// its codec (engine/FieldCodec.h); the layout loader, the dump and `set` only loop over the tables.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Component;
class GameObject;

// How the state shows what a reference points at; the scenario runner supplies the shape.
class StateShape {
public:
    virtual nlohmann::json Object(const GameObject& object) const = 0;
    virtual nlohmann::json Component(const Component& component) const = 0;

protected:
    ~StateShape() = default;
};

// What binding from layout data needs beyond the JSON value; the layout loader supplies it.
class LayoutBinding {
public:
    // The object a layout path names; throws ValueError when the value is no path or names nothing.
    virtual GameObject& ObjectAt(const nlohmann::json& path) = 0;
    // Throws ValueError unless the data folder's `folder` holds a file of that name.
    virtual void CheckFile(const char* folder, const std::string& name) = 0;

protected:
    ~LayoutBinding() = default;
};

// Where a path goes on from a reference: the object, and the component when it names one.
struct PathTarget {
    GameObject* object;
    Component* component;
};

struct FieldType;

// One field's value and its type's table.
struct FieldSlot {
    const FieldType* type;
    void* value;

    // The value as a T, or null when the field holds something else.
    template <class T> T* As() const;
};

// A null entry is an operation the type does not offer.
struct FieldType {
    // Neither a reference nor a record: shown with a behaviour wherever its object is shown.
    bool plain;
    nlohmann::json (*toJson)(const void* value, const StateShape& shape);
    void (*fromJson)(void* value, const nlohmann::json& json);
    void (*fromLayout)(void* value, const nlohmann::json& json, LayoutBinding& layout);
    // A record's field or a list's element named by one step of a path; throws ValueError.
    FieldSlot (*member)(void* value, std::string_view step);
    // A reference's target; throws ValueError when it is empty.
    PathTarget (*target)(void* value);
    // The value as a plain record's member: records with their fields in listing order, lists as
    // arrays. Null for what refers to screen objects, which a plain record never holds.
    nlohmann::ordered_json (*toRecordJson)(const void* value);
};

enum FieldFlags : unsigned {
    NoFlags = 0,
    FromLayout = 1, // bound from the screen's layout data, which must give it
    Optional = 2,   // with FromLayout: the layout may leave the code's default
};

struct FieldInfo {
    const char* name;
    FieldSlot slot;
    unsigned flags;
};

template <class T> const FieldType& TypeOf();
template <class R> const FieldType& ReadOnlyTypeOf();

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const FieldInfo& field) = 0;

    template <class T> void operator()(const char* name, T& field, unsigned flags = NoFlags) {
        Visit(FieldInfo{name, FieldSlot{&TypeOf<T>(), &field}, flags});
    }
    // A value the game computes (a price from its factors): shown, never written. The slot lives for
    // this visit only, which its read-only table never outlasts.
    template <class R> void operator()(const char* name, R (&compute)(), unsigned flags = NoFlags) {
        R value = compute();
        Visit(FieldInfo{name, FieldSlot{&ReadOnlyTypeOf<R>(), &value}, flags});
    }
};

// Finds a field of a listing by name.
class FieldFinder : public FieldVisitor {
public:
    explicit FieldFinder(std::string_view name) : name_(name) {}
    void Visit(const FieldInfo& field) override;
    std::optional<FieldSlot> found;

private:
    std::string_view name_;
};

// Writes a listing's fields into a JSON object; with plainOnly, only the plain ones.
class FieldWriter : public FieldVisitor {
public:
    FieldWriter(nlohmann::json& out, const StateShape& shape, bool plainOnly)
        : out_(out), shape_(shape), plainOnly_(plainOnly) {}
    void Visit(const FieldInfo& field) override;

private:
    nlohmann::json& out_;
    const StateShape& shape_;
    bool plainOnly_;
};

template <class T> T* FieldSlot::As() const {
    return type == &TypeOf<T>() ? static_cast<T*>(value) : nullptr;
}

} // namespace engine
