#pragma once
// The end-of-run controls reach their parts by child index, as the layout nests them, and show one of
// their two looks: child 0 the available one (the offer), child 1 the unavailable or spent one.
#include <cstddef>
#include <initializer_list>
#include <string>

#include "engine/Error.h"
#include "engine/GameObject.h"

namespace Tessarin {

// The object at `path` below `from` (an empty path is `from` itself); a missing child is named.
inline engine::GameObject& ChildAt(engine::GameObject& from, std::initializer_list<size_t> path) {
    engine::GameObject* at = &from;
    for (size_t index : path) {
        engine::GameObject* next = at->Child(index);
        if (!next)
            throw engine::Error("'" + at->Name() + "' has no child " + std::to_string(index));
        at = next;
    }
    return *at;
}

template <class C> C& ComponentAt(engine::GameObject& from, std::initializer_list<size_t> path) {
    engine::GameObject& at = ChildAt(from, path);
    C* component = at.Get<C>();
    if (!component)
        throw engine::Error("'" + at.Name() + "' has no " + C::TypeName);
    return *component;
}

inline void ShowTwoLook(engine::GameObject& control, bool available) {
    ChildAt(control, {0}).SetActive(available);
    ChildAt(control, {1}).SetActive(!available);
}

} // namespace Tessarin
