#pragma once
// The JSON writer for plain records: a record's fields as one object, in the order its listing gives
// them, nested records and lists likewise; floats in the shortest decimal that reads back as the same
// float. Compact, UTF-8, with ordinary JSON escaping.
#include <string>

#include "engine/FieldCodec.h"

namespace engine {

template <class R> std::string WriteRecordJson(const R& record) {
    return detail::RecordJsonOf(record).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace engine
