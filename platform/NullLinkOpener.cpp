/*
 * Logs the same fixed line for each request and ignores the link.
 */
#include "platform/NullLinkOpener.h"

#include "engine/Engine.h"

namespace platform {

void NullLinkOpener::Open(const std::string&) {
    engine_.GetLog().Write("Links: no link opener on this platform; the link is not opened");
}

} // namespace platform
