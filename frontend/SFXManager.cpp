/*
 * Plays sounds by handing each cue's audio source a clip and starting it, as long as
 * m_IsSoundEnabled is set. Cues with variants go through PlayVariant and single-clip cues through
 * PlaySingle; both keep a clip the source already has, while the coin cue plays its source's own
 * clip. SoundOnOff is where the switch, the stored preference and the control's look are brought
 * into line. Awake publishes the player in Instance and OnDestroy withdraws it.
 */
#include "frontend/SFXManager.h"

#include <span>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/PrefKeys.h"

namespace Tessarin {

namespace {

// A source without a clip takes one variant, drawn once, and keeps it for the life of the player.
void PlayVariant(engine::Engine& engine, engine::AudioSource& source,
                 std::span<const engine::Clip> variants) {
    // The chosen clip is written into the source, so this test fails on later calls and the first
    // draw stands. A clip set by the layout also wins, and the variants are then ignored.
    if (source.clip.name.empty() && !variants.empty())
        source.clip = variants[static_cast<size_t>(
            engine.GetCosmeticRandom().Range(0, static_cast<int32_t>(variants.size())))];
    source.Play();
}

// The source's own clip takes precedence over the argument, which fills an empty source on the
// first call and is not looked at afterwards.
void PlaySingle(engine::AudioSource& source, const engine::Clip& clip) {
    if (source.clip.name.empty())
        source.clip = clip;
    source.Play();
}

// A missing child is an error naming both the control and the child, so a mislabelled layout shows
// up at once instead of leaving a stale look.
void ShowChild(engine::GameObject& control, const char* name, bool shown) {
    engine::GameObject* child = control.Find(name);
    if (!child)
        throw engine::Error("the sound control '" + control.Name() + "' has no child \"" + name + "\"");
    child->SetActive(shown);
}

} // namespace

void SFXManager::Awake() {
    Instance = this;
}

void SFXManager::OnDestroy() {
    // If another player has woken since, Instance already points to that one and must survive this
    // one's destruction.
    if (Instance.Get() == this)
        Instance.Reset();
}

// Returns the first problem found, in the order of the table below. A cue whose source is not set
// is passed over, and an empty variant list is accepted when the source brings a clip.
std::string SFXManager::CheckLayout() const {
    struct Cue {
        const char* clips;
        // Held by reference, so building the table copies no clip list; the members outlive the
        // loop.
        const std::vector<engine::Clip>& variants;
        const engine::Ref<engine::AudioSource>& source;
    };
    for (const Cue& cue : {Cue{"WoodPlankHitClip", WoodPlankHitClip, WoodPlankHitSource},
                           Cue{"WoodPlankBreakClip", WoodPlankBreakClip, WoodPlankBreakSource},
                           Cue{"MetalPlankHitClip", MetalPlankHitClip, MetalPlankHitSource},
                           Cue{"MetalPlankBreakClip", MetalPlankBreakClip, MetalPlankBreakSource},
                           Cue{"BonusStartClip", BonusStartClip, BonusStartSource},
                           Cue{"BonusEndClip", BonusEndClip, BonusEndSource},
                           Cue{"BonusLoopClip", BonusLoopClip, BonusLoopSource}})
        if (cue.variants.empty() && cue.source && cue.source->clip.name.empty())
            return std::string(cue.clips) + " is empty and its source has no clip of its own";
    // The coin cue has no variant list to fall back on, and PlayCoinSound reads the clip straight
    // from the source.
    if (CoinSource && CoinSource->clip.name.empty())
        return "CoinSource has no clip";
    return {};
}

void SFXManager::PlayWoodPlankHit() {
    if (m_IsSoundEnabled)
        PlayVariant(GetEngine(), *WoodPlankHitSource, WoodPlankHitClip);
}

void SFXManager::PlayWoodPlankBreak() {
    if (m_IsSoundEnabled)
        PlayVariant(GetEngine(), *WoodPlankBreakSource, WoodPlankBreakClip);
}

void SFXManager::PlayMetalPlankHit() {
    if (m_IsSoundEnabled)
        PlayVariant(GetEngine(), *MetalPlankHitSource, MetalPlankHitClip);
}

void SFXManager::PlayMetalPlankBreak() {
    if (m_IsSoundEnabled)
        PlayVariant(GetEngine(), *MetalPlankBreakSource, MetalPlankBreakClip);
}

void SFXManager::PlayBonusStartSound() {
    if (m_IsSoundEnabled)
        PlayVariant(GetEngine(), *BonusStartSource, BonusStartClip);
}

// Nothing here makes the clip repeat: looping is up to the source's own settings.
void SFXManager::PlayBonusLoopSound() {
    if (m_IsSoundEnabled)
        PlayVariant(GetEngine(), *BonusLoopSource, BonusLoopClip);
}

void SFXManager::PlayBonusEndSound() {
    if (!m_IsSoundEnabled)
        return;
    // The loop has a source of its own, so starting the end cue would not silence it.
    BonusLoopSource->Stop();
    PlayVariant(GetEngine(), *BonusEndSource, BonusEndClip);
}

void SFXManager::PlayGameOverSound() {
    if (m_IsSoundEnabled)
        PlaySingle(*GameOverSource, GameOverClip);
}

float SFXManager::PlayButtonClick() {
    if (!m_IsSoundEnabled)
        return 0;
    PlaySingle(*ButtonClickSource, ButtonClickClip);
    // Read after PlaySingle, because on the first click that call may be what gives the source its
    // clip.
    return static_cast<float>(ButtonClickSource->ClipLength());
}

// Drops the length, for callers that need a click without a return value.
void SFXManager::PlayButtonClickExt() {
    PlayButtonClick();
}

void SFXManager::PlayCoinSound() {
    if (m_IsSoundEnabled)
        CoinSource->PlayOneShot(CoinSource->clip);
}

// At start-up, no stored key gives on, a stored false gives off and a stored true gives on. On a
// press, true becomes off and false becomes on. A press flips the stored value, not
// m_IsSoundEnabled.
void SFXManager::SoundOnOff(engine::GameObject& obj, bool bInit) {
    platform::PreferenceStore& prefs = *GetEngine().Services().prefs;
    bool stored = prefs.GetBool(PrefKeys::IsMusicOn, false);
    // A first install has no stored switch: sound starts on.
    bool on = bInit ? stored || !prefs.HasKey(PrefKeys::IsMusicOn) : !stored;
    m_IsSoundEnabled = on;
    // Also written at start-up, so the key exists from then on. Without that, the first press
    // after an install would read the default false and turn sound on again instead of off.
    prefs.SetBool(PrefKeys::IsMusicOn, on);
    ShowChild(obj, "On", on);
    ShowChild(obj, "Off", !on);
}

void SFXManager::SoundOnOffAt(std::string _ControlPath, bool bInit) {
    engine::GameObject* control = GetEngine().GetWorld().Find(_ControlPath);
    if (!control)
        throw engine::Error("no sound control at '" + _ControlPath + "'");
    SoundOnOff(*control, bInit);
}

// The last entry carries no layout flag: the switch is run state, set by SoundOnOff.
void SFXManager::Fields(engine::FieldVisitor& v) {
    FIELD(WoodPlankHitClip, engine::FromLayout);
    FIELD(WoodPlankHitSource, engine::FromLayout);
    FIELD(WoodPlankBreakClip, engine::FromLayout);
    FIELD(WoodPlankBreakSource, engine::FromLayout);
    FIELD(MetalPlankHitClip, engine::FromLayout);
    FIELD(MetalPlankHitSource, engine::FromLayout);
    FIELD(MetalPlankBreakClip, engine::FromLayout);
    FIELD(MetalPlankBreakSource, engine::FromLayout);
    FIELD(BonusStartClip, engine::FromLayout);
    FIELD(BonusStartSource, engine::FromLayout);
    FIELD(BonusEndClip, engine::FromLayout);
    FIELD(BonusEndSource, engine::FromLayout);
    FIELD(BonusLoopClip, engine::FromLayout);
    FIELD(BonusLoopSource, engine::FromLayout);
    FIELD(ButtonClickClip, engine::FromLayout);
    FIELD(ButtonClickSource, engine::FromLayout);
    FIELD(CoinSource, engine::FromLayout);
    FIELD(GameOverClip, engine::FromLayout);
    FIELD(GameOverSource, engine::FromLayout);
    FIELD(m_IsSoundEnabled);
}

// Instance belongs to the class and not to one player, so it is visited apart from the fields
// above.
void SFXManager::ClassFields(engine::FieldVisitor& v) {
    FIELD(Instance);
}

void SFXManager::ResetClassState() {
    Instance.Reset();
}

} // namespace Tessarin
