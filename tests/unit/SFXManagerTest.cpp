/*
 * Launches a game for each test, calls cues on the SFXManager or VFXController found in it, and
 * reads the outcome from the audio sources' clips and playing state, the list of sounds kept by
 * the recording audio, and the play counts of the particle effects. The sound switch is driven
 * through its stored preference and checked both there and on the On and Off children of its
 * control. A test that needs a stored value writes it before calling SoundOnOffAt, which takes it
 * up. Tests move time on with Step or Run, so a source can be checked both while it plays and
 * after its clip has ended.
 */
#include <gtest/gtest.h>

#include <string>

#include "CuesGame.h"
#include "engine/AudioSource.h"
#include "engine/Particles.h"
#include "frontend/SFXManager.h"
#include "frontend/VFXController.h"
#include "profile/PrefKeys.h"

namespace Tessarin {
namespace {

// GoogleTest makes a new fixture for each test, so `game` is built and launched afresh and the
// play counts and recorded sounds of one test do not reach the next.
class SFXManagerTest : public testing::Test {
protected:
    // The launch comes before the test's body, so a preference the body writes is applied by its
    // own SoundOnOffAt call with bInit true.
    void SetUp() override { game.Launch(); }
    SFXManager& Sfx() { return game.Get<SFXManager>(); }
    bool Shown(const char* path) { return game.Object(path).ActiveSelf(); }

