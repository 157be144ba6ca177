/*
 * Takes a tournament link from its arrival to the start of its match. OnDeepLink turns the link's
 * value into the held record and starts CheckVersion, which asks the server for its version and,
 * if the app is recent enough, starts LoadMatch. Both routines suspend, so a newer link can
 * replace the record meanwhile. recordSerial_ numbers the records and startedSerial_ keeps the
 * number whose match has started; LoadMatch compares them after its wait.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonNumber.h"
#include "frontend/MainMenuGUIController.h"
#include "gameplay/GameProps.h"
#include "online/MES_DeepLinkManager.h"
#include "platform/Http.h"
#include "platform/Services.h"
#include "profile/InventoryController.h"

namespace MES {

// The way into a tournament: a link names it, the version check lets it through, and the match starts
// on a generator seeded with the tournament's id.

namespace {
constexpr int kMenuScreen = 0;
constexpr double kMatchStartDelay = 0.5;
constexpr char kIdSeparator = '_';

// Every piece between separators, empty ones included.
std::vector<std::string> SplitIds(const std::string& value) {
    // Starting with one empty piece means the result is never empty, and one separator gives two
    // pieces: "12_" becomes "12" and "".
    std::vector<std::string> parts(1);
    for (const char c : value) {
        if (c == kIdSeparator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}
} // namespace

void MES_DeepLinkManager::AbandonRun() {
    using Tessarin::GameProps;
    using Tessarin::InventoryController;
    // The video revive stays spent: leaving does not earn it back.
    GameProps::m_WaitingForRevive = false;
    GameProps::m_HasRevived = false;
    GameProps::m_IsMESTournament = false;
    InventoryController::m_GameplayCoins = 0;
    InventoryController::m_ReviveMultiplier = 1.0f;
}

void MES_DeepLinkManager::OnDeepLink(const platform::DeepLinkEvent& args) {
    engine::Engine& engine = GetEngine();
    if (engine.ActiveScreen() != kMenuScreen) {
        // Runs before the status is looked at, so an event that found no link also ends a run
        // outside the menu.
        AbandonRun();
        engine.LoadScreen(kMenuScreen);
    }
    if (args.status != platform::DeepLinkStatus::Found)
        return;
    platform::Attribution& attribution = Attribution();
    attribution.Log("OnDeepLink",
                    args.deferred ? "This is a deferred deep link" : "This is a direct deep link");
    attribution.Log("OnDeepLink", args.value);
    // Without a separator there is no second id to read; the record already held stays as it is.
    if (args.value.find(kIdSeparator) == std::string::npos)
        return;
    const std::vector<std::string> ids = SplitIds(args.value);
    Validation record;
    record.companyPrivateKey = m_CompanyKey;
    record.gamePrivateKey = m_GameKey;
    record.validationKey = m_ValidationKey;
    // "7_42_x" gives tournament "7" and participation "42"; later pieces are ignored.
    record.tournamentId = ids[0];
    record.participationId = ids[1];
    m_ValidationData = std::move(record);
    // Goes up even when the same link comes twice, so a LoadMatch still waiting for the earlier
    // record drops out.
    ++recordSerial_;
    StartRoutine(&MES_DeepLinkManager::CheckVersion);
}

engine::Routine MES_DeepLinkManager::CheckVersion() {
    using Tessarin::GameProps;
    Write("Lets Check Version");
    const std::string version = GetEngine().VersionName();
    GameProps::TryConvert(&version, GameProps::m_AppVersion);
    platform::HttpRequest request;
    request.method = "GET";
    request.url = GameProps::GetVersionLink();
    std::shared_ptr<platform::HttpExchange> exchange = GetEngine().Services().http->Send(std::move(request));
    co_await engine::WaitFor(*exchange);
    const platform::HttpAnswer& answer = exchange->Answer();
    // A failed request ends the chain here, and no match starts.
    if (!answer.error.empty()) {
        Write(answer.error);
        co_return;
    }
    float serverVersion = 0;
    GameProps::TryConvert(&answer.body, serverVersion);
    Write("Server Version is : " + engine::FloatJson(serverVersion).dump());
    // Only a strictly newer server version stops the player: 1.5 against 1.5 goes on, 2 against
    // 1.5 does not.
    if (serverVersion > GameProps::m_AppVersion) {
        if (Tessarin::MainMenuGUIController* menu = Tessarin::MainMenuGUIController::m_Instance.Get()) {
            menu->m_LoadingPanel->SetActive(false);
            menu->m_UpdateMenu->SetActive(true);
        }
        co_return;
    }
    Write("All good Lets Check if its MES");
    if (HoldsMatch())
        StartRoutine(&MES_DeepLinkManager::LoadMatch);
}

engine::Routine MES_DeepLinkManager::LoadMatch() {
    Write("LoadMatch");
    // Taken before the wait, to be compared with the current number after it.
    const uint64_t serial = recordSerial_;
    co_await engine::WaitForSecondsRealtime(kMatchStartDelay);
    // A link that came during the wait runs its own check; a record checked twice starts one match.
    if (!HoldsMatch() || recordSerial_ != serial || startedSerial_ == serial) {
        Write("LoadMatch: the tournament link changed or its match has started; this start is dropped");
        co_return;
    }
    Write("InitState");
    int32_t seed = 0;
    Tessarin::GameProps::TryConvert(&m_ValidationData->tournamentId, seed);
    GetEngine().GetRandom().InitState(seed);
    // Set before the match starts, so a second LoadMatch for this record finds its own number here
    // and stops.
    startedSerial_ = serial;
    Tessarin::GameProps::PlayMESLMatch();
}

} // namespace MES
