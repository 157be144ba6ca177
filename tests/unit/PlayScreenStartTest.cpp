/*
 * Checks the state in which the play screen starts, and the layouts it refuses to start on. A
 * fresh run clears what an earlier run left in the static values of GameProps and
 * InventoryController, while a resumed run takes its score, stage, meter and coins from them, so
 * those tests set the values before the screen loads. The layout tests edit a JSON copy of the
 * two-plank fixture, write it to a temporary data folder, launch on it and search the error text
 * for the object and field at fault.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "PlayGame.h"
#include "config/ScreenLoader.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "profile/InventoryController.h"
#include "tests/support/TempFolder.h"

namespace Tessarin {
namespace {

using nlohmann::json;
using play_test::PlayGame;

TEST(PlayScreenStartTest, AFreshRunStartsFromNothingAndMarksTheFirstPlay) {
    PlayGame game;
    game.Launch();
    // Leftovers of an earlier run. They are set after the first launch and before the screen is
    // loaded again, so only the second start can have cleared them.
    InventoryController::m_GameplayCoins = 4.5f;
    InventoryController::m_ReviveMultiplier = 2;
    GameProps::m_IsGameOver = true;
    game.Engine().LoadScreen(1);
    game.Step();
    GameGUIController& gui = game.Gui();
    // The static instance must name the controller of the reloaded screen, not the one from the
    // first launch.
    EXPECT_EQ(GameGUIController::m_Instance.Get(), &gui);
    EXPECT_FALSE(GameProps::m_IsGameOver);
    EXPECT_EQ(InventoryController::m_GameplayCoins, 0);
    EXPECT_EQ(InventoryController::m_ReviveMultiplier, 1);
    // At this step the progress meter takes a hundred steps to fill.
    EXPECT_FLOAT_EQ(GameProps::m_Step, 1.0f / 100);
    // Child 0 is shown for a fresh run and child 1 for a resumed one.
    EXPECT_TRUE(gui.m_TapTap->Child(0)->ActiveSelf());
    EXPECT_FALSE(gui.m_TapTap->Child(1)->ActiveSelf());
    EXPECT_EQ(gui.m_CurrentScore, 0);
    EXPECT_EQ(gui.currentPlankY, 345);
    EXPECT_EQ(&gui.m_CurrentPlank->Object(), gui.Planks.front().Get());
    EXPECT_TRUE(gui.m_SFXController) << "the sound player on the object SFXManager";
    EXPECT_TRUE(gui.m_VFXController) << "the particle player on the object Particles";
    EXPECT_TRUE(game.prefs.GetBool("FirstPlay", false));
}

TEST(PlayScreenStartTest, FirstPlayIsOnlyWrittenWhenMissing) {
    PlayGame game;
    game.prefs.SetBool("FirstPlay", false); // the key's presence is what counts
    game.Launch();
    // The default is true, so the check fails both when the key is missing and when the launch has
    // overwritten it with true.
    EXPECT_FALSE(game.prefs.GetBool("FirstPlay", true));
}

TEST(PlayScreenStartTest, AResumedRunTakesTheCarriedValues) {
    PlayGame game;
    // These stand for what the run before the revive left behind, and must be in place before
    // Launch, because the screen reads them as it starts.
    GameProps::m_HasRevived = true;
    GameProps::m_WaitingForRevive = true;
    GameProps::m_ScoreAfterRevive = 57;
    GameProps::m_BonusFillAmount = 0.4f;
    GameProps::m_CurrentBonusIndex = 2;
    GameProps::m_Step = 0.25f;
    InventoryController::m_GameplayCoins = 3.7f;
    InventoryController::m_ReviveMultiplier = 1.5f;
    game.prefs.SetBool("Tutorial", true);
    game.Launch();
    GameGUIController& gui = game.Gui();

    EXPECT_FALSE(gui.m_TapTap->Child(0)->ActiveSelf());
    EXPECT_TRUE(gui.m_TapTap->Child(1)->ActiveSelf());
    EXPECT_FALSE(GameProps::m_WaitingForRevive);
    EXPECT_EQ(gui.CurrentBonusIndex, 2);
    EXPECT_EQ(gui.BonusAnimal->Get<engine::Image>()->picture.name, "animal_monkey_gold.svg");
    EXPECT_EQ(gui.m_CurrentScore, 57);
    EXPECT_EQ(gui.m_Score->text, "57");
    // The label shows whole coins, 3.7 cut to 3, while the balance keeps its fraction.
    EXPECT_EQ(gui.m_Coin->text, "3");
    EXPECT_FLOAT_EQ(gui.BonusMaterGreen->Fill(), 0.4f);
    EXPECT_EQ(gui.BonusMaterRed->Fill(), 0);
    // Score and meter are handed over once: they are cleared after being read, so a later start
    // can't pick them up again.
    EXPECT_EQ(GameProps::m_ScoreAfterRevive, 0);
    EXPECT_EQ(GameProps::m_BonusFillAmount, 0);
    EXPECT_EQ(GameProps::m_CurrentBonusIndex, 2) << "the carried stage is read, not reset";
    EXPECT_EQ(GameProps::m_Step, 0.25f) << "the step is set at stage 0 only";
    EXPECT_EQ(InventoryController::m_GameplayCoins, 3.7f);
    EXPECT_EQ(InventoryController::m_ReviveMultiplier, 1.5f);

    // The run goes on from there, with the same coins.
    game.ScoreOne();
    EXPECT_EQ(gui.m_CurrentScore, 58);
    EXPECT_GT(InventoryController::m_GameplayCoins, 3.7f);
}

// The two-plank fixture screen with one change, in a data folder of its own.
class BadLayoutTest : public testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // The fixture as it is, again.
    void Fresh() {
        // A folder of its own each time: runs of this suite in other build trees share /tmp.
        temp.emplace("tessarin-play-layout");
        // Assigning a new TempFolder first drops the previous one, so no file of an earlier case
        // is left in dir.
        dir = temp->Path();
        std::filesystem::create_directories(dir / "screens");
        const auto fixture = PlayGame::TwoPlanks();
        // The link targets are made absolute because a relative one would be resolved from the
        // temporary folder. The play screen's layout is not linked but written anew by LoadError,
        // so the shared fixture stays as it is.
        for (const char* link : {"art", "sfx", "settings.json"})
            std::filesystem::create_symlink(std::filesystem::canonical(fixture / link), dir / link);
        std::ifstream in(fixture / "screens" / "play.json");
        layout = json::parse(in);
    }

    // Searches the top level only and returns a reference into layout, so callers edit it in
    // place. The reference is no longer valid once Fresh parses the file again. A missing name
    // throws, so a case can't pass by changing nothing.
    json& Object(const std::string& name) {
        for (auto& o : layout["objects"])
            if (o["name"] == name)
                return o;
        throw std::runtime_error("no object " + name);
    }
    // Relies on the controller being the first behaviour of its object.
    json& Fields() { return Object("GameController")["behaviours"][0]["fields"]; }

    // The line that stops the start of the game, or empty when the layout loads.
    std::string LoadError() {
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before the game reads it.
        std::ofstream(dir / "screens" / "play.json") << layout.dump();
        PlayGame game(dir);
        try {
            game.Launch();
        } catch (const config::LayoutError& e) {
            return e.what();
        }
        return {};
    }

    std::optional<test_support::TempFolder> temp;
    std::filesystem::path dir;
    json layout;
};

// The control for the tests below: an error there comes from the change made, not from the fixture
// or the copying.
TEST_F(BadLayoutTest, TheFixtureItselfLoads) {
    EXPECT_EQ(LoadError(), "");
}

TEST_F(BadLayoutTest, LayoutDataTheControllerCannotRunOnStopsTheStartNamingTheField) {
    // The field that the message must name, and the edit to the controller's fields that should
    // cause it.
    struct Case {
        const char* field;
        std::function<void(json&)> change;
    };
    const Case cases[] = {
        {"BonusActivationScore", [](json& f) { f["BonusActivationScore"] = json::array(); }},
        {"BonusActivationScore",
         [](json& f) {
             // Equal thresholds are refused: they have to rise from stage to stage.
             f["BonusActivationScore"] = {3, 3};
         }},
        {"BonusActivationScore",
         [](json& f) {
             // The values rise, but a first threshold of 0 is refused.
             f["BonusActivationScore"] = {0, 6};
         }},
        {"BonusActivationScore",
         [](json& f) {
             // Thirteen rising, positive thresholds: here the length of the list is at fault, and
             // the message must name this list rather than the shorter ones beside it.
             f["BonusActivationScore"] = json::array();
             for (int i = 1; i <= 13; ++i)
                 f["BonusActivationScore"].push_back(i);
         }},
        {"BonusTime", [](json& f) { f["BonusTime"] = {2}; }},
        {"BonusTime",
         [](json& f) {
             // The length fits the two stages, so the zero duration alone is at fault.
             f["BonusTime"] = {2, 0};
         }},
        {"m_PunchMaterDecreaseSpeed", [](json& f) { f["m_PunchMaterDecreaseSpeed"] = {0.5}; }},
        {"m_PunchMaterDecreaseSpeed",
         [](json& f) {
             f["m_PunchMaterDecreaseSpeed"] = {0.5, -1};
         }},
        {"BonusAnimalSprites", [](json& f) { f["BonusAnimalSprites"] = {"animal_monkey_bronze.svg"}; }},
        {"Planks", [](json& f) { f["Planks"] = {"Column/Plank0"}; }},
        {"Planks",
         [](json& f) {
             // Two valid entries, but the same plank twice.
             f["Planks"] = {"Column/Plank0", "Column/Plank0"};
         }},
        {"Planks",
         [](json& f) {
             f["Planks"] = {"Column/Plank0", "Makivara"};
         }},
        {"m_MoveDownSpeed", [](json& f) { f["m_MoveDownSpeed"] = 0; }},
        {"m_TapTap", [](json& f) { f["m_TapTap"] = "Makivara"; }},
        {"BonusAnimal", [](json& f) { f["BonusAnimal"] = "Makivara"; }},
    };
    for (const auto& c : cases) {
        // Undoes the previous case's edit. It must come before Fields(), whose reference points
        // into the newly parsed layout.
        Fresh();
        c.change(Fields());
        const std::string error = LoadError();
        SCOPED_TRACE(error);
        EXPECT_NE(error.find("object 'GameController'"), std::string::npos);
        // The quotes around the name keep a longer field name from matching.
        EXPECT_NE(error.find(std::string("field '") + c.field + "'"), std::string::npos);
    }
}

TEST_F(BadLayoutTest, AnEmptyPunchMeterOrAHalflessPlankIsRefused) {
    // The edit is made on the meter's own object, yet the refusal names the controller's field
    // that refers to it.
    Object("PunchMeter")["image"]["fill"] = 0;
    EXPECT_NE(LoadError().find("field 'm_MaterImage'"), std::string::npos);

    Fresh();
    // Removes the second half of the second plank. The message must name that plank, not the
    // controller.
    Object("Column")["children"][1]["children"].erase(1);
    const std::string error = LoadError();
    EXPECT_NE(error.find("object 'Column/Plank1'"), std::string::npos) << error;
    EXPECT_NE(error.find("two child pictures"), std::string::npos) << error;
}

} // namespace
} // namespace Tessarin
