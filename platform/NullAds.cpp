/*
 * Gives each advertising call a log line and, where the caller waits for an outcome, an answer
 * posted to the engine rather than given inside the call. Callers share ownership of a banner, and
 * its failure goes to whatever handler is set when the posted answer runs, not when Load was
 * called.
 */
#include "platform/NullAds.h"

#include <memory>
#include <utility>

#include "engine/Engine.h"

namespace platform {

namespace {
constexpr const char* kNoService = "No advertising service";

void Note(engine::Engine& engine, const char* call) {
    engine.GetLog().Write(std::string(kNoService) + ": " + call);
}

class NullBanner : public Banner, public std::enable_shared_from_this<NullBanner> {
public:
    explicit NullBanner(engine::Engine& engine) : engine_(engine) {}

    void Load() override {
        Note(engine_, "load banner");
        // Held weakly, so a waiting answer does not keep a dropped banner alive. The banner must
        // be owned by a shared_ptr for this, which CreateBanner sees to.
        std::weak_ptr<NullBanner> self = weak_from_this();
        engine_.PostServiceAnswer([self] {
            auto banner = self.lock();
            if (banner && banner->onFailedToLoad)
                banner->onFailedToLoad(AdError{kNoService});
        });
    }
    void Show() override { Note(engine_, "show banner"); }
    void Hide() override { Note(engine_, "hide banner"); }
    void Destroy() override {
        Note(engine_, "destroy banner");
        // Clearing the handlers also silences a load still waiting: its answer finds
        // onFailedToLoad empty and does nothing.
        onLoaded = nullptr;
        onFailedToLoad = nullptr;
    }

private:
    engine::Engine& engine_;
};
} // namespace

void NullAds::Initialize(const AdsOptions&, std::function<void()> onComplete) {
    Note(engine_, "initialise");
    engine_.PostServiceAnswer(std::move(onComplete));
}

std::shared_ptr<Banner> NullAds::CreateBanner(const std::string&, BannerPosition) {
    Note(engine_, "create banner");
    return std::make_shared<NullBanner>(engine_);
}

void NullAds::LoadRewardedVideo(const std::string&, VideoLoaded onLoaded) {
    Note(engine_, "load rewarded video");
    engine_.PostServiceAnswer([onLoaded = std::move(onLoaded)] { onLoaded(nullptr, AdError{kNoService}); });
}

} // namespace platform
