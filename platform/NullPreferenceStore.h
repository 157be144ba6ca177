#pragma once
// The preference store where the platform offers none: values live in memory for this run, and each
// flush writes one line to the log saying nothing is kept.
#include "platform/PreferenceStore.h"

namespace engine {
class Engine;
}

namespace platform {

class NullPreferenceStore : public PreferenceMap {
public:
    explicit NullPreferenceStore(engine::Engine& engine) : engine_(engine) {}

    void Flush() override;

private:
    engine::Engine& engine_;
};

} // namespace platform
