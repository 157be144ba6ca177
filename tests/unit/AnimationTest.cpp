// What advances in a frame's animation phase: animator states, particle bursts and audio sources.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/Particles.h"
#include "tests/unit/EngineHarness.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using Property = engine::AnimationTrack::Property;

class AnimationTest : public EngineTest {
protected:
    AnimationTest() { Step(); } // past the first frame, which advances nothing
};

// An empty target means the animator's own object, otherwise the child of that name. Keys are
// pairs of time in seconds and value; a picture track leaves them empty and fills pictures
// instead.
engine::AnimationTrack Track(std::string target, Property property,
                             std::vector<std::pair<float, float>> keys) {
    engine::AnimationTrack track;
    track.target = std::move(target);
    track.property = property;
    track.keys = std::move(keys);
    return track;
}

TEST_F(AnimationTest, AnAnimatorStateAppliesItsTracksOverTimeThenGoesToItsNextState) {
    engine::GameObject& totem = Create("Totem");
    auto& image = totem.Add<engine::Image>();
    image.picture = {"totem.svg"};
    engine::GameObject& shine = Create("Shine", &totem);
    shine.position = {10, 0};
    auto& animator = totem.Add<engine::Animator>();

    engine::AnimationState pop;
    pop.duration = 0.5f;
    pop.next = "idle";
    pop.tracks.push_back(Track("", Property::Scale, {{0, 1}, {0.5f, 2}}));
    engine::AnimationTrack picture = Track("", Property::Picture, {});
    picture.pictures = {{0, "totem.svg"}, {0.25f, "totem_lit.svg"}};
    pop.tracks.push_back(picture);
    pop.tracks.push_back(Track("Shine", Property::X, {{0, 0}, {0.5f, 100}})); // an offset from where it was
    engine::AnimationState idle;
    idle.duration = 1;
    idle.loop = true;
    idle.tracks.push_back(Track("", Property::Scale, {{0, 1.5f}, {1, 1.5f}}));
    animator.states = {{"pop", pop}, {"idle", idle}};

    struct Expected {
        float scale;
        const char* picture;
        float shineX;
        const char* state;
    };
    // Both scale axes are compared because a single Scale track drives them together.
    auto check = [&](const Expected& e) {
        EXPECT_FLOAT_EQ(totem.scale.x, e.scale);
        EXPECT_FLOAT_EQ(totem.scale.y, e.scale);
        EXPECT_EQ(image.picture.name, e.picture);
        EXPECT_FLOAT_EQ(shine.position.x, e.shineX);
        EXPECT_EQ(animator.State(), e.state);
    };

    animator.Play("pop");
    // Play applies the state's values at time zero at once, before any frame is stepped.
    check({1, "totem.svg", 10, "pop"});
    // One row per 0.125 s frame. After the first, scale is 1 + 0.125 / 0.5 = 1.25 and Shine is at
    // 10 + 25 = 35; the picture switches at its 0.25 s key without blending. The fourth frame
    // reaches 0.5 s: pop's end values are still applied, yet the state already reads idle. Idle's
    // own scale of 1.5 shows a frame later, while picture and x keep pop's last values because
    // idle has no track for them.
    const Expected frames[] = {
        {1.25f, "totem.svg", 35, "pop"},      {1.5f, "totem_lit.svg", 60, "pop"},
        {1.75f, "totem_lit.svg", 85, "pop"},  {2, "totem_lit.svg", 110, "idle"},
        {1.5f, "totem_lit.svg", 110, "idle"},
    };
    for (const Expected& e : frames) {
        SCOPED_TRACE(engine.GetTime().game);
        Step(0.125);
        check(e);
    }

    // Switched off, it puts back what its tracks changed and holds still.
    animator.SetEnabled(false);
    // The values restored are those from before pop, including Shine's x and the picture, which
    // the current state idle never touched. The state itself stays idle.
    check({1, "totem.svg", 10, "idle"});
    Step(0.125);
    check({1, "totem.svg", 10, "idle"});
}

