/*
 * Hashes the state that the ad and game services screens are drawn from, so equal states give
 * equal numbers.
 */
#include "app/OverlayFingerprint.h"

#include <string>

#include "engine/Fnv1a.h"

namespace app {

uint64_t OverlayFingerprint(const desktop::LocalAdNetwork::View& ad,
                            const desktop::GameServicesScreen& screen, uint64_t render) {
    engine::Fnv1a hash;
    const bool flags[] = {ad.banner, ad.video, ad.rewardEarned,
                          screen.open != desktop::GameServicesScreen::Kind::None};
    hash.Add(flags, sizeof flags);
    const desktop::LocalAdNetwork::Rect rects[] = {ad.bannerRect, ad.closeRect};
    hash.Add(rects, sizeof rects);
    for (const std::string* text : {&ad.bannerText, &ad.videoTitle, &ad.videoStatus}) {
        hash.Add(text->data(), text->size());
        // One more byte ends each text; without it "ab" then "c" would feed the hash the same
        // bytes as "a" then "bc".
        hash.Add("", 1);
    }
    if (screen.open != desktop::GameServicesScreen::Kind::None)
        hash.Add(&render, sizeof render);
    return hash.Value();
}

} // namespace app