    cues_test::CuesGame game;
};

// The pointer comparison shows that the same object survives the screen load, and the registry's
// count that the load leaves no second one beside it.
TEST_F(SFXManagerTest, IsTheInstanceAndStaysOneAcrossScreenLoads) {
    EXPECT_EQ(SFXManager::Instance.Get(), &Sfx());
    SFXManager* first = &Sfx();
    game.Engine().LoadScreen(0);
    game.Step();
    EXPECT_EQ(SFXManager::Instance.Get(), first);
    EXPECT_EQ(game.Engine().GetRegistry().Find("SFXManager")->instances.size(), 1u);

    // Once the object is destroyed and a step has run, Instance must read as empty instead of
    // still pointing at it.
    game.Engine().GetWorld().Destroy(game.Object("SFXManager"));
    game.Step();
    EXPECT_FALSE(SFXManager::Instance);
}

// One row gives the stored value and the call's bInit, and the state expected after it. With bInit
// true the state follows the stored value, and a missing key counts as on. With bInit false the
// call is a press, which inverts it: stored 0 ends on, stored 1 ends off.
struct SwitchCase {
    const char* name;
    int stored; // -1: no key
    bool bInit;
    bool on;
};

class SoundSwitch : public SFXManagerTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitch, FollowsTheStoredValueAndShowsItsState) {
    const SwitchCase& c = GetParam();
    // -1 writes nothing, so the call meets a missing key; 0 and 1 are stored as false and true.
    if (c.stored >= 0)
        game.prefs.SetBool(PrefKeys::IsMusicOn, c.stored == 1);
    Sfx().SoundOnOffAt("Canvas/SoundButton", c.bInit);
    EXPECT_EQ(Sfx().m_IsSoundEnabled, c.on);
    // The key must exist after the call even in the row that stored none.
    ASSERT_TRUE(game.prefs.HasKey(PrefKeys::IsMusicOn));
    // The default passed is the opposite of the expected state, so a value that could not be read
    // would fail here instead of passing by luck.
    EXPECT_EQ(game.prefs.GetBool(PrefKeys::IsMusicOn, !c.on), c.on);
    EXPECT_EQ(Shown("Canvas/SoundButton/On"), c.on);
    EXPECT_EQ(Shown("Canvas/SoundButton/Off"), !c.on);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundSwitch,
                         testing::Values(SwitchCase{"first_install_starts_on", -1, true, true},
                                         SwitchCase{"stored_on_at_start", 1, true, true},
                                         SwitchCase{"stored_off_stays_off", 0, true, false},
                                         SwitchCase{"press_turns_on", 0, false, true},
                                         SwitchCase{"press_turns_off", 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SFXManagerTest, PressesToggleAndAControlWithoutItsChildrenIsAnError) {
    Sfx().SoundOnOffAt("Canvas/SoundButton", true);
    // With no key stored the first call leaves the sound on, so this press turns it off and the
    // next one turns it on again.
    Sfx().SoundOnOffAt("Canvas/SoundButton", false);
    EXPECT_FALSE(Sfx().m_IsSoundEnabled);
    Sfx().SoundOnOffAt("Canvas/SoundButton", false);
    EXPECT_TRUE(Sfx().m_IsSoundEnabled);
    EXPECT_THROW(Sfx().SoundOnOffAt("Canvas/CoinCounter", false), engine::Error);
    EXPECT_THROW(Sfx().SoundOnOffAt("Canvas/Nowhere", false), engine::Error);
}

TEST_F(SFXManagerTest, SwitchedOffEveryCueIsSilentButParticlesStillPlay) {
    game.prefs.SetBool(PrefKeys::IsMusicOn, false);
    Sfx().SoundOnOffAt("Canvas/SoundButton", true);
    Sfx().PlayBonusLoopSound();
    // A silent click reports a length of zero, so a caller that waits for the sound does not wait
    // for nothing.
    EXPECT_EQ(Sfx().PlayButtonClick(), 0.0f);
    Sfx().PlayButtonClickExt();
    Sfx().PlayWoodPlankHit();
    Sfx().PlayWoodPlankBreak();
    Sfx().PlayMetalPlankHit();
    Sfx().PlayMetalPlankBreak();
    Sfx().PlayBonusStartSound();
    Sfx().PlayBonusEndSound();
    Sfx().PlayGameOverSound();
    Sfx().PlayCoinSound();
    for (const char* source : {"WoodHit", "WoodBreak", "MetalHit", "MetalBreak", "BonusStart", "BonusEnd",
                               "BonusLoop", "Click", "Coin", "GameOver"})
        EXPECT_FALSE(game.Object((std::string("SFXManager/") + source).c_str())
                         .Get<engine::AudioSource>()
                         ->IsPlaying())
            << source;
    // The recorded list also rules out a sound that was sent out without leaving its source
    // playing.
    EXPECT_TRUE(game.audio.played.empty());
    // Nothing was heard, so no variant was chosen yet.
    EXPECT_EQ(Sfx().WoodPlankHitSource->clip.name, "");

    auto& vfx = game.Get<VFXController>();
    vfx.PlayLeftWoodPlankHitPS();
    EXPECT_EQ(vfx.m_LeftWoodPlankHit->PlayCount(), 1);
    // Playing the effect must reach its child Sparkle, which keeps a count of its own.
    EXPECT_EQ(game.Object("Particles/LeftWoodPlankHit/Sparkle").Get<engine::Particles>()->PlayCount(), 1);
}

TEST_F(SFXManagerTest, ClickReturnsItsLengthSoCallersWaitForIt) {
    EXPECT_FLOAT_EQ(Sfx().PlayButtonClick(), 0.25f);
    EXPECT_TRUE(Sfx().ButtonClickSource->IsPlaying());
    // 0.3 s is just past the 0.25 s the click lasts, so its source must have stopped by itself.
    game.Run(0.3);
    EXPECT_FALSE(Sfx().ButtonClickSource->IsPlaying());
}

TEST_F(SFXManagerTest, VariantIsChosenOnceFromTheCosmeticGenerator) {
    // A copy taken before the first cue: it gives the same next number as the game's generator at
    // the end only if no cue drew from that one.
    engine::Random gameRandom = game.Engine().GetRandom();
    Sfx().PlayWoodPlankHit();
    const std::string heard = Sfx().WoodPlankHitSource->clip.name;
    EXPECT_TRUE(heard == "hit_a.wav" || heard == "hit_b.wav" || heard == "hit_c.wav") << heard;
    // Twenty more hits cover 4 s. An even choice among three clips made anew at each hit would
    // repeat the first one every time about once in 3.5 billion runs.
    for (int i = 0; i < 20; ++i) {
        game.Run(0.2);
        Sfx().PlayWoodPlankHit();
        EXPECT_EQ(Sfx().WoodPlankHitSource->clip.name, heard);
        EXPECT_TRUE(Sfx().WoodPlankHitSource->IsPlaying());
    }
    // The seeded generator of the game did not move.
    EXPECT_EQ(gameRandom.NextU32(), game.Engine().GetRandom().NextU32());

    // A clip the layout gave the source is kept.
    Sfx().PlayMetalPlankHit();
    EXPECT_EQ(Sfx().MetalPlankHitSource->clip.name, "hit_c.wav");
}

TEST_F(SFXManagerTest, LayoutMustGiveEveryCueSomethingToPlay) {
    EXPECT_EQ(Sfx().CheckLayout(), "");
    // The source has no clip of its own here, so emptying BonusEndClip leaves the cue nothing to
    // play. Either of the two is enough: naming a clip on the source makes the check pass again.
    Sfx().BonusEndClip.clear();
    EXPECT_NE(Sfx().CheckLayout().find("BonusEndClip"), std::string::npos);
    Sfx().BonusEndSource->clip.name = "hit_a.wav";
    EXPECT_EQ(Sfx().CheckLayout(), "");
    // The coin cue is reported by its source, the place where its clip has to be given.
    Sfx().CoinSource->clip.name.clear();
    EXPECT_NE(Sfx().CheckLayout().find("CoinSource"), std::string::npos);
}

TEST_F(SFXManagerTest, BonusEndStopsTheLoop) {
    Sfx().PlayBonusLoopSound();
    game.Run(2.0);
    EXPECT_TRUE(Sfx().BonusLoopSource->IsPlaying()) << "the loop keeps going until the bonus ends";
    Sfx().PlayBonusEndSound();
    // No step runs after the call, so the loop must stop and the end sound start at once, within
    // PlayBonusEndSound.
    EXPECT_FALSE(Sfx().BonusLoopSource->IsPlaying());
    EXPECT_TRUE(Sfx().BonusEndSource->IsPlaying());
}

TEST_F(SFXManagerTest, WoodSoundsRestartWhileCoinSoundsOverlap) {
    using Played = cues_test::RecordingAudio::Played;
    Sfx().PlayWoodPlankHit();
    Sfx().PlayCoinSound();
    game.Step();
    Sfx().PlayWoodPlankHit();
    Sfx().PlayCoinSound();
    // The wood clip is picked at random, so its name is read back for the expected list.
    const std::string wood = Sfx().WoodPlankHitSource->clip.name;
    // The list is compared whole and in order. The last member is false for a sound that restarts
    // its source and true for one laid over what is already playing.
    EXPECT_EQ(game.audio.played, (std::vector<Played>{{"WoodHit", wood, false},
                                                      {"Coin", "coin.wav", true},
                                                      {"WoodHit", wood, false},
                                                      {"Coin", "coin.wav", true}}));
}

TEST_F(SFXManagerTest, EachParticleCuePlaysItsOwnEffect) {
    auto& vfx = game.Get<VFXController>();
    using Cue = void (VFXController::*)();
    // Pairs a cue method with the field of the effect it should play, both as member pointers, so
    // that one loop can check them all.
    struct Case {
        Cue cue;
        engine::Ref<engine::Particles> VFXController::*effect;
    };
    for (Case c : {Case{&VFXController::PlayLeftWoodPlankHitPS, &VFXController::m_LeftWoodPlankHit},
                   Case{&VFXController::PlayRightWoodPlankHitPS, &VFXController::m_RightWoodPlankHit},
                   Case{&VFXController::PlayCenterWoodPlankHitPS, &VFXController::m_CenterWoodPlankHit},
                   Case{&VFXController::PlayLeftMetalPlankHitPS, &VFXController::m_LeftMetalPlankHit},
                   Case{&VFXController::PlayRightMetalPlankHitPS, &VFXController::m_RightMetalPlankHit},
                   Case{&VFXController::PlayLeftMetalPlankBreakPS, &VFXController::m_LeftMetalPlankBreak},
                   Case{&VFXController::PlayRightMetalPlankBreakPS, &VFXController::m_RightMetalPlankBreak},
                   Case{&VFXController::PlayBonusStartPS, &VFXController::m_BonusStart},
                   Case{&VFXController::PlayBonusEndPS, &VFXController::m_BonusEnd}}) {
        // Only the growth is checked here, as an earlier cue may wrongly have played this effect
        // too; the total below catches that.
        int before = ((vfx.*c.effect)->PlayCount());
        (vfx.*c.cue)();
        EXPECT_EQ((vfx.*c.effect)->PlayCount(), before + 1) << (vfx.*c.effect).Object().Name();
    }
    // Nine cues, nine plays in all: none played another's effect.
    int total = 0;
    // A left hit that also played the right effect would pass each check above but make the total
    // 10. The sum relies on no effect having played before the first cue.
    for (const auto& child :
         {"LeftWoodPlankHit", "RightWoodPlankHit", "CenterWoodPlankHit", "LeftMetalPlankHit",
          "RightMetalPlankHit", "LeftMetalPlankBreak", "RightMetalPlankBreak", "BonusStart", "BonusEnd"})
        total +=
            game.Object((std::string("Particles/") + child).c_str()).Get<engine::Particles>()->PlayCount();
    EXPECT_EQ(total, 9);
}

} // namespace
} // namespace Tessarin
