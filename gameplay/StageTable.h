#pragma once
// Per-stage tuning is held in parallel tables indexed by the bonus stage; a stage outside a table is an
// error of the data (or of a carried value), never a read past its end.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Error.h"

namespace Tessarin {

template <class T> const T& StageValue(const std::vector<T>& table, int32_t stage, const char* tableName) {
    if (stage < 0 || static_cast<size_t>(stage) >= table.size())
        throw engine::Error("bonus stage " + std::to_string(stage) + " is outside " + tableName + " (" +
                            std::to_string(table.size()) + " stages)");
    return table[static_cast<size_t>(stage)];
}

} // namespace Tessarin
