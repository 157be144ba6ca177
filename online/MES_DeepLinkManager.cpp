/*
 * Creates the tournament client, connects it to the attribution service and starts its delayed
 * version check. Configure keeps the settings in a static copy, which Awake takes into the new
 * manager's fields before starting the service; the settings must therefore be in place before the
 * manager is created for the attribution ids to count. Links then arrive at OnDeepLink, while
 * Initialize covers the case that no link with ids has come.
 */
#include "online/MES_DeepLinkManager.h"

#include <string>

#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "online/PathSegment.h"
#include "platform/Services.h"

namespace MES {

namespace {
constexpr double kStartUpCheckDelay = 1.0;

std::string SettingOrEmpty(const config::Settings& settings, const char* key) {
    return settings.Has(key) ? settings.GetString(key) : std::string();
}
} // namespace

MES_DeepLinkManager& MES_DeepLinkManager::Instance() {
    if (MES_DeepLinkManager* live = instance.Get())
        return *live;
    engine::Engine& engine = engine::Engine::Current();
    // Reached when no manager is published: an object with the fixed name is reused, and one that
    // carries no manager is an error instead of being given one.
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
    TakeSettings();
    platform::Attribution& attribution = Attribution();
    attribution.SetDebugLogging(false);
    attribution.Init(m_Attribution_DevKey, m_Attribution_AppID);
    engine::Ref<MES_DeepLinkManager> self(this);
    // Subscribed before Start, so a link delivered as soon as the service runs finds its receiver.
    // The Ref turns a link that arrives after the manager is gone into a no-op.
    attribution.SubscribeDeepLink([self](const platform::DeepLinkEvent& args) {
        if (MES_DeepLinkManager* manager = self.Get())
            manager->OnDeepLink(args);
    });
    attribution.Start();
    Object().survivesScreenChange = true;
}

void MES_DeepLinkManager::OnDestroy() {
    if (instance.Get() == this)
        instance.Reset();
}

void MES_DeepLinkManager::Initialize() {
    if (m_InitFinished)
        return;
    // Set before the wait begins, so a second visit during it starts no second routine.
    m_InitFinished = true;
    StartRoutine(&MES_DeepLinkManager::OnInitialize);
}

engine::Routine MES_DeepLinkManager::OnInitialize() {
    co_await engine::WaitForSecondsRealtime(kStartUpCheckDelay);
    // A link that came during the wait has started the check itself.
    const bool noIds =
        m_ValidationData && m_ValidationData->tournamentId.empty() &&
        (m_ValidationData->participationId.empty() || IsDotSegment(m_ValidationData->participationId));
    // The check starts with no record, or with one that has neither id: an empty tournament with
    // ".." as participation counts as neither. A record with just one id starts nothing here, so
    // this is not simply the negation of HasBothIds.
    if (!m_ValidationData || noIds)
        StartRoutine(&MES_DeepLinkManager::CheckVersion);
}

platform::Attribution& MES_DeepLinkManager::Attribution() {
    return *GetEngine().Services().attribution;
}

void MES_DeepLinkManager::Write(const std::string& line) {
    GetEngine().GetLog().Write(line);
}

bool MES_DeepLinkManager::HasBothIds(const Validation& record) {
    return !record.tournamentId.empty() && !record.participationId.empty() &&
           !IsDotSegment(record.participationId);
}

bool MES_DeepLinkManager::HoldsMatch() const {
    return m_ValidationData && HasBothIds(*m_ValidationData);
}

void MES_DeepLinkManager::Fields(engine::FieldVisitor& v) {
    FIELD(m_ScoreParameters);
    FIELD(m_Attribution_DevKey);
    FIELD(m_Attribution_AppID);
    FIELD(m_GameKey);
    FIELD(m_CompanyKey);
    FIELD(m_ValidationKey);
    FIELD(m_ServerURL);
    FIELD(m_EndpointURL);
    FIELD(m_Schema);
    FIELD(m_ValidationData);
    FIELD(m_InitFinished);
}

void MES_DeepLinkManager::ClassFields(engine::FieldVisitor& v) {
    FIELD(instance);
}

void MES_DeepLinkManager::ResetClassState() {
    // Drops the reference only; settings_ keeps its values, so a manager created later still gets
    // them.
    instance.Reset();
}

void MES_DeepLinkManager::Configure(const config::Settings& settings) {
    // Filled by position, in the order the struct declares its members; they are all strings, so a
    // swapped pair would still compile. An absent key becomes empty and replaces the earlier
    // value.
    settings_ = Settings{
        SettingOrEmpty(settings, "m_Attribution_DevKey"),
        SettingOrEmpty(settings, "m_Attribution_AppID"),
        SettingOrEmpty(settings, "m_GameKey"),
        SettingOrEmpty(settings, "m_CompanyKey"),
        SettingOrEmpty(settings, "m_ValidationKey"),
        SettingOrEmpty(settings, "m_ServerURL"),
        SettingOrEmpty(settings, "m_EndpointURL"),
        SettingOrEmpty(settings, "m_Schema"),
    };
    // A setting changed while the game runs reaches the live manager; the attribution ids only count
    // at its creation.
    if (MES_DeepLinkManager* live = instance.Get())
        live->TakeSettings();
}

void MES_DeepLinkManager::TakeSettings() {
    m_Attribution_DevKey = settings_.devKey;
    m_Attribution_AppID = settings_.appId;
    m_GameKey = settings_.gameKey;
    m_CompanyKey = settings_.companyKey;
    m_ValidationKey = settings_.validationKey;
    m_ServerURL = settings_.serverUrl;
    m_EndpointURL = settings_.endpointUrl;
    m_Schema = settings_.schema;
}

} // namespace MES
