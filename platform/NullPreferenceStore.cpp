/*
 * Overrides Flush alone; reads and writes use the map inherited from PreferenceMap.
 */
#include "platform/NullPreferenceStore.h"

#include "engine/Engine.h"

namespace platform {

void NullPreferenceStore::Flush() {
    engine_.GetLog().Write(
        "Preferences: no preference store on this platform; nothing is kept after this run");
}

} // namespace platform
