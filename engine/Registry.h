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
// An argument is read as a field of its type is: one check per type, in that type's codec.
template <class T> std::decay_t<T> ArgFrom(const nlohmann::json& arg) {
    try {
        return ValueFromJson<std::decay_t<T>>(arg);
    } catch (const ValueError& e) {
        throw ArgumentError(std::string(e.what()) + ", got " + arg.dump());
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

    // What OP(name) expands to: `pick` names the operation's member of T, so the name is the identifier.
    template <class Pick>
    requires std::is_invocable_v<Pick, T*> ClassBuilder& Bind(const char* name, Pick pick) {
        return Add(name, pick(static_cast<T*>(nullptr)));
    }
    // What NAMED(name) expands to: a routine whose arguments only code can give (callbacks) is named in
    // the pending list, but no button or script can run it.
    template <class Pick>
    requires std::is_invocable_v<Pick, T*> ClassBuilder& BindName(const char* name, Pick pick) {
        auto fn = pick(static_cast<T*>(nullptr));
        OperationInfo op;
        op.name = name;
        static_assert(sizeof(fn) <= sizeof(op.member));
        std::memcpy(op.member, &fn, sizeof(fn));
        op.memberSize = sizeof(fn);
        info_.operations.push_back(std::move(op));
        return *this;
    }

private:
    template <class R, class... Params> ClassBuilder& Add(const char* name, R (T::*fn)(Params...)) {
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

    template <class R, class... Params> ClassBuilder& Add(const char* name, R (*fn)(Params...)) {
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

// A class of the game registered under its identifier: BEHAVIOUR(registry, GameGUIController) for a
// behaviour, CLASS_WIDE(registry, GameProps) for class-wide members only; then `.OP(Hit)` for each of
// its operations, instance or class-wide alike.
#define BEHAVIOUR(registry, Class) (registry).AddBehaviour<Class>(#Class)
#define CLASS_WIDE(registry, Class) (registry).AddStatic<Class>(#Class)
#define OP(name) Bind(#name, []<class Self>(Self*) { return &Self::name; })
#define NAMED(name) BindName(#name, []<class Self>(Self*) { return &Self::name; })
