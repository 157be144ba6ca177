// Frames in play allocate nothing once warm: no heap traffic in the loop the game spends its life in.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/Animator.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Particles.h"
#include "tests/support/AllocationCounter.h"
#include "tests/unit/EngineHarness.h"

namespace enginetest {
namespace {

constexpr double kFrame = 1.0 / 60;

// Moves every frame, beats on a repeating call, and keeps two kinds of routine going: one that loops
// and short ones started from every beat (their frames come from the routine pool).
class Busy : public engine::Behaviour {
public:
    engine::Particles* particles = nullptr;

    void Start() override {
        InvokeRepeating(&Busy::Beat, 0.1, 0.1);
        StartRoutine(&Busy::Loop);
    }
    void Update() override {
        Object().position.x += 1;
        Invoke(&Busy::Nudge, 0);
    }
    void Beat() {
        StartRoutine(&Busy::Blink);
        if (particles)
            particles->Play();
    }
    void Nudge() { Object().position.y += 1; }
    engine::Routine Loop() {
        for (;;)
            co_await engine::WaitForSeconds(0.05);
    }
    engine::Routine Blink() {
        Object().SetActive(true);
        co_await engine::WaitForNextFrame();
        co_await engine::WaitForEndOfFrame();
    }
};

class EngineAllocationTest : public EngineTest {
protected:
    EngineAllocationTest() { BEHAVIOUR(registry, Busy).OP(Beat).OP(Nudge).OP(Loop).OP(Blink); }

    std::size_t AllocationsOver(int frames) {
        test_support::AllocationCounter counter;
        for (int i = 0; i < frames; ++i)
            engine.Frame(kFrame, kFrame);
        return counter.Count();
    }
};

TEST_F(EngineAllocationTest, AFrameWithNothingToDoAllocatesNothing) {
    engine.SetScreenBuilder([](engine::Engine&, int) {});
    engine.LoadScreen(0);
    engine.Frame(kFrame, kFrame);
    EXPECT_EQ(AllocationsOver(120), 0u);
}

TEST_F(EngineAllocationTest, AWarmFrameOfABusyScreenAllocatesNothing) {
    engine.SetScreenBuilder([this](engine::Engine&, int) {
        engine::GameObject& board = Create("Board");
        for (int i = 0; i < 200; ++i) {
            engine::GameObject& o = Create("Tile" + std::to_string(i), &board);
            o.size = {40, 40};
            o.Add<engine::Image>().picture = {"tile_with_a_long_name.svg"};
            if (i % 20 != 0)
                continue;
            o.Add<engine::Label>().text = "a label longer than the short-string buffer";
            auto& animator = o.Add<engine::Animator>();
            engine::AnimationState glow;
            glow.duration = 0.5f;
            glow.loop = true;
            engine::AnimationTrack scale;
            scale.keys = {{0, 1}, {0.25f, 1.2f}, {0.5f, 1}};
            engine::AnimationTrack picture;
            picture.property = engine::AnimationTrack::Property::Picture;
            picture.pictures = {{0, "tile_with_a_long_name.svg"}, {0.25f, "tile_lit_with_a_long_name.svg"}};
            glow.tracks = {scale, picture};
            animator.states.emplace("glow", glow);
            animator.Play("glow");
            Busy& busy = engine.AddBehaviour<Busy>(o);
            busy.particles = &Create("Sparks", &o).Add<engine::Particles>(engine::ParticleEffect{});
        }
    });
    engine.LoadScreen(1);
    for (int i = 0; i < 60; ++i)
        engine.Frame(kFrame, kFrame);
    EXPECT_EQ(AllocationsOver(240), 0u);

    // The counted frames did the work: 300 updates, nudges a frame behind, a beat every sixth frame.
    engine::GameObject* tile = World().Find("Board/Tile20");
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->position.x, 300);
    EXPECT_FLOAT_EQ(tile->position.y, 299);
    EXPECT_GE(tile->Find("Sparks")->Get<engine::Particles>()->PlayCount(), 45);
    EXPECT_NE(tile->scale.x, 1);
}

} // namespace
} // namespace enginetest
