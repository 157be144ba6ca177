#pragma once
// The main menu, the screen the app opens on. Besides its buttons it owns the app's start-up: the
// profile, the one-time migration of older saved data, the long-lived service objects, the analytics
// check, the reminders, the sound switch, the game-services ids and the unlocked totems.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/ObjectRef.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "frontend/SFXManager.h"
#include "frontend/VFXController.h"
#include "profile/CoinInfo.h"

namespace platform {
class Analytics;
class LinkOpener;
} // namespace platform

namespace Tessarin {

class MainMenuGUIController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "MainMenuGUIController";
    static constexpr const char* ExitState = "MainMenuExit";
    static constexpr const char* EntranceState = "MainMenuEntrance";
    static constexpr const char* GiftsButton = "Button_Gifts";

    // The live menu, set when it is created.
    static inline engine::Ref<MainMenuGUIController> m_Instance;

    engine::ObjectRef m_UpdateMenu;
    // Template names of the long-lived service objects the menu creates when they are missing.
    std::string m_Ads;
    std::string m_GameServices;
    std::string m_LocalNotificationsController;
    engine::ObjectRef m_TotemButton;
    std::vector<engine::ObjectRef> m_Totems; // pictures, in totem order; locked ones carry a material
    engine::ObjectRef m_LootMenu;
    engine::ObjectRef m_ScoreButton;
    engine::Ref<engine::Animator> m_LeftHand;  // punches for the buttons on the right
    engine::Ref<engine::Animator> m_RightHand; // punches for the buttons on the left
    engine::ObjectRef m_LoadingPanel;
    engine::ObjectRef m_SoundMenu; // found at start-up under the active panel
    engine::ObjectRef m_ActivePanel;
    engine::Ref<VFXController> m_VFXController; // found at start-up
    engine::Ref<SFXManager> m_SFXController;    // found at start-up
    engine::Ref<CoinInfo> m_CoinInfoPanel;      // found at start-up
    engine::ObjectRef m_FreeCoinsPanel;         // found at start-up under the active panel
    engine::ObjectRef m_VideoLoadingPanel;
    engine::ObjectRef m_VideoFailedPanel;

    MainMenuGUIController();
    ~MainMenuGUIController() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    std::string CheckLayout() const override;

    // Runs when the menu screen starts: everything in its first frame, then the loading panel goes
    // 0.5 s of real time later.
    engine::Routine StartUp();
    void CleanPreviousData();

    // Buttons.
    void Play();
    void OnFreeCoinButtonClicked();
    void OnOfferWallButtonClicked();
    void OpenGC();
    void MusicSwitcher();
    void ShowLootMenu(bool _Show);
    void SetMESTournament();
    void OnUpdateButtonClicked();
    void PlayButtonClick();

    // The menu character's punches and the panel's animations, also used by the random gift.
    void PlayLeftButtonHit();
    void PlayRightButtonHit();
    void PlayMainMenuExit();
    void PlayMainMenuEntrance();

    // Delayed follow-ups.
    void InvokedOpenFreeCoin();
    void UpdateGame();
    void ShowTotemButton();
    void InvokedLoading();
    void InvokedOpenLevel();

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();

private:
    void CreateServiceObjects();
    void CheckAnalyticsDependencies();
    void UnlockTotems();
    engine::Animator& PanelAnimator() const;
    // The platform's services (logged no-ops where the platform has none).
    platform::Analytics& AnalyticsService();
    platform::LinkOpener& LinkService();
};

} // namespace Tessarin
