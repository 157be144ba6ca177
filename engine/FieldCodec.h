/*
 * Turns typed fields into tables of plain functions, so that code holding just a FieldType and an
 * untyped pointer can show, set, bind or step into a field. Concepts ask a codec which operations
 * it has, MakeFieldType leaves a null entry for those it lacks, and TypeOf keeps one table per
 * type. Codecs of lists and optional values call the codec of what they hold, so abilities and
 * limits pass outward through nesting. Bad input is reported as ValueError, to which lists add the
 * index on the way out. Record JSON takes a second path, RecordJsonOf, which keeps field order and
 * needs no StateShape.
 */
#pragma once
// Each C++ field type, described once: `Codec<T>` says how T is shown (ToJson), read from a JSON value
// (FromJson, which `set` and operation arguments use), bound from layout data when that needs more than
// the JSON value (FromLayout), and how a path steps into it (Member, Target). A codec leaves out what
// its type does not offer. Lists, optional values, records and enumerations are described once for
// all of their kinds, so a new field type is one codec here.
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Error.h"
#include "engine/FieldType.h"
#include "engine/FieldValues.h"
#include "engine/JsonNumber.h"
#include "engine/ObjectRef.h"

namespace engine {

// Left undefined on purpose: a type without a codec fails to compile when its FieldType is built,
// instead of getting some default treatment. A specialization must be visible before a concept
// below first asks about its type, since the answer is then fixed.
template <class T> struct Codec;

// Tests that the call compiles, so a FromJson hidden by its own requires clause counts as missing.
template <class T>
concept ReadsJson = requires(T& value, const nlohmann::json& json) {
    Codec<T>::FromJson(value, json);
};
// True for types whose layout form needs the LayoutBinding, such as references to objects and
// names of files.
template <class T>
concept ReadsLayout = requires(T& value, const nlohmann::json& json, LayoutBinding& layout) {
    Codec<T>::FromLayout(value, json, layout);
};
// Lets a path go one step further into a value, by field name or list index.
template <class T>
concept HasMembers = requires(T& value, std::string_view step) {
    Codec<T>::Member(value, step);
};
// Holds for values that lead to a screen object, where a path leaves the field and goes on from
// that object.
template <class T>
concept IsReference = requires(T& value) {
    Codec<T>::Target(value);
};
// A type with neither reader, such as a record, gets no fromLayout entry in its table.
template <class T>
concept BindsFromLayout = ReadsJson<T> || ReadsLayout<T>;

// Layout data binds with the layout's own rule where the type has one, and as `set` reads otherwise.
template <class T> void BindFromLayout(T& value, const nlohmann::json& json, LayoutBinding& layout) {
    // The layout rule is asked for first because a type may offer both readers; an asset read
    // through FromJson would skip its file check.
    if constexpr (ReadsLayout<T>)
        Codec<T>::FromLayout(value, json, layout);
    else
        Codec<T>::FromJson(value, json);
}

// A value of T read from JSON by T's codec; throws ValueError with the reason.
template <ReadsJson T> T ValueFromJson(const nlohmann::json& json) {
    // T must be default constructible. A refused value throws before anything reaches the caller.
    T value{};
    Codec<T>::FromJson(value, json);
    return value;
}

// Takes JSON true and false alone; 0, 1 and the string "true" are refused.
template <> struct Codec<bool> {
    // In each codec, plain promises that ToJson leaves its StateShape argument alone. RecordJsonOf
    // relies on that when it passes a NoShape.
    static constexpr bool plain = true;
    static nlohmann::json ToJson(bool value, const StateShape&) { return value; }
    static void FromJson(bool& value, const nlohmann::json& json) {
        if (!json.is_boolean())
            throw ValueError("expected true or false");
        value = json.get<bool>();
    }
};

template <> struct Codec<int32_t> {
    static constexpr bool plain = true;
    static nlohmann::json ToJson(int32_t value, const StateShape&) { return value; }
    static void FromJson(int32_t& value, const nlohmann::json& json) {
        constexpr int64_t low = std::numeric_limits<int32_t>::min();
        constexpr int64_t high = std::numeric_limits<int32_t>::max();
        // Unsigned numbers are compared as such first, because one beyond the int64_t range would
        // wrap when read as signed: 18446744073709551615 would become -1 and pass. So 2147483647
        // is taken and 2147483648 refused. A number written as 3.0 is a float in JSON terms and is
        // refused too.
        bool fits = json.is_number_unsigned() ? json.get<uint64_t>() <= static_cast<uint64_t>(high)
                                              : json.is_number_integer() && json.get<int64_t>() >= low &&
                                                    json.get<int64_t>() <= high;
        if (!fits)
            throw ValueError("expected a 32-bit integer");
        value = json.get<int32_t>();
    }
};

template <class F>
requires std::is_floating_point_v<F>
struct Codec<F> {
    static constexpr bool plain = true;
    static nlohmann::json ToJson(F value, const StateShape&) {
        if constexpr (std::is_same_v<F, float>)
            return FloatJson(value);
        else
            return DoubleJson(static_cast<double>(value));
    }
    static void FromJson(F& value, const nlohmann::json& json) {
        if (!json.is_number())
            throw ValueError("expected a number");
        // JSON holds doubles: one beyond a float's range would turn infinite.
        const double number = json.get<double>();
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused as well. 1e39 is beyond a float, whose largest value is about 3.4e38, but fits a
        // double.
        if (!(std::abs(number) <= static_cast<double>(std::numeric_limits<F>::max())))
            throw ValueError("a number beyond the range of a " + std::to_string(sizeof(F) * 8) +
                             "-bit float");
        value = static_cast<F>(number);
    }
};

template <> struct Codec<std::string> {
    static constexpr bool plain = true;
    static nlohmann::json ToJson(const std::string& value, const StateShape&) { return value; }
    static void FromJson(std::string& value, const nlohmann::json& json) {
        if (!json.is_string())
            throw ValueError("expected a string");
        value = json.get<std::string>();
    }
};

// Written from another thread (analytics readiness), read and set as a plain flag.
template <> struct Codec<std::atomic<bool>> {
    static constexpr bool plain = true;
    static nlohmann::json ToJson(const std::atomic<bool>& value, const StateShape&) { return value.load(); }
    // The value is checked as an ordinary bool first, so a refused one never touches the flag
    // other threads see.
    static void FromJson(std::atomic<bool>& value, const nlohmann::json& json) {
        value.store(ValueFromJson<bool>(json));
    }
};

// Relies on names being listed by value: names[i] belongs to the enumerator equal to i, so
// enumerators must run from 0 without gaps in the order of the list.
template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static constexpr bool plain = true;
    static nlohmann::json ToJson(E value, const StateShape&) {
        const auto& names = EnumNames<E>::names;
        int index = static_cast<int>(value);
        // A value without a name is shown as its number: with three names, 1 gives the second name
        // and 5 gives 5. FromJson does not take such a number back.
        return index >= 0 && static_cast<std::size_t>(index) < std::size(names) ? nlohmann::json(names[index])
                                                                                : nlohmann::json(index);
    }
    static void FromJson(E& value, const nlohmann::json& json) {
        const auto& names = EnumNames<E>::names;
        // Names must match exactly, case included. Anything that is not a string falls through to
        // the same error as an unknown name.
        if (json.is_string())
            for (std::size_t i = 0; i < std::size(names); ++i)
                if (json.get<std::string>() == names[i]) {
                    value = static_cast<E>(i);
                    return;
                }
        throw ValueError("expected one of the enumeration's names");
    }
};

