/*
 * Searches the registered classes and their operations in registration order, so the first match
 * wins and a miss gives null. It also runs the reset hook of each class that has one.
 */
#include "engine/Registry.h"

namespace engine {

const OperationInfo* ClassInfo::FindOperation(std::string_view op) const {
    // Entries without invoke were bound by name only; skipping them keeps them from being run by
    // name.
    for (const auto& o : operations)
        if (o.invoke && o.name == op)
            return &o;
    return nullptr;
}

const char* ClassInfo::NameOfMember(const void* member, std::size_t size) const {
    // A MemberCall keeps the pointer in a buffer zero-filled past its size; compare what both hold.
    for (const auto& o : operations) {
        // Class-wide operations added through Bind keep memberSize 0, as no pointer is stored for
        // them, so they cannot match here.
        if (o.memberSize == 0 || o.memberSize > size)
            continue;
        if (std::memcmp(o.member, member, o.memberSize) != 0)
            continue;
        bool restZero = true;
        for (std::size_t i = o.memberSize; i < size; ++i)
            restZero = restZero && static_cast<const unsigned char*>(member)[i] == 0;
        if (restZero)
            return o.name.c_str();
    }
    return nullptr;
}

const ClassInfo* Registry::Find(std::string_view name) const {
    for (const auto& c : classes_)
        if (c->name == name)
            return c.get();
    return nullptr;
}

const ClassInfo* Registry::Find(std::type_index type) const {
    for (const auto& c : classes_)
        if (c->type == type)
            return c.get();
    return nullptr;
}

ClassInfo* Registry::FindMutable(std::type_index type) {
    for (const auto& c : classes_)
        if (c->type == type)
            return c.get();
    return nullptr;
}

void Registry::ResetClassState() const {
    for (const auto& c : classes_)
        if (c->resetClassState)
            c->resetClassState();
}

} // namespace engine
