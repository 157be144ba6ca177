#pragma once
// What the services' screens would draw over a frame, as a number that changes when it does, so an
// unchanged window costs a copy of its composed frame.
#include <cstdint>

#include "backends/desktop/LocalAdNetwork.h"
#include "backends/desktop/LocalGameServices.h"

namespace app {

// render numbers the frame: an open services screen is drawn every frame (it is rarely open and its
// rows are few).
uint64_t OverlayFingerprint(const desktop::LocalAdNetwork::View& ad,
                            const desktop::GameServicesScreen& screen, uint64_t render);

} // namespace app
