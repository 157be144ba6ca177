/*
 * Signs the player in to the game services and passes on achievement progress and scores. Awake
 * publishes the controller through the static instance and keeps its object across screens; the
 * first Update starts the sign-in. Answers arrive in callbacks that hold a Ref instead of a bare
 * pointer, so one that comes after the controller is gone does nothing. An answer ends in the
 * sign-in flag or a log line, and a failed report is not repeated.
 */
#include "online/GameServicesController.h"

#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "gameplay/GameProps.h"
#include "platform/GameServices.h"
#include "platform/Services.h"

namespace Tessarin {

GameServicesController::GameServicesController() = default;
GameServicesController::~GameServicesController() = default;

void GameServicesController::Awake() {
    instance = this;
    Object().survivesScreenChange = true;
}

void GameServicesController::Update() {
    if (m_SignInAsked)
        return;
    // Set whatever the outcome, so a failed sign-in is not tried again on later frames.
    // InitGameServices has no such guard itself: a direct call signs in again.
    m_SignInAsked = true;
    InitGameServices();
}

void GameServicesController::OnDestroy() {
    // A controller that is no longer the published one must not clear the reference to its
    // successor.
    if (instance.Get() == this)
        instance.Reset();
}

// The engine's services must hold a client by the first Update, which starts the sign-in through
// it.
platform::GameServices& GameServicesController::Client() {
    return *GetEngine().Services().gameServices;
}

void GameServicesController::InitGameServices() {
    platform::GameServices& client = Client();
    client.Activate();
    client.SignIn([self = engine::Ref<GameServicesController>(this)](bool success) {
        if (GameServicesController* c = self.Get())
            c->m_GameServicesAuthFailed = !success;
    });
}

void GameServicesController::ReportAchievment(int32_t _Indx, float progress) {
    const auto& table = GameProps::m_OrvAchievement;
    // The table is tested first because its size is read next. With 12 entries, index 11 is
    // reported, while 12 and -1 are logged.
    if (!table || _Indx < 0 || static_cast<size_t>(_Indx) >= table->size()) {
        GetEngine().GetLog().Write("ReportAchievment: no achievement at index " + std::to_string(_Indx) +
                                   " (the table holds " + std::to_string(table ? table->size() : 0) + ")");
        return;
    }
    Client().ReportProgress((*table)[static_cast<size_t>(_Indx)].m_ID, static_cast<double>(progress),
                            [self = engine::Ref<GameServicesController>(this)](bool success) {
                                GameServicesController* c = self.Get();
                                if (!c)
                                    return;
                                if (success)
                                    c->OnAchievmentSuccess();
                                else
                                    c->OnAchievmentFailure();
                            });
}

void GameServicesController::SubmitScoreToLeaderBoard(int32_t Score, std::string _ID) {
    Client().ReportScore(
        _ID, int64_t{Score}, [self = engine::Ref<GameServicesController>(this)](bool success) {
            if (GameServicesController* c = self.Get())
                c->GetEngine().GetLog().Write(std::string("ReportScore - ") + (success ? "True" : "False"));
        });
}

void GameServicesController::ShowAchievementsUI() {
    Client().ShowAchievementsUI();
}

void GameServicesController::ShowLeaderBoard() {
    Client().ShowLeaderboardsUI();
}

void GameServicesController::OnAchievmentSuccess() {
    GetEngine().GetLog().Write("OnAchievmentSuccess !!!");
}

void GameServicesController::OnAchievmentFailure() {
    GetEngine().GetLog().Write("OnAchievmentFailure !!!");
}

void GameServicesController::Fields(engine::FieldVisitor& v) {
    // m_SignInAsked is not listed, so a visitor sees the outcome of the sign-in but not whether it
    // was asked for.
    FIELD(m_GameServicesAuthFailed);
}

void GameServicesController::ClassFields(engine::FieldVisitor& v) {
    FIELD(instance);
}

void GameServicesController::ResetClassState() {
    instance.Reset();
}

} // namespace Tessarin
