#pragma once
// The request methods of the tournament client; a member's name is the method sent on the wire.
#include "engine/FieldCodec.h"

namespace MES {

enum class HTTP_METHOD {
    POST = 0,
    GET = 1,
};

} // namespace MES

template <> struct engine::EnumNames<MES::HTTP_METHOD> {
    static constexpr const char* names[] = {"POST", "GET"};
};
