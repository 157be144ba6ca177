/*
 * Drives the game frame by frame without a window, on scripted services and a clock it moves
 * itself. What must survive a relaunch, such as settings, preferences, seed, version and scripted
 * answers, is kept here, while NewSession rebuilds the session and the services that record.
 * Setters therefore store a value and also pass it to the running session. Frames do nothing until
 * Launch has been called, and presses and keys wait in lists until a frame takes them.
 */
#include "app/HeadlessGame.h"

#include <algorithm>
#include <thread>

#include "app/LocalTimeText.h"
#include "frontend/GameEntry.h"

namespace app {

HeadlessGame::HeadlessGame(HeadlessOptions options)
    : options_(std::move(options)),
      settings_(config::Settings::LoadDefaults(options_.dataDir / "settings.json")),
      prefs_(options_.prefs ? options_.prefs : &ownPrefs_), silentAudio_(options_.dataDir / "sfx"),
      culture_(options_.culture), version_(options_.version), seed_(options_.seed) {
    services_.prefs = prefs_;
    services_.wallClock = &wall_;
    // Set once here and not in NewSession, so the clock runs on through a relaunch instead of
    // returning to this fixed start.
    wall_.Set(LocalTimePoint(2026, 1, 1, 12, 0, 0));
    NewSession();
}

HeadlessGame::~HeadlessGame() = default;

std::unique_ptr<desktop::IcuLocale> HeadlessGame::MakeLocale() {
    return std::make_unique<desktop::IcuLocale>(culture_, [this](const std::string& line) {
        // NewSession makes the locale while there is no session; a line written then is dropped,
        // as there is no engine log to take it.
        if (session_)
            GetEngine().GetLog().Write(line);
    });
}

void HeadlessGame::NewSession() {
    // The old session may still call the locale and the services during its teardown, so it goes
    // before they are replaced.
    session_.reset();
    locale_ = MakeLocale();
    services_.locale = locale_.get();
    engine::AudioOutput* audio = options_.audio ? options_.audio : &silentAudio_;
    session_ = std::make_unique<GameSession>(SessionOptions{options_.dataDir, version_, seed_}, settings_,
                                             services_, audio);
    if (options_.logSink)
        GetEngine().GetLog().sink = options_.logSink;
    // Comes last because the scripted services are made with the new session's engine.
    PutScriptedServices();
}

// A fresh set for each session, so that what they record starts afresh; the answers carry over.
void HeadlessGame::PutScriptedServices() {
    const ServiceOverrides& given = options_.services;
    engine::Engine& engine = GetEngine();
    // An override goes into the slot as given and leaves the scripted pointer null. That is why
    // the other methods test pointers such as http_ and notifications_ before using them.
    auto put = [](auto& slot, auto& scripted, const auto& override, auto make) {
        scripted.reset();
        if (override) {
            slot = *override;
            return;
        }
        scripted = make();
        slot = scripted.get();
    };
    put(services_.ads, ads_, given.ads,
        [&] { return std::make_unique<headless::ScriptedAds>(engine, adAnswers_); });
    put(services_.gameServices, gameServices_, given.gameServices, [&] {
        auto client = std::make_unique<headless::RecordedGameServices>(engine);
        client->SetSignInSucceeds(signInSucceeds_);
        return client;
    });
    put(services_.analytics, analytics_, given.analytics, [&] {
        auto analytics = std::make_unique<headless::RecordedAnalytics>(engine);
        analytics->SetChecksSucceed(analyticsSucceeds_);
        return analytics;
    });
    put(services_.notifications, notifications_, given.notifications,
        [] { return std::make_unique<headless::RecordedNotifications>(); });
    put(services_.links, links_, given.links, [] { return std::make_unique<headless::RecordedLinks>(); });
    put(services_.http, http_, given.http,
        [&] { return std::make_unique<headless::ScriptedHttp>(engine, httpAnswers_); });
    put(services_.attribution, attribution_, given.attribution,
        [&] { return std::make_unique<headless::ScriptedAttribution>(engine); });
}

void HeadlessGame::Launch(int screen, bool profileOnly) {
    // The culture given so far belongs to this launch.
    locale_ = MakeLocale();
    // The slot is a plain pointer and the assignment above destroyed the locale it pointed to.
    services_.locale = locale_.get();
    engine::Engine& engine = GetEngine();
    engine.SetVersionName(version_);
    // Seeds again, so that draws made since the session was built do not shift the deal.
    engine.GetRandom().InitState(seed_);
    engine.GetInput().SetScreenSize(width_, height_);
    if (options_.liveHttp && http_) {
        // Made at launch, so that the launch's http.caFile setting holds.
        liveHttp_ = std::make_unique<desktop::CurlHttp>(
            engine, desktop::CurlHttpOptions{settings_.GetString("http.caFile")});
        http_->SetLive(liveHttp_.get());
    }
    if (notifications_) {
        notifications_->SetLaunchNotification(launchNotification_);
        // Used up by this launch, so that a relaunch does not start from the same notification.
        launchNotification_.reset();
    }
    session_->Launch(screen);
    if (profileOnly)
        session_->LoadProfileOnly();
    // Both values are needed before the first step: StepFrame returns at once while launched_ is
    // false, and a count of zero keeps the clock still for that frame.
    launched_ = true;
    framesRun_ = 0;
    StepFrame(frameTime_, frameTime_);
}

void HeadlessGame::DeliverNotification(int32_t id) {
    GetEngine().PostOutsideEvent([this, id] {
        // Looked up when the event runs and not when it is posted; with an override there is no
        // scripted service to tell.
        if (notifications_)
            notifications_->Receive(id);
    });
}

// Imitates leaving and reopening the game. The pause is posted and given a frame to be handled,
// then the preferences are flushed so that what the game saved in that frame is written before the
// new session starts.
void HeadlessGame::Relaunch() {
    GetEngine().PostPause(true);
    StepFrame(frameTime_, frameTime_);
    prefs_->Flush();
    launched_ = false;
    NewSession();
    Launch(0, false);
}

// Runs one frame, with the waiting input queued ahead of it. A press lasts one frame: it goes down
// now and is kept in releases_ for the next call. Keys work the same way.
void HeadlessGame::StepFrame(double gameDelta, double realDelta) {
    engine::Engine& engine = GetEngine();
    if (!launched_ || engine.QuitRequested())
        return;
    auto& input = engine.GetInput();
    using Kind = engine::Input::PointerEvent::Kind;
    // Releases go before new presses because pointer ids are reused. If two presses went down last
    // frame as ids 0 and 1, both go up here before a new press takes id 0.
    for (const auto& [id, p] : releases_)
        input.QueuePointer(Kind::Up, id, p.x, p.y);
    releases_.clear();
    for (engine::Key k : keyUps_)
        input.QueueKey(k, false);
    keyUps_.clear();
    for (size_t i = 0; i < presses_.size(); ++i) {
        input.QueuePointer(Kind::Down, static_cast<int>(i), presses_[i].x, presses_[i].y);
        releases_.emplace_back(static_cast<int>(i), presses_[i]);
    }
    presses_.clear();
    for (engine::Key k : keyDowns_) {
        input.QueueKey(k, true);
        keyUps_.push_back(k);
    }
    keyDowns_.clear();
    // The first frame of a launch sees the wall clock exactly as it was set.
    if (framesRun_ > 0)
        wall_.Advance(realDelta);
    if (options_.liveHttp) {
        const auto now = std::chrono::steady_clock::now();
        if (framesRun_ > 0 && nextLiveFrame_ > now)
            std::this_thread::sleep_until(nextLiveFrame_);
        // Counting from the later of the two times keeps a slow frame from causing a burst. With
        // 20 ms frames, one due at 100 ms but reached at 150 sets the next to 170, not 120.
        nextLiveFrame_ =
            std::max(now, nextLiveFrame_) + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(realDelta));
    }
    engine.Frame(gameDelta, realDelta);
    ++framesRun_;
    // Later calls return at the top, so the frame that asks to quit is the one that has to flush.
    if (engine.QuitRequested())
        prefs_->Flush();
}

