#include "frontend/MainMenuGUIController.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ads/AdsManager.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "gameplay/GameProps.h"
#include "online/GameServicesController.h"
#include "online/MES_DeepLinkManager.h"
#include "platform/Analytics.h"
#include "platform/LinkOpener.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/InventoryController.h"
#include "profile/PrefKeys.h"
#include "rewards/LocalNotificationController.h"
#include "rewards/TimeBaseItemsController.h"

namespace Tessarin {

namespace {
template <class T> engine::Ref<T> FindPlayer(engine::Engine& engine, const char* objectName) {
    engine::GameObject* object = engine.GetWorld().Find(objectName);
    return engine::Ref<T>(object ? object->Get<T>() : nullptr);
}

engine::ObjectRef ChildOf(const engine::ObjectRef& panel, const std::string& name) {
    return engine::ObjectRef(panel->Find(name));
}

// A service object the menu makes from its template unless one is alive already (they survive
// screen changes, so later visits find the first one).
template <class T> void CreateIfMissing(engine::Engine& engine, const std::string& templateName) {
    if (!engine.FindInstance<T>())
        engine.Instantiate(templateName);
}
} // namespace

MainMenuGUIController::MainMenuGUIController() = default;
MainMenuGUIController::~MainMenuGUIController() = default;

void MainMenuGUIController::Awake() {
    m_Instance = this;
    MES::MES_DeepLinkManager::Instance().Initialize();
}

void MainMenuGUIController::Start() {
    StartRoutine(&MainMenuGUIController::StartUp);
}

engine::Routine MainMenuGUIController::StartUp() {
    engine::Engine& engine = GetEngine();
    engine.SetTargetFrameRate(60);
    // The random gift reads the profile without loading it, so it must be here before the gift starts.
    if (!InventoryController::m_GameData)
        InventoryController::Load();
    CleanPreviousData();
    CreateServiceObjects();
    if (!GameProps::m_AnalyticsAvailable)
        CheckAnalyticsDependencies();
    // Hidden and shown again, so whatever the score button does on being shown starts afresh.
    m_ScoreButton->SetActive(false);
    m_ScoreButton->SetActive(true);
    TimeBaseItemsController::Instance().Init();
    m_VFXController = FindPlayer<VFXController>(engine, "Particles");
    m_SFXController = FindPlayer<SFXManager>(engine, "SFXManager");
    m_ActivePanel->SetActive(true);
    m_SoundMenu = ChildOf(m_ActivePanel, GameProps::m_MusicButton);
    m_CoinInfoPanel = engine.FindInstance<CoinInfo>();
    m_CoinInfoPanel->ShowInfo(true);
    m_FreeCoinsPanel = ChildOf(m_ActivePanel, GameProps::m_FreeCoin_Panel);
    m_SFXController->SoundOnOff(*m_SoundMenu, true);
    GameProps::SetLeaderboards();
    GameProps::SetAchievements();
    UnlockTotems();
    Invoke(&MainMenuGUIController::ShowTotemButton, 1.0);
    m_SFXController->PlayGameOverSound();
    co_await engine::WaitForSecondsRealtime(0.5);
    m_LoadingPanel->SetActive(false);
}

void MainMenuGUIController::CreateServiceObjects() {
    engine::Engine& engine = GetEngine();
    CreateIfMissing<AdsManager>(engine, m_Ads);
    CreateIfMissing<GameServicesController>(engine, m_GameServices);
    CreateIfMissing<LocalNotificationController>(engine, m_LocalNotificationsController);
}

platform::Analytics& MainMenuGUIController::AnalyticsService() {
    return *GetEngine().Services().analytics;
}

void MainMenuGUIController::CheckAnalyticsDependencies() {
    engine::Log& log = GetEngine().GetLog();
    AnalyticsService().CheckDependencies([&log](const platform::DependencyStatus& status) {
        // This may run on a worker thread: it touches only the atomic flag and the log, which queues
        // the line for the main thread.
        if (status.AllAvailable())
            GameProps::m_AnalyticsAvailable = true;
        else
            log.Write("Could not resolve all analytics dependencies: " + status.Name());
    });
}

void MainMenuGUIController::UnlockTotems() {
    platform::PreferenceStore& prefs = *GetEngine().Services().prefs;
    GameProps::m_UnlockedTotems = prefs.GetInt(PrefKeys::UnlockedTotems, -1);
    // A stored level above the last totem (an older build had more stages) unlocks them all and no more.
    const int64_t last =
        std::min<int64_t>(GameProps::m_UnlockedTotems, static_cast<int64_t>(m_Totems.size()) - 1);
    for (int64_t i = 0; i <= last; ++i)
        m_Totems[static_cast<size_t>(i)]->Get<engine::Image>()->material.reset();
}

void MainMenuGUIController::CleanPreviousData() {
    platform::PreferenceStore& prefs = *GetEngine().Services().prefs;
    if (prefs.HasKey(PrefKeys::CleanPreviousData))
        return;
    // Older builds kept a gift state that no longer reads right: the gift starts over with an immediate
    // first gift. The date reaches storage with the next profile save.
    if (InventoryController::m_GameData)
        InventoryController::m_GameData->m_LastRandomRewardDate = std::string();
    if (prefs.HasKey(PrefKeys::FirstRandomGift))
        prefs.DeleteKey(PrefKeys::FirstRandomGift);
    prefs.SetInt(PrefKeys::CleanPreviousData, 1);
    prefs.SetString(PrefKeys::LastLocalCulture, GameProps::m_LocalCulture);
    GetEngine().GetLog().Write("DATA CLEAN");
    prefs.Flush();
}

void MainMenuGUIController::Update() {
    // The device's back key leaves the app from the menu, without asking.
    if (GetEngine().GetInput().KeyWentDown(engine::Key::Escape))
        GameProps::QuitNative();
}

engine::Animator& MainMenuGUIController::PanelAnimator() const {
    auto* animator = m_ActivePanel->Get<engine::Animator>();
    if (!animator)
        throw engine::Error("the menu panel '" + m_ActivePanel->Name() + "' has no animator");
    return *animator;
}

std::string MainMenuGUIController::CheckLayout() const {
    for (size_t i = 0; i < m_Totems.size(); ++i)
        if (!m_Totems[i]->Get<engine::Image>())
            return "field 'm_Totems': the totem " + std::to_string(i) + " has no picture";
    for (const auto& [field, hand] :
         {std::pair{"m_LeftHand", &m_LeftHand}, std::pair{"m_RightHand", &m_RightHand}})
        if (!(*hand)->states.contains("Hit"))
            return std::string("field '") + field + "': the hand's animator has no state \"Hit\"";
    auto* animator = m_ActivePanel->Get<engine::Animator>();
    if (!animator || !animator->states.contains(ExitState) || !animator->states.contains(EntranceState))
        return std::string("field 'm_ActivePanel': the panel needs an animator with the states \"") +
               ExitState + "\" and \"" + EntranceState + "\"";
    if (!m_ActivePanel->Find(GiftsButton))
        return std::string("field 'm_ActivePanel': the panel has no child \"") + GiftsButton + "\"";
    return {};
}

void MainMenuGUIController::Fields(engine::FieldVisitor& v) {
    FIELD(m_UpdateMenu, engine::FromLayout);
    FIELD(m_Ads, engine::FromLayout);
    FIELD(m_GameServices, engine::FromLayout);
    FIELD(m_LocalNotificationsController, engine::FromLayout);
    FIELD(m_TotemButton, engine::FromLayout);
    FIELD(m_Totems, engine::FromLayout);
    FIELD(m_LootMenu, engine::FromLayout);
    FIELD(m_ScoreButton, engine::FromLayout);
    FIELD(m_LeftHand, engine::FromLayout);
    FIELD(m_RightHand, engine::FromLayout);
    FIELD(m_LoadingPanel, engine::FromLayout);
    FIELD(m_SoundMenu);
    FIELD(m_ActivePanel, engine::FromLayout);
    FIELD(m_VFXController);
    FIELD(m_SFXController);
    FIELD(m_CoinInfoPanel);
    FIELD(m_FreeCoinsPanel);
    FIELD(m_VideoLoadingPanel, engine::FromLayout);
    FIELD(m_VideoFailedPanel, engine::FromLayout);
}

void MainMenuGUIController::ClassFields(engine::FieldVisitor& v) {
    FIELD(m_Instance);
}

void MainMenuGUIController::ResetClassState() {
    m_Instance.Reset();
}

} // namespace Tessarin
