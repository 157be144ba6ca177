#pragma once
// The sound player: one audio source per cue and one switch that silences every cue. A single player
// serves every screen for the life of the app.
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace Tessarin {

class SFXManager : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "SFXManager";

    static inline engine::Ref<SFXManager> Instance;

    std::vector<engine::Clip> WoodPlankHitClip;
    engine::Ref<engine::AudioSource> WoodPlankHitSource;
    std::vector<engine::Clip> WoodPlankBreakClip;
    engine::Ref<engine::AudioSource> WoodPlankBreakSource;
    std::vector<engine::Clip> MetalPlankHitClip;
    engine::Ref<engine::AudioSource> MetalPlankHitSource;
    std::vector<engine::Clip> MetalPlankBreakClip;
    engine::Ref<engine::AudioSource> MetalPlankBreakSource;
    std::vector<engine::Clip> BonusStartClip;
    engine::Ref<engine::AudioSource> BonusStartSource;
    std::vector<engine::Clip> BonusEndClip;
    engine::Ref<engine::AudioSource> BonusEndSource;
    std::vector<engine::Clip> BonusLoopClip;
    engine::Ref<engine::AudioSource> BonusLoopSource;
    engine::Clip ButtonClickClip;
    engine::Ref<engine::AudioSource> ButtonClickSource;
    engine::Ref<engine::AudioSource> CoinSource;
    engine::Clip GameOverClip;
    engine::Ref<engine::AudioSource> GameOverSource;
    bool m_IsSoundEnabled = true;

    void Awake() override;
    void OnDestroy() override;
    // Every cue must have something to play: a variant, or a clip the layout gave its source.
    std::string CheckLayout() const override;

    void PlayWoodPlankHit();
    void PlayWoodPlankBreak();
    void PlayMetalPlankHit();
    void PlayMetalPlankBreak();
    void PlayBonusStartSound();
    void PlayBonusLoopSound();
    // Stops the bonus loop first.
    void PlayBonusEndSound();
    void PlayGameOverSound();
    // The click's length in seconds, to wait before leaving a screen; 0 with the switch off.
    float PlayButtonClick();
    void PlayButtonClickExt();
    // A one-shot: coin sounds in quick succession overlap.
    void PlayCoinSound();

    // Sets the sound switch: at start-up (bInit) from the stored value, on when none is stored; on a
    // press, the opposite of the stored value. The control `obj` shows its child "On" or "Off".
    void SoundOnOff(engine::GameObject& obj, bool bInit);
    // The same for a button or a script, naming the control by its path from the top of the screen.
    void SoundOnOffAt(std::string _ControlPath, bool bInit);

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
};

} // namespace Tessarin
