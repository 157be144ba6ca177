// Objects as the game sees them: shown and hidden, checked handles, lookups by name, buttons, and the
// platform's events and log lines from other threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Image.h"
#include "engine/ObjectRef.h"
#include "engine/Ref.h"
#include "tests/unit/EngineHarness.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// H gets its Awake though its object is off, and D though only its parent is: being hidden holds
// back OnShown and Update, not Awake. No OnHidden comes for objects that were never shown.
TEST_F(EngineTest, BehavioursAreToldWhenTheirObjectIsShownOrHiddenAndOnlyShownOnesUpdate) {
    Probe& parent = Spawn("P");
    Spawn("C", &parent.Object());
    engine::GameObject& hidden = Create("H");
    hidden.SetActive(false);
    engine.AddBehaviour<Probe>(hidden);
    Spawn("D", &hidden);
    EXPECT_THAT(Take(), ElementsAre("P.Awake", "P.OnShown", "C.Awake", "C.OnShown", "H.Awake", "D.Awake"));
    Step();

    // Keeps only the Update lines of one frame, so a Start that comes in the same frame does not
    // disturb the expected lists.
    auto updates = [this] {
        Lines updated;
        for (const std::string& line : Step())
            if (line.ends_with(".Update"))
                updated.push_back(line);
        return updated;
    };
    EXPECT_THAT(updates(), ElementsAre("P.Update", "C.Update"));

    // Both switches are made before the log is read and without a frame between them: the hooks
    // run inside SetActive itself, parent before child.
    parent.Object().SetActive(false);
    hidden.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("P.OnHidden", "C.OnHidden", "H.OnShown", "D.OnShown"));
    // IsShown depends on the ancestors too, while ActiveSelf is the object's own flag: C is hidden
    // through P with its own flag still on.
    EXPECT_FALSE(parent.Object().IsShown());
    EXPECT_FALSE(parent.Object().Child(0)->IsShown());
    EXPECT_TRUE(parent.Object().Child(0)->ActiveSelf());
    EXPECT_THAT(updates(), ElementsAre("H.Update", "D.Update"));

    // A child switched off under a hidden parent stays hidden, unnoticed, when the parent comes back.
    parent.Object().Child(0)->SetActive(false);
    // C was told OnHidden when P went off, so switching its own flag changes nothing it can
    // notice.
    EXPECT_THAT(Take(), IsEmpty());
    parent.Object().SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("P.OnShown"));
    EXPECT_THAT(updates(), ElementsAre("P.Update", "H.Update", "D.Update"));
}

TEST_F(EngineTest, HandlesReadAsNoneOnceTheirObjectIsDestroyedAtTheEndOfTheFrame) {
    engine.render = [this] { Write("render"); };
    Probe& target = Spawn("Target");
    Probe& killer = Spawn("Killer");
    Step();
    // Both handles are taken while the target is alive; the plain reference to it must not be used
    // once the next frame is over.
    engine::ObjectRef object(&target.Object());
    engine::Ref<Probe> probe(&target);
    // The hook holds the target by reference and runs at each update of Killer, so the test steps
    // only one frame with it in place.
    killer.onUpdate = [&target](Probe& self) {
        self.GetEngine().GetWorld().Destroy(target.Object());
        self.StartRoutine(&Probe::EndOfFrameWait);
    };
    Take();

    // Destroy only marks the target: its OnDestroy comes last, after the render and after routines
    // waiting for the end of the frame.
    EXPECT_THAT(Step(), ElementsAre("Target.Update", "Killer.Update", "Killer.EndOfFrameWait", "render",
                                    "Killer.EndOfFrameWait done", "Target.OnDestroy"));
    EXPECT_FALSE(object);
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_FALSE(probe);
    EXPECT_EQ(probe.Get(), nullptr);
    // Testing a dead handle or calling Get is harmless, but going through it throws. In the
    // probe->One() case the throw comes from the handle, before One could run on a missing object.
    EXPECT_THROW(*object, engine::Error);
    EXPECT_THROW((void)object->Name(), engine::Error);
    EXPECT_THROW(probe->One(), engine::Error);
    EXPECT_THROW(probe.Object(), engine::Error);

    // A new object in the freed place is not the old one.
    engine::GameObject& next = Create("Target");
    // The new object has the same name and may get the same address, so neither can be what a
    // handle tells objects apart by.
    EXPECT_FALSE(object);
    EXPECT_FALSE(object == engine::ObjectRef(&next));
}