// A file of the data folder (a picture, a sound), named without its folder; none is an empty name.
template <class A>
requires requires(A& asset) {
    { A::folder } -> std::convertible_to<const char*>;
    { asset.name } -> std::convertible_to<std::string>;
}
// Chosen by shape, not by base class: a type with a folder and a name qualifies. A type that also
// listed fields would match the record codec as well, and the compiler would reject the choice as
// ambiguous.
struct Codec<A> {
    static constexpr bool plain = true;
    static nlohmann::json ToJson(const A& value, const StateShape&) {
        return value.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(value.name);
    }
    // Reads the name without asking whether the file exists; that question belongs to FromLayout.
    static void FromJson(A& value, const nlohmann::json& json) {
        value.name = ValueFromJson<std::string>(json);
    }
    // The folder comes from the type, so layout data gives the bare name and the check still looks
    // among the right kind of files.
    static void FromLayout(A& value, const nlohmann::json& json, LayoutBinding& layout) {
        FromJson(value, json);
        layout.CheckFile(A::folder, value.name);
    }
};

// Offers no FromJson, so a reference is bound from layout data and cannot be set from a JSON
// value. A list of references inherits that limit.
template <> struct Codec<ObjectRef> {
    static constexpr bool plain = false;
    static nlohmann::json ToJson(const ObjectRef& value, const StateShape& shape) {
        const GameObject* object = value.Get();
        return object ? shape.Object(*object) : nlohmann::json(nullptr);
    }
    static void FromLayout(ObjectRef& value, const nlohmann::json& json, LayoutBinding& layout) {
        value = ObjectRef(&layout.ObjectAt(json));
    }
    // The null second member says that the path leads to the object as a whole, not to one of its
    // components.
    static PathTarget Target(ObjectRef& value) {
        if (!value)
            throw ValueError("the reference is empty");
        return {value.Get(), nullptr};
    }
};

