// The animation phase reaches the components that tick, in tree order, as objects come and go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Log.h"
#include "tests/unit/EngineHarness.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes "<object>.Tick" when the animation phase reaches it, then runs onTick.
class Ticker : public engine::Component {
public:
    explicit Ticker(engine::Log& log) : log_(log) {}
    bool TicksEachFrame() const override { return true; }
    void Tick(const engine::TickContext&) override {
        log_.Write(Object().Name() + ".Tick");
        if (onTick)
            std::exchange(onTick, nullptr)();
    }
    std::function<void()> onTick;

private:
    engine::Log& log_;
};

// Overrides Tick but does not say it ticks: never reached.
class Silent : public engine::Component {
public:
    explicit Silent(engine::Log& log) : log_(log) {}
    void Tick(const engine::TickContext&) override { log_.Write(Object().Name() + ".Silent"); }

private:
    engine::Log& log_;
};

class EngineTickingTest : public EngineTest {
protected:
    Ticker& AddTicker(engine::GameObject& o) { return o.Add<Ticker>(engine.GetLog()); }
    Lines TicksOfAFrame() {
        Lines ticks;
        for (const std::string& line : Step())
            if (line.ends_with(".Tick") || line.ends_with(".Silent"))
                ticks.push_back(line);
        return ticks;
    }
};

TEST_F(EngineTickingTest, TickersAreReachedInTreeOrderWhateverTheyWereAddedIn) {
    engine::GameObject& a = Create("A");
    engine::GameObject& b = Create("B");
    engine::GameObject& b1 = Create("B1", &b);
    engine::GameObject& hidden = Create("Hidden");
    hidden.SetActive(false);
    engine::GameObject& d = Create("D");
    engine::GameObject& d1 = Create("D1", &d);
    engine::GameObject& d2 = Create("D2", &d1);
    d.Add<Silent>(engine.GetLog());
    d2.Add<Silent>(engine.GetLog());
    AddTicker(d2);
    AddTicker(hidden); // hidden objects' components tick too
    AddTicker(b1);
    AddTicker(a);
    EXPECT_THAT(TicksOfAFrame(), ElementsAre("A.Tick", "B1.Tick", "Hidden.Tick", "D2.Tick"));

    // A ticker added later under an earlier object comes in its place in the tree.
    engine::GameObject& b2 = Create("B2", &b);
    AddTicker(b2);
    AddTicker(b2);
    EXPECT_THAT(TicksOfAFrame(),
                ElementsAre("A.Tick", "B1.Tick", "B2.Tick", "B2.Tick", "Hidden.Tick", "D2.Tick"));

    // Destroyed objects take their tickers, and their descendants', with them.
    World().Destroy(b1);
    World().Destroy(d1);
    EXPECT_THAT(TicksOfAFrame(),
                ElementsAre("A.Tick", "B1.Tick", "B2.Tick", "B2.Tick", "Hidden.Tick", "D2.Tick"))
        << "destroyed at the end of the frame";
    EXPECT_THAT(TicksOfAFrame(), ElementsAre("A.Tick", "B2.Tick", "B2.Tick", "Hidden.Tick"));
    World().Destroy(a);
    World().Destroy(b);
    World().Destroy(hidden);
    Step();
    EXPECT_THAT(TicksOfAFrame(), IsEmpty());

    // An object made during the phase after the one ticking is reached in the same frame.
    engine::GameObject& e = Create("E");
    AddTicker(e).onTick = [&] { AddTicker(Create("E1", &e)); };
    engine::GameObject& f = Create("F");
    AddTicker(f);
    EXPECT_THAT(TicksOfAFrame(), ElementsAre("E.Tick", "E1.Tick", "F.Tick"));
    EXPECT_THAT(TicksOfAFrame(), ElementsAre("E.Tick", "E1.Tick", "F.Tick"));
}

} // namespace
} // namespace enginetest
