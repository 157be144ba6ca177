/*
 * Writes start-up and the service's own messages to the engine's log, the latter as "Attribution:
 * tag: text".
 */
#include "platform/NullAttribution.h"

#include "engine/Engine.h"

namespace platform {

void NullAttribution::Start() {
    engine_.GetLog().Write("Attribution: no attribution service on this platform; no deep link will arrive");
}

void NullAttribution::Log(const std::string& tag, const std::string& text) {
    engine_.GetLog().Write("Attribution: " + tag + ": " + text);
}

} // namespace platform
