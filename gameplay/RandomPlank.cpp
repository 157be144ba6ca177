/*
 * Deals one plank and keeps its wood flags and its two pictures in step. Awake calls CreatePlank,
 * which draws the halves and passes them to ShowHalves, where flags and pictures are set together;
 * MakeAllWood goes the same way. SetBumpSprite changes a picture alone, so the flags still tell
 * which half is metal afterwards.
 */
#include "gameplay/RandomPlank.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "engine/Image.h"

namespace Tessarin {

namespace {
// Draws are uniform over 0..9; a draw below 3 makes a half metal.
constexpr int32_t kDealBound = 10;
constexpr int32_t kMetalBelow = 3;

engine::Image& HalfAt(const engine::GameObject& plank, size_t child) {
    engine::GameObject* half = plank.Child(child);
    engine::Image* image = half ? half->Get<engine::Image>() : nullptr;
    if (!image)
        throw engine::Error("the plank '" + plank.Name() + "' has no picture for its half " +
                            std::to_string(child));
    return *image;
}
} // namespace

void RandomPlank::Awake() {
    CreatePlank();
}

// An empty string means the layout is good; HalfAt throws later over the same missing pictures.
std::string RandomPlank::CheckLayout() const {
    const engine::GameObject& plank = Object();
    for (size_t i = 0; i < 2; ++i) {
        engine::GameObject* half = plank.Child(i);
        if (!half || !half->Get<engine::Image>())
            return "a plank needs two child pictures: the right half first, then the left half";
    }
    return {};
}

void RandomPlank::CreatePlank() {
    engine::Random& random = engine::Engine::Current().GetRandom();
    // The left half is metal 3 times in 10, the right 7/10 x 3/10 = 21 in 100, and both are wood
    // 49 in 100. A metal left half skips the second draw, so a plank takes one or two numbers from
    // the generator.
    const bool leftWood = random.Range(0, kDealBound) >= kMetalBelow;
    // A metal left half keeps the right half wood, so no plank is metal on both sides.
    const bool rightWood = !leftWood || random.Range(0, kDealBound) >= kMetalBelow;
    ShowHalves(leftWood, rightWood);
}

// Call it while one half is metal: on an all-wood plank the right half would get the picture.
void RandomPlank::SetBumpSprite() {
    // At most one half is metal: the struck one.
    if (isLeftWood)
        RightHalf().picture = bumpSprite;
    else
        LeftHalf().picture = bumpSprite;
}

void RandomPlank::MakeAllWood() {
    ShowHalves(true, true);
}

void RandomPlank::ShowHalves(bool leftWood, bool rightWood) {
    isLeftWood = leftWood;
    LeftHalf().picture = leftWood ? woodSprite : metalSprite;
    isRightWood = rightWood;
    RightHalf().picture = rightWood ? woodSprite : metalSprite;
}

engine::Image& RandomPlank::RightHalf() const {
    return HalfAt(Object(), 0);
}

engine::Image& RandomPlank::LeftHalf() const {
    return HalfAt(Object(), 1);
}

void RandomPlank::Fields(engine::FieldVisitor& v) {
    FIELD(isLeftWood);
    FIELD(isRightWood);
    FIELD(woodSprite, engine::FromLayout);
    FIELD(metalSprite, engine::FromLayout);
    FIELD(bumpSprite, engine::FromLayout);
}

} // namespace Tessarin