// Play reaches down the whole tree of child effects but not upwards, so the play counts tell which
// call reached which effect.
TEST_F(AnimationTest, PlayingParticlesPlaysTheirSubEffects) {
    auto effect = [](int burst) {
        engine::ParticleEffect e;
        e.burst = burst;
        e.lifetime = 0.5f;
        return e;
    };
    engine::GameObject& main = Create("Burst");
    auto& burst = main.Add<engine::Particles>(effect(5));
    engine::GameObject& sparks = Create("Sparks", &main);
    auto& sparkles = sparks.Add<engine::Particles>(effect(3));
    auto& embers = Create("Embers", &sparks).Add<engine::Particles>(effect(2));

    sparkles.Play(); // a sub-effect alone leaves its parent be
    EXPECT_EQ(burst.PlayCount(), 0);
    EXPECT_EQ(embers.PlayCount(), 1);

    burst.Play();
    EXPECT_EQ(burst.PlayCount(), 1);
    // Its own Play and then the parent's make 2; embers, two levels below burst, is reached by
    // both calls as well.
    EXPECT_EQ(sparkles.PlayCount(), 2);
    EXPECT_EQ(embers.PlayCount(), 2);
    Step(0.125);
    EXPECT_EQ(burst.Alive().size(), 5u);
    // Played twice before any frame ran, it still holds one burst of 3, not 6.
    EXPECT_EQ(sparkles.Alive().size(), 3u);
    EXPECT_EQ(embers.Alive().size(), 2u);
    EXPECT_TRUE(burst.IsPlaying());

    // Every particle lives at most its effect's lifetime.
    for (int i = 0; i < 4; ++i)
        Step(0.125);
    // Five steps of 0.125 s since the plays make 0.625 s, past the 0.5 s lifetime.
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_FALSE(sparkles.IsPlaying());
    EXPECT_FALSE(embers.IsPlaying());
}

// Knows each clip's length as a sound file would tell it, and writes down what it is asked to play.
class FakeAudio : public engine::AudioOutput {
public:
    std::map<std::string, double> lengths{{"hit.wav", 0.5}, {"coin.wav", 0.25}, {"whoosh.wav", 1.0}};
    // Calls in order, never cleared, so each expectation lists everything since the test began.
    Lines calls;

    double ClipLength(const engine::Clip& clip) override {
        auto it = lengths.find(clip.name);
        // A clip missing from the table has length 0.
        return it == lengths.end() ? 0 : it->second;
    }
    void Play(const engine::AudioSource&, const engine::Clip& clip, bool loop) override {
        calls.push_back("play " + clip.name + (loop ? " loop" : ""));
    }
    void Stop(const engine::AudioSource&) override { calls.push_back("stop"); }
    void PlayOneShot(const engine::AudioSource&, const engine::Clip& clip) override {
        calls.push_back("shot " + clip.name);
    }
};

TEST_F(AnimationTest, AnAudioSourcePlaysForItsClipsLengthInRealTimeWithOneShotsOverlapping) {
    FakeAudio audio;
    auto& source = Create("Speaker").Add<engine::AudioSource>(&audio);
    source.clip = {"hit.wav"};
    EXPECT_EQ(source.ClipLength(), 0.5);

    source.Play();
    // Game time barely moves; the sound goes by real time.
    Step(0.01, 0.25);
    EXPECT_TRUE(source.IsPlaying());
    // Both one-shots start 0.25 s after Play: coin.wav is over at 0.5 s, whoosh.wav at 1.25 s,
    // while hit.wav itself lasts only until 0.5 s.
    source.PlayOneShot({"whoosh.wav"});
    source.PlayOneShot({"coin.wav"});
    // The steps end at 0.5, 0.75, 1.0 and 1.25 s after Play, so beyond 0.5 s the whoosh alone
    // keeps the source playing.
    const bool playing[] = {true, true, true, false}; // the whoosh ends a second after it began
    for (bool expected : playing) {
        Step(0.01, 0.25);
        EXPECT_EQ(source.IsPlaying(), expected) << "at " << engine.GetTime().real;
    }
    // A sound that runs out by itself sends no stop to the output.
    EXPECT_THAT(audio.calls, ElementsAre("play hit.wav", "shot whoosh.wav", "shot coin.wav"));

    source.loop = true;
    source.Play();
    // Eight steps make 2 s, four lengths of hit.wav, so only looping can keep it playing.
    for (int i = 0; i < 8; ++i)
        Step(0.01, 0.25);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    // The repeats are left to the output: one looped play call covers all of them, and the
    // explicit Stop is passed on.
    EXPECT_THAT(audio.calls,
                ElementsAre("play hit.wav", "shot whoosh.wav", "shot coin.wav", "play hit.wav loop", "stop"));
}

} // namespace
} // namespace enginetest