void HeadlessGame::Frames(long long count) {
    for (long long i = 0; i < count; ++i)
        StepFrame(frameTime_, frameTime_);
}

void HeadlessGame::RunFor(double seconds) {
    engine::Engine& engine = GetEngine();
    const double start = engine.GetTime().game;
    // The small margin absorbs rounding in the summed frame times. Ten steps of 0.1 can add up to
    // 0.9999999999999999, and without it a run of one second would take an eleventh.
    while (launched_ && engine.GetTime().game - start < seconds - 1e-9 && !engine.QuitRequested())
        StepFrame(frameTime_, frameTime_);
}

void HeadlessGame::Strike(bool right) {
    // Aims at the middle of a half: on a screen 800 wide, x is 200 for left and 600 for right.
    const float quarter = static_cast<float>(width_) / 4;
    Tap(right ? 3 * quarter : quarter, static_cast<float>(height_) / 2);
}

void HeadlessGame::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
    // The size is also kept in the members because a relaunch brings a new engine, which Launch
    // gives it to.
    GetEngine().GetInput().SetScreenSize(width_, height_);
}

void HeadlessGame::SetVersion(const std::string& text) {
    version_ = text;
    GetEngine().SetVersionName(text);
}

void HeadlessGame::SetSeed(int32_t seed) {
    // Kept for the next launch as well as applied now, since Launch seeds the generator again.
    seed_ = seed;
    GetEngine().GetRandom().InitState(seed_);
}

void HeadlessGame::SetSetting(const std::string& key, const std::string& text) {
    settings_.Set(key, text);
    // The game was configured when the session was made, so a changed setting has to be applied
    // again.
    Tessarin::ConfigureGame(settings_);
}

engine::GameObject& HeadlessGame::Object(const std::string& path) {
    engine::GameObject* found = GetEngine().GetWorld().Find(path);
    // A wrong path stops the caller here with its name, which lets the method return a reference.
    if (!found)
        throw std::runtime_error("no object " + path);
    return *found;
}

void HeadlessGame::SetSignInSucceeds(bool succeeds) {
    // Remembered even without a client, because the next session's client is given this answer
    // when it is made.
    signInSucceeds_ = succeeds;
    if (gameServices_)
        gameServices_->SetSignInSucceeds(succeeds);
}

void HeadlessGame::SetAnalyticsChecksSucceed(bool succeed) {
    analyticsSucceeds_ = succeed;
    if (analytics_)
        analytics_->SetChecksSucceed(succeed);
}

} // namespace app