TEST_F(EngineTest, LookupsByNameFindHiddenObjectsButSkipThoseBeingDestroyed) {
    engine::GameObject& board = Create("Board");
    engine::GameObject& oldCoin = Create("Coin", &board);
    engine::GameObject& oldRoot = Create("Coin");
    engine::GameObject& hidden = Create("Hidden", &board);
    hidden.SetActive(false);
    board.SetActive(false);
    // The path passes through Board, which is off, to Hidden, which is off itself; neither flag
    // stops the lookup.
    EXPECT_EQ(World().Find("Board/Hidden"), &hidden);
    EXPECT_EQ(board.Find("Coin"), &oldCoin);

    engine::ObjectRef handle(&oldCoin);
    World().Destroy(oldCoin);
    World().Destroy(oldRoot);
    // The replacements take the same names while the old objects still stand before them, so a
    // lookup that stopped at the first match would return a dying one.
    engine::GameObject& newCoin = Create("Coin", &board);
    engine::GameObject& newRoot = Create("Coin");
    EXPECT_EQ(World().Find("Board/Coin"), &newCoin);
    EXPECT_EQ(board.Find("Coin"), &newCoin);
    EXPECT_EQ(World().Find("Coin"), &newRoot);
    // Being destroyed already reads as gone, though the object lives to the end of the frame.
    EXPECT_FALSE(handle);
    // ChildCount still includes the dying coin: old coin, Hidden and new coin make 3, and 2 remain
    // after the frame.
    EXPECT_EQ(board.ChildCount(), 3u);
    Step();
    EXPECT_EQ(board.ChildCount(), 2u);
}

// Play and Off sit on the 1080 x 1920 layout, y up; Over is drawn above Play's right end and a picture
// above its left end. Play spans x 100..500, y 1400..1600.
class ButtonRig : public EngineRig {
public:
    // Creation order is drawing order, and the members are initialized in the order they are
    // declared below, whatever this list says. Moving over above play would put Play on top.
    // Positions are centres: Over spans x 400..600 and so shares 400..500 with Play.
    ButtonRig()
        : play(AddButton("Play", {300, 1500}, {400, 200})), over(AddButton("Over", {500, 1500}, {200, 200})),
          off(AddButton("Off", {300, 600}, {200, 200})) {
        off.interactable = false;
        // Created last, so drawn on top; it spans x 50..250 and covers Play from 100 to 250.
        engine::GameObject& picture = Create("Picture");
        picture.position = {150, 1500};
        picture.size = {200, 200};
        picture.Add<engine::Image>();
        Step();
    }
    // These refer to components in the rig's world and are valid only until their object is
    // destroyed.
    engine::Button& play;
    engine::Button& over;
    engine::Button& off;
};

