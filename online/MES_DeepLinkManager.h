#pragma once
// The tournament platform's client: it receives the platform's deep links and runs the start-up version
// check. One manager lives for the whole process, on a persistent object of a fixed name.
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace MES {

class MES_DeepLinkManager : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "MES_DeepLinkManager";
    static constexpr const char* ObjectName = "MES_DeepLinkManager";

    static inline engine::Ref<MES_DeepLinkManager> instance;

    bool m_InitFinished = false;

    // The manager: the one on the object named ObjectName, which is created (with its manager) when
    // there is none.
    static MES_DeepLinkManager& Instance();

    void Awake() override;
    void OnDestroy() override;

    // The main menu asks at every visit; only the first request of the process does anything.
    void Initialize();

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
};

} // namespace MES
