/*
 * Copies the player's coin balance from the class-wide profile into a label and blinks an animator
 * on request. The fixed update, the shown event and a showing ShowInfo all end in ShowBalance,
 * which rewrites the label from the profile instead of tracking changes. Blink starts the
 * coroutine that switches the animator on, waits, and switches it off.
 */
#include "profile/CoinInfo.h"

#include "engine/Animator.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "profile/InventoryController.h"

namespace Tessarin {

namespace {
engine::Animator& AnimatorOf(const engine::GameObject& object) {
    auto* animator = object.Get<engine::Animator>();
    if (!animator)
        throw engine::Error("the coin counter has no animator");
    return *animator;
}
} // namespace

void CoinInfo::FixedUpdate() {
    ShowBalance();
}

void CoinInfo::OnShown() {
    ShowBalance();
}

void CoinInfo::ShowBalance() {
    // Before the profile is loaded the label keeps the layout's text.
    if (!InventoryController::m_GameData)
        return;
    m_Coins->text = std::to_string(InventoryController::m_GameData->m_CoinCount);
}

std::string CoinInfo::CheckLayout() const {
    if (Object().ChildCount() < 2)
        return "a coin counter needs two children to show and hide";
    auto* animator = Object().Get<engine::Animator>();
    if (!animator || !animator->states.contains(BlinkState))
        return std::string("a coin counter needs an animator with the state \"") + BlinkState + "\"";
    return {};
}

// Hiding leaves the label's text alone. With a single child, that child is already switched when
// the missing second one throws.
void CoinInfo::ShowInfo(bool _Show) {
    for (size_t i = 0; i < 2; ++i) {
        engine::GameObject* child = Object().Child(i);
        if (!child)
            throw engine::Error("the coin counter has fewer than two children");
        child->SetActive(_Show);
    }
    if (_Show)
        ShowBalance();
}

engine::Routine CoinInfo::StartBlinking() {
    // An object without an animator throws here, before the wait; after the wait the animator is
    // looked up afresh.
    engine::Animator& animator = AnimatorOf(Object());
    animator.SetEnabled(true);
    animator.Play(BlinkState);
    co_await engine::WaitForSeconds(BlinkSeconds);
    // A blink started meanwhile is cut short here; its own end switches the animator off again.
    AnimatorOf(Object()).SetEnabled(false);
}

void CoinInfo::Blink() {
    StartRoutine(&CoinInfo::StartBlinking);
}

void CoinInfo::Fields(engine::FieldVisitor& v) {
    FIELD(m_Coins, engine::FromLayout);
}

} // namespace Tessarin
