#pragma once
// One plank of the play screen's column: a left and a right half, each wood or metal. The plank object's
// first child shows the right half, its second child the left half.
#include <string>

#include "engine/Behaviour.h"
#include "engine/Reflection.h"

namespace engine {
class Image;
}

namespace Tessarin {

class RandomPlank : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "RandomPlank";

    bool isLeftWood = true;
    bool isRightWood = true;
    engine::Picture woodSprite;
    engine::Picture metalSprite;
    engine::Picture bumpSprite;

    // Every plank is dealt when its screen is created, so the first column of a run is random too.
    void Awake() override;
    std::string CheckLayout() const override;

    // Deals new halves from the game's generator: never two metal halves.
    void CreatePlank();
    // Shows the struck-metal picture on the metal half.
    void SetBumpSprite();
    void MakeAllWood();

    // Sets both halves without drawing (a test fixture deals a chosen plank this way).
    void ShowHalves(bool leftWood, bool rightWood);

    void Fields(engine::FieldVisitor& v);

private:
    engine::Image& RightHalf() const;
    engine::Image& LeftHalf() const;
};

} // namespace Tessarin
