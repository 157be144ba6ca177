/*
 * Puts together the registry, the engine and the null providers of one launch, then reads the
 * layouts and asks for the first screen. The engine's builders go through loader_, which is null
 * until Launch makes it, so no screen or template may be built before that.
 */
#include "app/GameSession.h"

#include "frontend/GameEntry.h"
#include "platform/Locale.h"

namespace app {

GameSession::GameSession(const SessionOptions& options, const config::Settings& settings,
                         platform::Services& services, engine::AudioOutput* audio)
    : settings_(settings), services_(services), dataDir_(options.dataDir) {
    Tessarin::RegisterGameClasses(registry_);
    // Comes before ConfigureGame, so that the settings are applied on top of the initial values.
    registry_.ResetClassState();
    Tessarin::ConfigureGame(settings_);
    engine_ = std::make_unique<engine::Engine>(registry_, services_, audio);
    nulls_ = std::make_unique<platform::NullServices>(*engine_, services_);
    engine_->SetVersionName(options.versionName);
    engine_->GetRandom().InitState(options.seed);
    engine_->SetFixedStep(settings_.GetNumber("engine.fixedStep"));
    engine_->SetScreenBuilder([this](engine::Engine& e, int screen) { loader_->BuildScreen(e, screen); });
    engine_->SetTemplateBuilder(
        [this](engine::Engine& e, std::string_view name) { return loader_->BuildTemplate(e, name); });
}

GameSession::~GameSession() {
    // The engine goes while the loader, the null providers and the class-wide values are still
    // there for objects being torn down.
    engine_.reset();
    // Class-wide values belong to this launch.
    registry_.ResetClassState();
}

void GameSession::Launch(int firstScreen) {
    // Comes first because the locale slot is used below without a null check.
    FillEmptyServices();
    loader_ = std::make_unique<config::ScreenLoader>(dataDir_);
    // A screen whose file is missing fails when it is loaded, with its own line.
    for (const auto& [number, file] : Tessarin::GameScreens())
        if (std::filesystem::exists(dataDir_ / "screens" / file))
            loader_->AddScreen(number, file);
    // A layout error is thrown here, before any of the game's own launch code has run.
    loader_->CheckAll(*engine_);
    Tessarin::OnLaunch(*engine_, settings_, services_.locale->DeviceCultureName());
    engine_->LoadScreen(firstScreen);
}

void GameSession::LoadProfileOnly() {
    Tessarin::LoadProfileOnly(*engine_);
}

} // namespace app