template <class R>
requires std::is_base_of_v<ComponentRefBase, R>
struct Codec<R> {
    static constexpr bool plain = false;
    static nlohmann::json ToJson(const R& value, const StateShape& shape) {
        const Component* component = value.RawComponent();
        return component ? shape.Component(*component) : nlohmann::json(nullptr);
    }
    static void FromLayout(R& value, const nlohmann::json& json, LayoutBinding& layout) {
        // Bind reports whether the named object has a component of the wanted type; the error
        // gives both names so that the layout entry can be found.
        if (!value.Bind(&layout.ObjectAt(json)))
            throw ValueError("object '" + json.get<std::string>() + "' has no " + value.TypeName());
    }
    // Gives the component together with its object, so that a path can go on from that very
    // component.
    static PathTarget Target(R& value) {
        Component* component = value.RawComponent();
        if (!component)
            throw ValueError("the reference is empty");
        return {&component->Object(), component};
    }
};

// The slot borrows the value's address and owns nothing, so it is valid only while the value stays
// where it is.
template <class T> FieldSlot SlotOf(T& value) {
    return FieldSlot{&TypeOf<T>(), &value};
}

// A record: a value type that lists its fields (`void Fields(FieldVisitor&)`). The game builds it; a
// path reaches its fields one by one.
template <class R>
requires requires(R& record, FieldVisitor& v) {
    record.Fields(v);
}
// Has no FromJson, so a record cannot be replaced as a whole, nor can a list of records. A path
// still reaches inside: stepping by index into the list gives a slot for the record, and stepping
// by name gives one for its field.
struct Codec<R> {
    static constexpr bool plain = false;
    static nlohmann::json ToJson(const R& value, const StateShape& shape) {
        nlohmann::json out = nlohmann::json::object();
        FieldWriter writer(out, shape, false);
        // Fields has to be a non-const method because the same listing also hands out writable
        // slots. An implementation must therefore not alter the record, which may be const here.
        const_cast<R&>(value).Fields(writer); // listing only reads
        return out;
    }
    // The finder is taken through the record's whole listing and keeps the slot whose name matches
    // the step. That slot points into the record itself, so a write through it changes the live
    // value.
    static FieldSlot Member(R& value, std::string_view step) {
        FieldFinder finder(step);
        value.Fields(finder);
        if (!finder.found)
            throw ValueError("the record has no field '" + std::string(step) + "'");
        return *finder.found;
    }
};

