#pragma once
// Owns the game-services sign-in and the reports: achievement progress for each totem reached, and the
// best score on the high-score leaderboard. One controller lives for the whole process.
#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace platform {
class GameServices;
} // namespace platform

namespace Tessarin {

class GameServicesController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "GameServicesController";

    static inline engine::Ref<GameServicesController> instance;

    // True after a failed sign-in, false after a successful one. Reports are made either way.
    bool m_GameServicesAuthFailed = false;

    GameServicesController();
    ~GameServicesController() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Activates the client and asks it to sign in the local user; done once, on the first frame.
    void InitGameServices();
    // Reports `progress` percent for the achievement at `_Indx` of the achievement table; an index
    // outside the table is logged and nothing is reported.
    void ReportAchievment(int32_t _Indx, float progress);
    void SubmitScoreToLeaderBoard(int32_t Score, std::string _ID);
    // The service's own screens, for controls.
    void ShowAchievementsUI();
    void ShowLeaderBoard();

    void OnAchievmentSuccess();
    void OnAchievmentFailure();

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();

private:
    // The platform's client (a logged no-op where the platform has none).
    platform::GameServices& Client();

    bool m_SignInAsked = false;
};

} // namespace Tessarin
