/*
 * Tests that config::ScreenLoader turns JSON screen files into engine objects and rejects a faulty
 * file with one exact line of text. AddScreen reads and parses a file, CheckAll builds the added
 * screens and destroys them again, and BuildScreen leaves the objects in the world. The fixture
 * registers LayoutProbe with the engine's registry, so the JSON can name it as a behaviour class
 * and the tests can read back what was bound. The failure tests write small files to temporary
 * folders, catch config::LayoutError and then check its text; where a check ran, they also expect
 * an empty world.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "config/ScreenLoader.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Particles.h"
#include "engine/Ref.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A behaviour with one field of each kind the layout data binds.
class LayoutProbe : public engine::Behaviour {
public:
    // The least number of entries that stages must hold; CheckLayout compares the two.
    int32_t count = 0;
    float speed = 50; // the code's default, which layout may override
    std::string title;
    engine::Picture sprite;
    std::vector<int32_t> stages;
    engine::ObjectRef panel;
    engine::Ref<engine::Label> score;
    std::vector<engine::ObjectRef> column;
    // Changed by Poke alone, so a test can tell from it what a button click passed on.
    int pokes = 0;

    // The names listed here are the keys the JSON uses and the names that error lines quote. A
    // FromLayout field without Optional must be present: leaving out score gives "field 'score':
    // missing", while leaving out speed is accepted. Since pokes has no FromLayout, a layout that
    // sets it is refused.
    void Fields(engine::FieldVisitor& v) {
        FIELD(count, engine::FromLayout);
        FIELD(speed, engine::FromLayout | engine::Optional);
        FIELD(title, engine::FromLayout);
        FIELD(sprite, engine::FromLayout);
        FIELD(stages, engine::FromLayout);
        FIELD(panel, engine::FromLayout);
        FIELD(score, engine::FromLayout);
        FIELD(column, engine::FromLayout);
        FIELD(pokes);
    }
    // Checks a rule between fields, so it needs them bound already. An empty string means the
    // layout is good; other text is reported after the object's name. With count 2 and stages [1]
    // the line becomes "object 'P': field 'stages': has 1 entries, 'count' needs 2".
    std::string CheckLayout() const override {
        // The cast keeps the comparison signed. Compared as unsigned, a negative count would turn
        // into a huge one and fail every table. Extra entries are allowed.
        if (static_cast<int32_t>(stages.size()) < count)
            return "field 'stages': has " + std::to_string(stages.size()) + " entries, 'count' needs " +
                   std::to_string(count);
        return {};
    }
    // Adds its argument instead of counting calls, so the tests see that the value written in the
    // layout arrives.
    void Poke(int32_t times) { pokes += times; }
};

// GoogleTest makes a new fixture for each test, so no test sees another's world or registry.
// Members are initialised before the constructor body runs: the engine already exists when
// LayoutProbe is registered and the preferences are attached, and both must be done before a
// layout is loaded.
class ScreenLoaderTest : public testing::Test {
protected:
    ScreenLoaderTest() {
        BEHAVIOUR(registry, LayoutProbe).OP(Poke);
        services.prefs = &prefs;
    }
    engine::Registry registry;
    platform::PreferenceMap prefs;
    platform::Services services;
    // Declared last so that it is destroyed first, while the registry, services and preferences it
    // was given still exist.
    engine::Engine engine{registry, services, nullptr};
};

TEST_F(ScreenLoaderTest, FixtureBindsEveryPartOfTheFormat) {
    config::ScreenLoader loader(fs::path(TESSARIN_FIXTURES) / "layout");
    loader.AddScreen(0, "menu.json");
    loader.CheckAll(engine);
    // Objects left over from the check would sit beside those of BuildScreen, and the lookups
    // below could find the wrong ones.
    EXPECT_TRUE(engine.GetWorld().Roots().empty()) << "the check builds and destroys";
    loader.BuildScreen(engine, 0);

    auto* probe = engine.FindInstance<LayoutProbe>();
    // An ASSERT stops the test here, because the lines below dereference the pointer. The same
    // holds for panel and for the size of column further down.
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 3);
    // Differs from the default of 50, which shows that the layout's value replaced it.
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->title, "fixture");
    EXPECT_EQ(probe->sprite.name, "plank_wood.svg");
    EXPECT_EQ(probe->stages, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(probe->panel);
    EXPECT_EQ(probe->panel->Name(), "QuitButton");
    EXPECT_EQ(probe->score->text, "0");
    ASSERT_EQ(probe->column.size(), 2u);
    EXPECT_EQ(probe->column[1]->Name(), "Hand");

    engine::GameObject* canvas = engine.GetWorld().Find("Canvas");
    auto* meter = canvas->Find("Meter")->Get<engine::Image>();
    EXPECT_FLOAT_EQ(meter->Fill(), 0.5f);
    EXPECT_EQ(meter->material, "locked");
    EXPECT_EQ(canvas->Find("Score")->Get<engine::Label>()->align, engine::TextAlign::Right);
    EXPECT_EQ(canvas->Find("Hand")->Get<engine::Animator>()->states.size(), 2u);
    EXPECT_EQ(canvas->Find("Sparks")->Get<engine::Particles>()->effect.burst, 8);
    // The button starts hidden, yet the panel reference and Find both reach it.
    EXPECT_FALSE(canvas->Find("QuitButton")->IsShown());
    EXPECT_FLOAT_EQ(canvas->Find("QuitButton")->WorldPosition().y, 160);

    // Switched on first, because otherwise the last check could pass even if the click hid
    // nothing.
    canvas->Find("QuitButton")->SetActive(true);
    // One click does two things: it calls Poke with 3, taking pokes from 0 to 3, and it hides an
    // object.
    canvas->Find("QuitButton")->Get<engine::Button>()->onClick();
    EXPECT_EQ(probe->pokes, 3);
    EXPECT_FALSE(canvas->Find("QuitButton")->ActiveSelf()) << "the click hides the object it names";
}

struct BadLayout {
    // Serves as the test's name suffix and as part of its folder name, so it must be unique and
    // use only letters, digits and underscores.
    const char* name;
    const char* objects; // the "objects" array of a screen
    const char* error;   // the one line, after the file name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadLayout. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadLayout& b, std::ostream* os) {
    *os << b.name;
}

// Adds the parameter to the existing fixture, so each row of the table runs as its own test with a
// fresh engine.
class BadLayoutTest : public ScreenLoaderTest, public testing::WithParamInterface<BadLayout> {};

TEST_P(BadLayoutTest, StopsWithOneLineNamingFileObjectAndField) {
    fs::path dir = fs::temp_directory_path() / ("tessarin-layout-" + std::string(GetParam().name));
    fs::create_directories(dir / "screens");
    // Picture names are looked up in art/ under the loader's folder. The link lets
    // "plank_wood.svg" be found, so that only the intended fault of a row is reported.
    fs::create_directory_symlink(fs::path(TESSARIN_DATA) / "art", dir / "art");
    fs::create_directory_symlink(fs::path(TESSARIN_DATA) / "sfx", dir / "sfx");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the loader opens it.
    std::ofstream(dir / "screens" / "menu.json") << "{\"objects\": " << GetParam().objects << "}";
    // Stays empty if nothing is thrown, and then the comparison below fails.
    std::string message;
    try {
        config::ScreenLoader loader(dir);
        loader.AddScreen(0, "menu.json");
        loader.CheckAll(engine);
    } catch (const config::LayoutError& e) {
        message = e.what();
    }
    // Removes the links themselves and not the data folders they point to.
    fs::remove_all(dir);
    EXPECT_EQ(message, (dir / "screens" / "menu.json").string() + ": " + GetParam().error);
    EXPECT_TRUE(engine.GetWorld().Roots().empty()) << "a failed check leaves nothing behind";
}

// Builds object A with a child L that has a label, and object P with the probe. So "A" and "A/L"
// are valid paths, but only "A/L" can fill score. The argument must be a string literal, since it
// is joined to its neighbours by the preprocessor's output.
#define PROBE(fields)                                                                                        \
    "[{\"name\": \"A\", \"children\": [{\"name\": \"L\", \"label\": {}}]}, {\"name\": \"P\", "               \
    "\"behaviours\": "                                                                                       \
    "[{\"class\": \"LayoutProbe\", \"fields\": {" fields "}}]}]"
// A complete set of valid fields: count 1 matches the single stage, and speed is left out as
// optional. Rows that add a field append to it; rows that spoil or drop one of these fields spell
// out the whole set, so no key appears twice.
#define GOOD                                                                                                 \
    "\"count\": 1, \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1], \"panel\": \"A\", "    \
    "\"score\": \"A/L\", \"column\": [\"A\"]"

// Each row holds a single fault, so the expected line is certain. Array elements are named by
// index from zero: 1.5 in stages [1.5] is reported as 'stages.0'. The speed of 1e300 fits a double
// but exceeds the largest float, about 3.4e38.
const BadLayout kBadLayouts[] = {
    {"unknown_path", PROBE(GOOD ", \"extra\": 1"), "object 'P' field 'extra': unknown field"},
    {"path_leads_nowhere",
     PROBE("\"count\": 1, \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1], \"panel\": "
           "\"A/Nope\", \"score\": \"A/L\", \"column\": [\"A\"]"),
     "object 'P' field 'panel': no object at path 'A/Nope'"},
    {"wrong_type",
     PROBE(
         "\"count\": \"one\", \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1], \"panel\": "
         "\"A\", \"score\": \"A/L\", \"column\": [\"A\"]"),
     "object 'P' field 'count': expected a 32-bit integer"},
    {"missing_required_reference",
     PROBE(
         "\"count\": 1, \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1], \"panel\": \"A\", "
         "\"column\": [\"A\"]"),
     "object 'P' field 'score': missing"},
    {"object_without_the_component",
     PROBE(
         "\"count\": 1, \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1], \"panel\": \"A\", "
         "\"score\": \"A\", \"column\": [\"A\"]"),
     "object 'P' field 'score': object 'A' has no Label"},
    {"table_too_short",
     PROBE(
         "\"count\": 2, \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1], \"panel\": \"A\", "
         "\"score\": \"A/L\", \"column\": [\"A\"]"),
     "object 'P': field 'stages': has 1 entries, 'count' needs 2"},
    {"picture_that_is_not_there",
     PROBE("\"count\": 1, \"title\": \"t\", \"sprite\": \"nope.svg\", \"stages\": [1], \"panel\": \"A\", "
           "\"score\": \"A/L\", \"column\": [\"A\"]"),
     "object 'P' field 'sprite': no file 'nope.svg' in art/"},
    {"array_element_of_wrong_type",
     PROBE("\"count\": 1, \"title\": \"t\", \"sprite\": \"plank_wood.svg\", \"stages\": [1.5], \"panel\": "
           "\"A\", "
           "\"score\": \"A/L\", \"column\": [\"A\"]"),
     "object 'P' field 'stages.0': expected a 32-bit integer"},
    {"set_by_code_not_layout", PROBE(GOOD ", \"pokes\": 2"),
     "object 'P' field 'pokes': is set by the game, not by layout data"},
    {"unknown_class", "[{\"name\": \"X\", \"behaviours\": [{\"class\": \"Nobody\"}]}]",
     "object 'X' field 'behaviours': no behaviour class 'Nobody'"},
    {"unknown_member", "[{\"name\": \"X\", \"colour\": 1}]", "object 'X' field 'colour': unknown member"},
    {"nameless_child", "[{\"name\": \"X\", \"children\": [{\"x\": 1}]}]",
     "object 'X' field 'name': every object needs a name"},
    {"bad_colour", "[{\"name\": \"X\", \"image\": {\"color\": \"red\"}}]",
     "object 'X' field 'color': expected a colour as #rrggbb or #rrggbbaa"},
    {"button_argument_count",
     "[{\"name\": \"B\", \"button\": {\"onClick\": {\"class\": \"LayoutProbe\", \"op\": \"Poke\"}}}]",
     "object 'B' field 'button.onClick': operation 'Poke' takes 1 argument(s)"},
    {"hide_leads_nowhere", "[{\"name\": \"B\", \"button\": {\"onClick\": {\"hide\": \"Nowhere\"}}}]",
     "object 'B' field 'button.onClick.hide': no object at path 'Nowhere'"},
    {"animation_track_property",
     "[{\"name\": \"H\", \"animator\": {\"states\": {\"Hit\": {\"tracks\": [{\"property\": \"size\"}]}}}}]",
     "object 'H' field 'animator.states.Hit': unknown track property 'size'"},
    // Numbers past what anything on a screen needs: a float would turn infinite, a count overflow.
    {"burst_too_large", "[{\"name\": \"S\", \"particles\": {\"burst\": 1e30}}]",
     "object 'S' field 'burst': must be a whole number from 0 to 1000"},
    {"burst_in_parts", "[{\"name\": \"S\", \"particles\": {\"burst\": 2.5}}]",
     "object 'S' field 'burst': must be a whole number from 0 to 1000"},
    {"burst_negative", "[{\"name\": \"S\", \"particles\": {\"burst\": -1}}]",
     "object 'S' field 'burst': must be a whole number from 0 to 1000"},
    {"position_far_away", "[{\"name\": \"X\", \"x\": -1e30}]",
     "object 'X' field 'x': must be between -1000000 and 1000000"},
    {"text_size", "[{\"name\": \"L\", \"label\": {\"size\": 1e30}}]",
     "object 'L' field 'size': must be between 1 and 1000"},
    {"loud_clip", "[{\"name\": \"A\", \"audio\": {\"volume\": 2}}]",
     "object 'A' field 'volume': must be between 0 and 1"},
    {"animation_key_time",
     "[{\"name\": \"H\", \"animator\": {\"states\": {\"Hit\": {\"tracks\": [{\"property\": \"x\", "
     "\"keys\": [[1e30, 1]]}]}}}}]",
     "object 'H' field 'animator.states.Hit': must be between 0 and 3600 seconds"},
    {"float_field_beyond_a_float", PROBE(GOOD ", \"speed\": 1e300"),
     "object 'P' field 'speed': a number beyond the range of a 32-bit float"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, BadLayoutTest, testing::ValuesIn(kBadLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenLoaderTest, UnreadableJsonNamesTheFile) {
    // A syntax error, and a number too large for a double, which the JSON reader reports otherwise.
    for (const char* text : {"{\"objects\": [", "{\"objects\": [{\"name\": \"A\", \"x\": 1e999}]}"}) {
        fs::path dir = fs::temp_directory_path() / "tessarin-layout-json";
        fs::create_directories(dir / "screens");
        std::ofstream(dir / "screens" / "menu.json") << text;
        config::ScreenLoader loader(dir);
        try {
            // The error must come from adding the screen already, before any check or build.
            loader.AddScreen(0, "menu.json");
            // Records the failure without leaving the test, so the folder is still removed below.
            ADD_FAILURE() << "no error for " << text;
        } catch (const config::LayoutError& e) {
            // Searches for a part only, since the path comes before it and the rest of the line is
            // left open.
            EXPECT_NE(std::string(e.what()).find("menu.json: not valid JSON"), std::string::npos) << e.what();
        }
        fs::remove_all(dir);
    }
}

// Each level of nesting is a call of the builder: a file nested thousands deep would run the stack out.
TEST_F(ScreenLoaderTest, DeepNestingAndFilesThatAreNoLayoutStopWithOneLine) {
    test_support::TempFolder temp{"tessarin-layout"};
    fs::create_directories(temp.Path() / "screens");
    std::string nested = "{\"name\": \"N\"}";
    // Wraps the innermost object 8000 times, giving 8001 levels.
    for (int level = 0; level < 8000; ++level)
        nested = "{\"name\": \"N\", \"children\": [" + nested + "]}";
    std::ofstream(temp.Path() / "screens" / "deep.json") << "{\"objects\": [" << nested << "]}";
    // One object plus 63 wrappings makes exactly 64 levels, the deepest nesting allowed.
    std::string fine = "{\"name\": \"N\"}";
    for (int level = 1; level < 64; ++level)
        fine = "{\"name\": \"N\", \"children\": [" + fine + "]}";
    std::ofstream(temp.Path() / "screens" / "fine.json") << "{\"objects\": [" << fine << "]}";
    // This device never reaches an end of file, so reading it to the end would never finish.
    fs::create_symlink("/dev/zero", temp.Path() / "screens" / "zeros.json");
    fs::create_directory(temp.Path() / "screens" / "folder.json");

    config::ScreenLoader loader(temp.Path());
    loader.AddScreen(1, "fine.json");
    // Run before deep.json is added, so it proves that 64 levels pass.
    loader.CheckAll(engine);
    loader.AddScreen(0, "deep.json");
    std::string message;
    try {
        loader.CheckAll(engine);
    } catch (const config::LayoutError& e) {
        message = e.what();
    }
    // The object's path is thousands of names long, so only the start is printed here, and only
    // the tail for the next check.
    EXPECT_NE(message.find("deep.json: object 'N/N/N"), std::string::npos) << message.substr(0, 200);
    EXPECT_NE(message.find("field 'children': objects are nested more than 64 deep"), std::string::npos)
        << message.substr(message.size() - std::min<size_t>(message.size(), 200));
    EXPECT_TRUE(engine.GetWorld().Roots().empty());

    for (const char* name : {"zeros.json", "folder.json"}) {
        try {
            loader.AddScreen(2, name);
            ADD_FAILURE() << name << " was taken";
        } catch (const config::LayoutError& e) {
            // With a start position of 0, rfind can match only at the very beginning, so this
            // tests for a prefix. What follows "is" may differ between the device and the folder.
            EXPECT_EQ(std::string(e.what()).rfind((temp.Path() / "screens" / name).string() + ": is ", 0), 0u)
                << e.what();
        }
    }
}

} // namespace
