#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"

namespace Tessarin {

namespace {
// The slide ends when the second plank is less than this above the strike position (overshoot included).
constexpr float kArrivalTolerance = 0.1f;
} // namespace

void GameGUIController::MoveDown() {
    const float step = m_MoveDownSpeed * static_cast<float>(GetEngine().GetTime().deltaTime);
    for (const auto& plank : Planks)
        plank->position.y -= step;
    if (!(Planks[1]->position.y - currentPlankY < kArrivalTolerance))
        return;
    bMoveEnd = false;

    // The struck plank goes from the bottom to the top of the ring; every plank snaps to its slot, so no
    // error builds up over a run.
    RandomPlank& struck = *m_CurrentPlank;
    std::rotate(Planks.begin(), Planks.begin() + 1, Planks.end());
    const float x = Object().position.x;
    const size_t last = Planks.size() - 1;
    for (size_t i = 0; i < Planks.size(); ++i) {
        float y = kTopSlotY;
        if (i == 0)
            y = kBottomSlotY;
        else if (i < last)
            y = Planks[i - 1]->position.y + kSlotSpacing;
        Planks[i]->position = {x, y};
    }
    struck.CreatePlank();
    m_CurrentPlank = &PlankAt(0);
    bCanHit = true;
}

void GameGUIController::MakeAllWood() {
    for (size_t i = 0; i < Planks.size(); ++i)
        PlankAt(i).MakeAllWood();
}

} // namespace Tessarin
