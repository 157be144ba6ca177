#pragma once
// The whole game without a window: settings, the preference map, a scripted wall clock, the locale,
// every scripted service and the session, with input queued as a player's would arrive. The scenario
// runner and every test that needs a running game drive it, so both see the game the same way.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/GameSession.h"
#include "backends/desktop/CurlHttp.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/headless/RecordedAnalytics.h"
#include "backends/headless/RecordedGameServices.h"
#include "backends/headless/RecordedLinks.h"
#include "backends/headless/RecordedNotifications.h"
#include "backends/headless/ScriptedAds.h"
#include "backends/headless/ScriptedAttribution.h"
#include "backends/headless/ScriptedHttp.h"
#include "backends/headless/ScriptedWallClock.h"
#include "backends/headless/SilentAudio.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

namespace app {

// A caller's own provider in place of a scripted service; a null pointer leaves the slot empty.
struct ServiceOverrides {
    std::optional<platform::Ads*> ads;
    std::optional<platform::GameServices*> gameServices;
    std::optional<platform::Analytics*> analytics;
    std::optional<platform::Notifications*> notifications;
    std::optional<platform::LinkOpener*> links;
    std::optional<platform::Http*> http;
    std::optional<platform::Attribution*> attribution;
};

struct HeadlessOptions {
    std::filesystem::path dataDir;
    int32_t seed = 1;
    std::string culture = "en-US";
    std::string version = TESSARIN_VERSION;
    // Silent, with each clip as long as its sound file, when none is given.
    engine::AudioOutput* audio = nullptr;
    // The game's own map when none is given.
    platform::PreferenceMap* prefs = nullptr;
    ServiceOverrides services;
    // Requests go out through the desktop client (with the http.caFile setting of the launch) instead
    // of being answered by the script's rules; they are recorded all the same. Frames then keep pace
    // with the real clock, so a script's wait gives the network real seconds.
    bool liveHttp = false;
    // Where each log line also goes, for every session of this game.
    std::function<void(const std::string&)> logSink;
};

class HeadlessGame {
public:
    // Reads the data folder's settings (throws config::SettingsError) and makes the first session; the
    // game starts with Launch.
    explicit HeadlessGame(HeadlessOptions options);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Launches on `screen` (the profile loaded as the menu would, when `profileOnly`) and runs the
    // first frame. A layout that cannot be read throws config::LayoutError.
    void Launch(int screen, bool profileOnly);
    // As a player closing and reopening the app: paused, flushed, then a fresh session on the menu.
    void Relaunch();
    bool Launched() const { return launched_; }

    // One frame: the queued input goes in, the wall clock moves by the real time (not on the first
    // frame), the engine runs. Nothing runs before a launch or after the game asked to quit.
    void StepFrame(double gameDelta, double realDelta);
    void Frames(long long count);
    // The fewest frames whose game time reaches `seconds` (within 1e-9), stopping at a quit.
    void RunFor(double seconds);
    long long FramesRun() const { return launched_ ? framesRun_ : 0; }
    double GetFrameTime() const { return frameTime_; }
    void SetFrameTime(double seconds) { frameTime_ = seconds; }

    // Input of the next frame: a press released in the frame after, or a key going down and then up.
    // Several taps before one frame are touches that begin together, the first the primary pointer.
    void Tap(float x, float y) { presses_.push_back({x, y}); }
    void Key(engine::Key key) { keyDowns_.push_back(key); }
    // A tap in the middle of the left or right half of the screen.
    void Strike(bool right);

    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    // These hold from the next launch on; the version and seed also reach the running session.
    void SetCulture(std::string canonicalName) { culture_ = std::move(canonicalName); }
    void SetVersion(const std::string& text);
    void SetSeed(int32_t seed);
    // Converts `text` to the key's type (throws config::SettingsError) and configures the game anew.
    void SetSetting(const std::string& key, const std::string& text);

