#include "online/MES_DeepLinkManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"

namespace MES {

MES_DeepLinkManager& MES_DeepLinkManager::Instance() {
    if (MES_DeepLinkManager* live = instance.Get())
        return *live;
    engine::Engine& engine = engine::Engine::Current();
    engine::GameObject* object = engine.GetWorld().Find(ObjectName);
    if (!object) {
        object = &engine.GetWorld().Create(ObjectName);
        engine.AddBehaviour<MES_DeepLinkManager>(*object);
    }
    auto* manager = object->Get<MES_DeepLinkManager>();
    if (!manager)
        throw engine::Error(std::string("the object '") + ObjectName + "' has no MES_DeepLinkManager");
    instance = manager;
    return *manager;
}

void MES_DeepLinkManager::Awake() {
    instance = this;
    Object().survivesScreenChange = true;
}

void MES_DeepLinkManager::OnDestroy() {
    if (instance.Get() == this)
        instance.Reset();
}

void MES_DeepLinkManager::Initialize() {
    if (m_InitFinished)
        return;
    m_InitFinished = true;
}

void MES_DeepLinkManager::Fields(engine::FieldVisitor& v) {
    FIELD(m_InitFinished);
}

void MES_DeepLinkManager::ClassFields(engine::FieldVisitor& v) {
    FIELD(instance);
}

void MES_DeepLinkManager::ResetClassState() {
    instance.Reset();
}

} // namespace MES
