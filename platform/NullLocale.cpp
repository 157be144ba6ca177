#include "platform/NullLocale.h"

#include "engine/Engine.h"

namespace platform {

std::string NullLocale::DeviceCultureName() const {
    engine_.GetLog().Write(std::string("Locale: no locale service on this platform; the device culture is ") +
                           FallbackCulture);
    return FallbackCulture;
}

} // namespace platform