template <class E> struct Codec<std::vector<E>> {
    // A list is as plain as its elements, so a list of references is not plain and needs a real
    // StateShape.
    static constexpr bool plain = Codec<E>::plain;
    static nlohmann::json ToJson(const std::vector<E>& value, const StateShape& shape) {
        nlohmann::json out = nlohmann::json::array();
        for (const E& element : value)
            out.push_back(Codec<E>::ToJson(element, shape));
        return out;
    }
    // The requires clause removes this reader for elements that cannot be read, which makes
    // ReadsJson false for the list as well and leaves its fromJson entry null.
    static void FromJson(std::vector<E>& value, const nlohmann::json& json) requires ReadsJson<E> {
        value = Read(json, [](E& element, const nlohmann::json& item) { Codec<E>::FromJson(element, item); });
    }
    static void FromLayout(std::vector<E>& value, const nlohmann::json& json,
                           LayoutBinding& layout) requires BindsFromLayout<E> {
        value = Read(json,
                     [&](E& element, const nlohmann::json& item) { BindFromLayout(element, item, layout); });
    }
    static FieldSlot Member(std::vector<E>& value, std::string_view step) {
        std::size_t index = 0;
        // The whole step must be digits: "2" is taken, while "", "-1", "+1" and "2x" are refused.
        // A number too large for size_t ends in the same error.
        auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), index);
        if (ec != std::errc() || end != step.data() + step.size())
            throw ValueError("'" + std::string(step) + "' is not an index");
        if (index >= value.size())
            throw ValueError("index " + std::string(step) + " is out of range");
        // The slot points at the element in place, so it must be used before the list grows or is
        // replaced.
        return SlotOf(value[index]);
    }

private:
    // The whole list or nothing: a bad element leaves the field as it was.
    template <class ReadElement> static std::vector<E> Read(const nlohmann::json& json, ReadElement read) {
        if (!json.is_array())
            throw ValueError("expected an array");
        // Elements are made first and then filled in place, so E must be default constructible.
        std::vector<E> values(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            try {
                read(values[i], json[i]);
            } catch (const ValueError& e) {
                // Each level of nesting puts its index in front. In [[1],[2,3,"x"]] read as lists
                // of integers, the inner list reports "2" and the outer one turns it into "1.2".
                throw e.Inside(std::to_string(i));
            }
        }
        return values;
    }
};

// A value that may be absent, shown and written as null.
template <class T> struct Codec<std::optional<T>> {
    static constexpr bool plain = Codec<T>::plain;
    static nlohmann::json ToJson(const std::optional<T>& value, const StateShape& shape) {
        return value ? Codec<T>::ToJson(*value, shape) : nlohmann::json(nullptr);
    }
    // Null is settled here and never reaches T's codec. For any other value the old one is
    // replaced only after the new one has been read in full.
    static void FromJson(std::optional<T>& value, const nlohmann::json& json) requires ReadsJson<T> {
        if (json.is_null())
            value.reset();
        else
            value = ValueFromJson<T>(json);
    }
    // Reads into a local value first, so a failed binding keeps what the field held before.
    static void FromLayout(std::optional<T>& value, const nlohmann::json& json,
                           LayoutBinding& layout) requires BindsFromLayout<T> {
        if (json.is_null()) {
            value.reset();
            return;
        }
        T read{};
        BindFromLayout(read, json, layout);
        value = std::move(read);
    }
    // Passes the step straight on, so being optional adds no level to a path. An absent value is
    // not created by stepping into it.
    static FieldSlot Member(std::optional<T>& value, std::string_view step) requires HasMembers<T> {
        if (!value)
            throw ValueError("the value is null");
        return Codec<T>::Member(*value, step);
    }
    static PathTarget Target(std::optional<T>& value) requires IsReference<T> {
        if (!value)
            throw ValueError("the reference is empty");
        return Codec<T>::Target(*value);
    }
};

