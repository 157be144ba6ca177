/*
 * Visitors run over a listing's fields: one keeps the first slot whose name matches, the other
 * fills a JSON object.
 */
#include "engine/FieldType.h"

namespace engine {

void FieldFinder::Visit(const FieldInfo& field) {
    if (!found && name_ == field.name)
        found = field.slot;
}

void FieldWriter::Visit(const FieldInfo& field) {
    if (plainOnly_ && !field.slot.type->plain)
        return;
    out_[field.name] = field.slot.type->toJson(field.slot.value, shape_);
}

} // namespace engine
