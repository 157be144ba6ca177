#pragma once
#include <cstring>

namespace engine {

class Behaviour;

// A call of a behaviour's operation without arguments, stored without allocating: the member pointer's
// bytes and a function that knows its type. Its bytes also name it, through the class registry.
struct MemberCall {
    void (*thunk)(Behaviour&, const MemberCall&) = nullptr;
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};

    template <class T> static MemberCall Of(void (T::*fn)()) {
        static_assert(sizeof(fn) <= sizeof(bytes));
        MemberCall call;
        std::memcpy(call.bytes, &fn, sizeof(fn));
        call.thunk = [](Behaviour& owner, const MemberCall& self) {
            void (T::*member)();
            std::memcpy(&member, self.bytes, sizeof(member));
            (static_cast<T&>(owner).*member)();
        };
        return call;
    }
    bool SameAs(const MemberCall& other) const { return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0; }
    void operator()(Behaviour& owner) const { thunk(owner, *this); }
};

} // namespace engine
