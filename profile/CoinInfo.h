#pragma once
// A coin counter: shows the player's balance, refreshed at the fixed rate and whenever it is shown (so a
// panel that opens never shows a stale or the layout's figure), and blinks after a gain.
// Its object has at least two children, shown and hidden together, and an animator with the state
// "Blink", which plays while the animator is on.
#include <string>

#include "engine/Behaviour.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace Tessarin {

class CoinInfo : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "CoinInfo";
    static constexpr double BlinkSeconds = 1.05;
    static constexpr const char* BlinkState = "Blink";

    engine::Ref<engine::Label> m_Coins;

    void FixedUpdate() override;
    void OnShown() override;
    std::string CheckLayout() const override;

    // Shows or hides the counter's first two children.
    void ShowInfo(bool _Show);
    // One blink: the object's animator runs for BlinkSeconds of game time.
    engine::Routine StartBlinking();
    void Blink();

    void Fields(engine::FieldVisitor& v);

private:
    void ShowBalance();
};

} // namespace Tessarin
