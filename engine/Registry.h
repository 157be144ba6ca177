#pragma once
// The one explicit list of the game's classes, their fields and their operations, registered per layer
// by a plain function (static initialisers would be dropped from a static library).
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Error.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;

struct OperationInfo {
    std::string name;
    bool isStatic = false;
    std::size_t arity = 0;
    // Converts the JSON arguments and runs the operation; throws ArgumentError for ones it cannot take.
    std::function<void(Behaviour*, const nlohmann::json& args)> invoke;
    unsigned char member[2 * sizeof(void*)] = {}; // the member pointer's bytes, to name delayed calls
    std::size_t memberSize = 0;
};

class ClassInfo {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::unique_ptr<Behaviour> (*create)() = nullptr; // null for classes with class-wide members only
    void (*classFields)(FieldVisitor&) = nullptr;
    void (*instanceFields)(Behaviour&, FieldVisitor&) = nullptr;
    void (*resetClassState)() = nullptr;
    std::vector<OperationInfo> operations;
    std::vector<Behaviour*> instances; // live ones, in creation order

    const OperationInfo* FindOperation(std::string_view op) const;
    const char* NameOfMember(const void* member, std::size_t size) const;
};

namespace detail {
template <class T> T ArgFrom(const nlohmann::json& arg) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
        if (!arg.is_boolean())
            throw ArgumentError("expected true or false, got " + arg.dump());
        return arg.get<bool>();
    } else if constexpr (std::is_integral_v<D>) {
        if (!arg.is_number_integer())
            throw ArgumentError("expected an integer, got " + arg.dump());
        return arg.get<D>();
    } else if constexpr (std::is_floating_point_v<D>) {
        if (!arg.is_number())
            throw ArgumentError("expected a number, got " + arg.dump());
        return arg.get<D>();
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (!arg.is_string())
            throw ArgumentError("expected a string, got " + arg.dump());
        return arg.get<std::string>();
    } else if constexpr (std::is_enum_v<D>) {
        if (arg.is_string()) {
            const auto& names = EnumNames<D>::names;
            for (std::size_t i = 0; i < std::size(names); ++i)
                if (arg.get<std::string>() == names[i])
                    return static_cast<D>(i);
        }
        throw ArgumentError("expected one of the enumeration's names, got " + arg.dump());
    } else {
        static_assert(!sizeof(D), "unsupported operation argument type");
    }
}

template <class... Params, std::size_t... I>
std::tuple<std::decay_t<Params>...> ArgsFrom(const nlohmann::json& args, std::index_sequence<I...>) {
    if (!args.is_array() || args.size() != sizeof...(Params))
        throw ArgumentError("expected " + std::to_string(sizeof...(Params)) + " argument(s), got " +
                            std::to_string(args.is_array() ? args.size() : 0));
    return std::tuple<std::decay_t<Params>...>(ArgFrom<Params>(args[I])...);
}
} // namespace detail

template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class R, class... Params> ClassBuilder& Op(const char* name, R (T::*fn)(Params...)) {
        OperationInfo op;
        op.name = name;
        op.arity = sizeof...(Params);
        op.invoke = [fn](Behaviour* self, const nlohmann::json& args) {
            auto values = detail::ArgsFrom<Params...>(args, std::index_sequence_for<Params...>{});
            auto* target = static_cast<T*>(self);
            if constexpr (std::is_same_v<R, Routine>)
                std::apply([&](auto&&... a) { target->StartRoutine(fn, a...); }, values);
            else
                std::apply([&](auto&&... a) { (target->*fn)(a...); }, values);
        };
        static_assert(sizeof(fn) <= sizeof(op.member));
        std::memcpy(op.member, &fn, sizeof(fn));
        op.memberSize = sizeof(fn);
        info_.operations.push_back(std::move(op));
        return *this;
    }

    template <class R, class... Params> ClassBuilder& StaticOp(const char* name, R (*fn)(Params...)) {
        OperationInfo op;
        op.name = name;
        op.isStatic = true;
        op.arity = sizeof...(Params);
        op.invoke = [fn](Behaviour*, const nlohmann::json& args) {
            auto values = detail::ArgsFrom<Params...>(args, std::index_sequence_for<Params...>{});
            std::apply([&](auto&&... a) { fn(a...); }, values);
        };
        info_.operations.push_back(std::move(op));
        return *this;
    }

private:
    ClassInfo& info_;
};

class Registry {
public:
    // A behaviour class: T derives from Behaviour, may have `void Fields(FieldVisitor&)`, and
    // `static void ClassFields(FieldVisitor&)` / `static void ResetClassState()` for class-wide members.
    template <class T> ClassBuilder<T> AddBehaviour(const char* name) {
        ClassInfo& info = Add<T>(name);
        info.create = []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); };
        if constexpr (requires(T & t, FieldVisitor & v) { t.Fields(v); })
            info.instanceFields = [](Behaviour& b, FieldVisitor& v) { static_cast<T&>(b).Fields(v); };
        return ClassBuilder<T>(info);
    }
    // A class with class-wide members only.
    template <class T> ClassBuilder<T> AddStatic(const char* name) { return ClassBuilder<T>(Add<T>(name)); }

    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    ClassInfo* FindMutable(std::type_index type);
    const std::vector<std::unique_ptr<ClassInfo>>& Classes() const { return classes_; }
    // Back to the initial class-wide values (a relaunch, a new test).
    void ResetClassState() const;

private:
    template <class T> ClassInfo& Add(const char* name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->type = typeid(T);
        if constexpr (requires(FieldVisitor & v) { T::ClassFields(v); })
            info->classFields = &T::ClassFields;
        if constexpr (requires { T::ResetClassState(); })
            info->resetClassState = &T::ResetClassState;
        classes_.push_back(std::move(info));
        return *classes_.back();
    }
    std::vector<std::unique_ptr<ClassInfo>> classes_;
};

} // namespace engine