    engine::Engine& GetEngine() { return session_->GetEngine(); }
    GameSession& GetSession() { return *session_; }
    engine::Registry& GetRegistry() { return session_->GetRegistry(); }
    const config::Settings& GetSettings() const { return settings_; }
    platform::PreferenceMap& GetPrefs() { return *prefs_; }
    headless::ScriptedWallClock& GetWallClock() { return wall_; }
    // The slots as the session sees them; a caller may put its own provider in one before a launch.
    platform::Services& GetServices() { return services_; }
    const std::vector<std::string>& LogLines() { return GetEngine().GetLog().Lines(); }

    // The object at a path of names from a root (hidden ones too); throws when there is none.
    engine::GameObject& Object(const std::string& path);
    // The live instance of a class (the first, when there are several); throws when there is none.
    template <class T> T& Instance() {
        T* found = GetEngine().template FindInstance<T>();
        if (!found)
            throw std::runtime_error(std::string("no live instance of ") + typeid(T).name());
        return *found;
    }

    // The scripted services' answers hold across relaunches; what they recorded belongs to one
    // session. A service the options replaced has no scripted one (null).
    headless::AdAnswers& AdScript() { return adAnswers_; }
    headless::HttpAnswers& HttpScript() { return httpAnswers_; }
    void SetSignInSucceeds(bool succeeds);
    void SetAnalyticsChecksSucceed(bool succeed);
    const headless::ScriptedAds* GetAds() const { return ads_.get(); }
    headless::ScriptedAds* GetScriptedAds() { return ads_.get(); }
    headless::ScriptedHttp* GetScriptedHttp() { return http_.get(); }
    headless::RecordedGameServices* GetGameServices() { return gameServices_.get(); }
    const headless::RecordedAnalytics* GetAnalytics() const { return analytics_.get(); }
    const headless::RecordedNotifications* GetNotifications() const { return notifications_.get(); }
    // The next launch is opened from the notification with that id.
    void SetLaunchNotification(int32_t id) { launchNotification_ = id; }
    // A notification reaches the running app, in the next frame's outside events.
    void DeliverNotification(int32_t id);
    const headless::RecordedLinks* GetLinks() const { return links_.get(); }
    const headless::ScriptedHttp* GetHttp() const { return http_.get(); }
    headless::ScriptedAttribution* GetAttribution() { return attribution_.get(); }

private:
    struct Press {
        float x, y;
    };
    void NewSession();
    void PutScriptedServices();
    // The given culture's, with ICU's missing library reported to the session's log.
    std::unique_ptr<desktop::IcuLocale> MakeLocale();

    HeadlessOptions options_;
    config::Settings settings_;
    platform::PreferenceMap ownPrefs_;
    platform::PreferenceMap* prefs_;
    headless::ScriptedWallClock wall_;
    headless::SilentAudio silentAudio_;
    std::unique_ptr<desktop::IcuLocale> locale_;

    headless::AdAnswers adAnswers_;
    headless::HttpAnswers httpAnswers_;
    bool signInSucceeds_ = true;
    bool analyticsSucceeds_ = true;
    std::unique_ptr<headless::ScriptedAds> ads_;
    std::unique_ptr<headless::RecordedGameServices> gameServices_;
    std::unique_ptr<headless::RecordedAnalytics> analytics_;
    std::unique_ptr<headless::RecordedNotifications> notifications_;
    std::optional<int32_t> launchNotification_;
    std::unique_ptr<headless::RecordedLinks> links_;
    std::unique_ptr<headless::ScriptedHttp> http_;
    std::unique_ptr<headless::ScriptedAttribution> attribution_;
    std::unique_ptr<desktop::CurlHttp> liveHttp_;

    platform::Services services_;
    // Last: the game's objects go before the services and stores they use.
    std::unique_ptr<GameSession> session_;

    std::string culture_;
    std::string version_;
    int32_t seed_;
    int width_ = 1080, height_ = 1920;
    double frameTime_ = 1.0 / 60.0;
    bool launched_ = false;
    long long framesRun_ = 0;
    std::vector<Press> presses_;
    std::vector<std::pair<int, Press>> releases_;
    std::vector<engine::Key> keyDowns_, keyUps_;
    std::chrono::steady_clock::time_point nextLiveFrame_;
};

} // namespace app