// Each row clicks once at a window point (pixels, y down) of a window of its size; the layout is
// letterboxed into the window at the largest scale that fits.
TEST(EngineButtonTest, PointerPositionsAreConvertedFromWindowPixelsToLayoutUnits) {
    struct Row {
        const char* window;
        int width, height;
        float x, y;
        bool hitsPlay;
    };
    // Play's centre (300, 1500) is 1920 - 1500 = 420 down from the top. In the square window the
    // scale is 1080 / 1920 = 0.5625, the layout is 607.5 wide and each side bar (1080 - 607.5) / 2
    // = 236.25, so x = 236.25 + 300 x 0.5625 = 405 and y = 420 x 0.5625 = 236.25. In the tall
    // window the scale is 1 and the top bar 240, so y = 420 + 240 = 660.
    const Row rows[] = {
        {"the layout's own size", 1080, 1920, 300, 420, true},
        {"the layout's own size, y taken as up", 1080, 1920, 300, 1500, false},
        {"half the size", 540, 960, 150, 210, true},
        {"half the size, unscaled", 540, 960, 300, 420, false},
        {"a square window: bars left and right", 1080, 1080, 405, 236.25f, true},
        {"a square window, bar ignored", 1080, 1080, 168.75f, 236.25f, false},
        {"a tall window: bars top and bottom", 1080, 2400, 300, 660, true},
        {"a tall window, bar ignored", 1080, 2400, 300, 420, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        EngineRig rig;
        rig.AddButton("Play", {300, 1500}, {400, 200});
        rig.engine.GetInput().SetScreenSize(row.width, row.height);
        // Press and release are queued together, so a whole click has to work within a single
        // frame.
        rig.Click(row.x, row.y);
        if (row.hitsPlay)
            EXPECT_THAT(rig.Step(), ElementsAre("Play.click"));
        else
            EXPECT_THAT(rig.Step(), IsEmpty());
    }
}

TEST(EngineButtonTest, AButtonFiresOnReleaseOverTheShownInteractableButtonThatTookThePress) {
    struct Row {
        const char* name;
        engine::Vec2 press, release; // layout units
        // Run after the frame that took the press and before the release is queued; null where
        // nothing changes.
        std::function<void(ButtonRig&)> between;
        Lines clicks;
    };
    const Row rows[] = {
        {"press and release on one button", {300, 1500}, {300, 1500}, nullptr, {"Play.click"}},
        {"moving within the button", {350, 1450}, {380, 1580}, nullptr, {"Play.click"}},
        {"released over another button", {300, 1500}, {550, 1500}, nullptr, {}},
        {"released outside every button", {300, 1500}, {900, 300}, nullptr, {}},
        {"pressed outside every button", {900, 300}, {300, 1500}, nullptr, {}},
        {"the topmost of two buttons", {450, 1500}, {450, 1500}, nullptr, {"Over.click"}},
        {"a picture above does not block", {200, 1500}, {200, 1500}, nullptr, {"Play.click"}},
        {"not interactable", {300, 600}, {300, 600}, nullptr, {}},
        {"hidden before the release",
         {300, 1500},
         {300, 1500},
         [](ButtonRig& t) { t.play.Object().SetActive(false); },
         {}},
        {"made not interactable before the release",
         {300, 1500},
         {300, 1500},
         [](ButtonRig& t) { t.play.interactable = false; },
         {}},
        {"destroyed before the release",
         {300, 1500},
         {300, 1500},
         [](ButtonRig& t) { t.World().Destroy(t.play.Object()); },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ButtonRig t;
        // The press gets a frame of its own that must fire nothing, so the button has to be
        // remembered until the release. Rows are in layout units with y up, hence the flip to
        // window pixels.
        t.Press(row.press.x, 1920 - row.press.y);
        EXPECT_THAT(t.Step(), IsEmpty());
        if (row.between)
            row.between(t);
        t.Release(row.release.x, 1920 - row.release.y);
        EXPECT_EQ(t.Step(), row.clicks);
    }
}

// Under a blocking panel (x 100..900, y 1000..1800): a button it covers in part, and its own close
// button. Beside it, a button whose face (a child) is blocking, and a blocking backdrop drawn before a
// button. Each row clicks at a layout point and says which button fires.
TEST(EngineButtonTest, ABlockingObjectStopsPressesFromReachingTheButtonsDrawnUnderIt) {
    struct Row {
        const char* name;
        engine::Vec2 at;
        std::function<void(EngineRig&)> change;
        Lines clicks;
    };
    // Each row builds its own rig, so the changes find the panel by name instead of holding a
    // reference.
    auto hidePanel = [](EngineRig& rig) { rig.World().Find("Panel")->SetActive(false); };
    auto unblock = [](EngineRig& rig) { rig.World().Find("Panel")->blocksPresses = false; };
    // Under spans y 850..1150 and the panel starts at y 1000, so (300, 1100) lies on both and
    // (300, 900) on the button alone.
    const Row rows[] = {
        {"on the panel, over the button under it", {300, 1100}, nullptr, {}},
        {"on the part of the button the panel leaves free", {300, 900}, nullptr, {"Under.click"}},
        {"on the panel's own button", {500, 1700}, nullptr, {"Close.click"}},
        {"the panel hidden", {300, 1100}, hidePanel, {"Under.click"}},
        {"the panel not blocking", {300, 1100}, unblock, {"Under.click"}},
        {"on a button's blocking face", {1000, 300}, nullptr, {"Big.click"}},
        {"on a button drawn above a blocking backdrop", {300, 300}, nullptr, {"Above.click"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        rig.AddButton("Under", {300, 1000}, {200, 300}); // y 850..1150
        engine::GameObject& panel = rig.Create("Panel");
        panel.position = {500, 1400};
        panel.size = {800, 800};
        panel.blocksPresses = true;
        engine::GameObject& close = rig.Create("Close", &panel);
        close.size = {100, 100};
        // Relative to the panel's centre: (500, 1400) + (0, 300) puts the button at (500, 1700),
        // the point its row clicks.
        close.position = {0, 300};
        close.Add<engine::Button>().onClick = [&rig] { rig.Write("Close.click"); };
        engine::Button& big = rig.AddButton("Big", {1000, 300}, {100, 100});
        // The face keeps its default position and so covers Big entirely. It stops the press, yet
        // the press counts for the button it is a child of.
        engine::GameObject& face = rig.Create("Face", &big.Object());
        face.size = {100, 100};
        face.blocksPresses = true;
        // Must be created before Above: drawn after it, the backdrop would take the press.
        engine::GameObject& backdrop = rig.Create("Backdrop");
        backdrop.position = {300, 300};
        backdrop.size = {200, 200};
        backdrop.blocksPresses = true;
        rig.AddButton("Above", {300, 300}, {100, 100});
        rig.Step();
        if (row.change)
            row.change(rig);
        rig.Click(row.at.x, 1920 - row.at.y);
        EXPECT_EQ(rig.Step(), row.clicks);
    }
}

TEST_F(EngineTest, PlatformEventsRunInTheirOrderBeforeUpdates) {
    Spawn("A");
    Step();
    // The inner post is made while this frame's answers are being run, which shows that they do
    // not grow as they run.
    engine.PostServiceAnswer([this] {
        Write("answer 1");
        engine.PostServiceAnswer([this] { Write("answer 3"); });
    });
    engine.PostOutsideEvent([this] { Write("event 1"); });
    engine.PostPause(true);
    engine.QueueForNextUpdate([this] { Write("action 1"); });
    // Joining at once makes the order certain: action 2 is queued after action 1 and before the
    // frame starts.
    std::thread([this] { engine.QueueForNextUpdate([this] { Write("action 2"); }); }).join();
    engine.PostOutsideEvent([this] { Write("event 2"); });
    engine.PostServiceAnswer([this] { Write("answer 2"); });

    // Answers go first as a group, even answer 2, which was posted last. The pause keeps its place
    // among the outside events, then come the queued actions and the updates.
    EXPECT_THAT(Step(), ElementsAre("answer 1", "answer 2", "event 1", "A.Pause", "event 2", "action 1",
                                    "action 2", "A.Update"));
    // What an answer posts comes with the next frame's answers.
    EXPECT_THAT(Step(), ElementsAre("answer 3", "A.Update"));
}

TEST_F(EngineTest, ALogLineFromAnotherThreadAppearsAtTheStartOfTheNextFrame) {
    Probe& a = Spawn("A");
    Step();
    // The thread has finished before the log is read, so the line is missing because it is held
    // back, not because it is late.
    std::thread([this] { Write("from a worker"); }).join();
    EXPECT_THAT(engine.GetLog().Lines(), ::testing::Not(::testing::Contains("from a worker")));

    // A line written during the frame on the engine's own thread goes in at once, right after the
    // update that wrote it.
    a.onUpdate = [](Probe& p) { p.Record("writes"); };
    EXPECT_THAT(Step(), ElementsAre("from a worker", "A.Update", "A.writes"));
}

} // namespace
} // namespace enginetest