namespace detail {
// Plain values never reach for the shape; a plain record holds nothing else.
class NoShape final : public StateShape {
public:
    // Acts as a check on the plain flag: a codec that declares itself plain and still asks for an
    // object ends in this error instead of writing something misleading.
    nlohmann::json Object(const GameObject&) const override {
        throw ValueError("a plain record refers to no object");
    }
    nlohmann::json Component(const engine::Component&) const override {
        throw ValueError("a plain record refers to no component");
    }
};

// Writes a record's fields, in the order its listing gives them, into a JSON object.
class RecordJsonWriter final : public FieldVisitor {
public:
    explicit RecordJsonWriter(nlohmann::ordered_json& out) : out_(out) {}
    void Visit(const FieldInfo& field) override {
        // A missing toRecordJson marks a type that reaches a reference. This is found while
        // writing, not when the table is built, because a record counts as writable by having a
        // listing, whatever its fields are.
        if (!field.slot.type->toRecordJson)
            throw ValueError(std::string("the field '") + field.name + "' refers to a screen object");
        out_[field.name] = field.slot.type->toRecordJson(field.slot.value);
    }

private:
    // ordered_json keeps keys in the order they were added, where nlohmann::json would sort them
    // by name.
    nlohmann::ordered_json& out_;
};

template <class T>
concept ListsFields = requires(T& record, FieldVisitor& v) {
    record.Fields(v);
};
// What a plain record may hold: plain values, records, and lists or optional values of those.
template <class T> struct WritesRecordJson : std::bool_constant<Codec<T>::plain || ListsFields<T>> {};
// Lists and optional values defer to what they hold, at any depth: a list of optional records
// qualifies, a list of references does not.
template <class E> struct WritesRecordJson<std::vector<E>> : WritesRecordJson<E> {};
template <class E> struct WritesRecordJson<std::optional<E>> : WritesRecordJson<E> {};
template <class T> struct IsList : std::false_type {};
template <class E> struct IsList<std::vector<E>> : std::true_type {};

// The order of the branches matters. A list of integers is plain and goes through its codec in one
// call, while a list of records has to be walked so that each record keeps its field order. The
// last branch takes whatever remains as an optional value, which WritesRecordJson guarantees when
// MakeFieldType asks first; an absent one gives null.
template <class T> nlohmann::ordered_json RecordJsonOf(const T& value) {
    if constexpr (Codec<T>::plain) {
        return nlohmann::ordered_json(Codec<T>::ToJson(value, NoShape{}));
    } else if constexpr (ListsFields<T>) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        RecordJsonWriter writer(out);
        const_cast<T&>(value).Fields(writer); // listing only reads
        return out;
    } else if constexpr (IsList<T>::value) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& element : value)
            out.push_back(RecordJsonOf(element));
        return out;
    } else {
        return value ? RecordJsonOf(*value) : nlohmann::ordered_json(nullptr);
    }
}

// Builds the table with the required entries and fills the others only where the codec supports
// them, so callers must test an entry for null before using it, as RecordJsonWriter does.
template <class T> FieldType MakeFieldType() {
    FieldType type{Codec<T>::plain,
                   [](const void* value, const StateShape& shape) {
                       // The pointer is cast back without any check. It must point to a T, which
                       // holds when table and address come from the same SlotOf call.
                       return Codec<T>::ToJson(*static_cast<const T*>(value), shape);
                   },
                   nullptr,
                   nullptr,
                   nullptr,
                   nullptr,
                   nullptr};
    if constexpr (ReadsJson<T>)
        type.fromJson = [](void* value, const nlohmann::json& json) {
            Codec<T>::FromJson(*static_cast<T*>(value), json);
        };
    // Also filled for types that have only FromJson, since BindFromLayout falls back to it.
    if constexpr (BindsFromLayout<T>)
        type.fromLayout = [](void* value, const nlohmann::json& json, LayoutBinding& layout) {
            BindFromLayout(*static_cast<T*>(value), json, layout);
        };
    if constexpr (HasMembers<T>)
        type.member = [](void* value, std::string_view step) {
            return Codec<T>::Member(*static_cast<T*>(value), step);
        };
    if constexpr (IsReference<T>)
        type.target = [](void* value) { return Codec<T>::Target(*static_cast<T*>(value)); };
    if constexpr (WritesRecordJson<T>::value)
        type.toRecordJson = [](const void* value) { return RecordJsonOf(*static_cast<const T*>(value)); };
    return type;
}
} // namespace detail

// The static is built on first use, which the language makes safe across threads, and lives until
// the program ends. Slots can therefore keep a bare pointer to it.
template <class T> const FieldType& TypeOf() {
    static const FieldType type = detail::MakeFieldType<T>();
    return type;
}

// Shares the two showing functions with the ordinary table and leaves the writing and binding
// entries null. Member and target are null as well: a slot got by stepping inside would carry the
// ordinary table of its type and be writable again.
template <class R> const FieldType& ReadOnlyTypeOf() {
    static const FieldType type{Codec<R>::plain, TypeOf<R>().toJson,      nullptr, nullptr, nullptr,
                                nullptr,         TypeOf<R>().toRecordJson};
    return type;
}

} // namespace engine
