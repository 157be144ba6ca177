// Which press strikes: only the primary pointer's (id 0), wherever it comes among a frame's events.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/Input.h"

namespace {

using Kind = engine::Input::PointerEvent::Kind;

struct Event {
    Kind kind;
    int id;
    float x;
};

// Each row queues a frame's pointer events after a frame in which pointer 0 went down (or not) and
// says where the frame's strike is, if it has one.
TEST(EngineInputTest, OnlyThePrimaryPointerGoesDown) {
    struct Row {
        const char* name;
        bool primaryHeld;
        std::vector<Event> events;
        std::optional<float> strikeAt;
    };
    const Row rows[] = {
        {"the primary pointer", false, {{Kind::Down, 0, 100}}, 100},
        {"a second finger while the first is held", true, {{Kind::Down, 1, 900}}, std::nullopt},
        {"a second finger lifted and pressed again",
         true,
         {{Kind::Up, 1, 900}, {Kind::Down, 1, 800}},
         std::nullopt},
        {"a second finger listed before the primary one",
         false,
         {{Kind::Down, 1, 900}, {Kind::Down, 0, 100}},
         100},
        {"the primary pointer lifted and pressed again",
         true,
         {{Kind::Up, 0, 100}, {Kind::Down, 0, 300}},
         300},
        {"only releases", true, {{Kind::Up, 0, 100}}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Input input;
        if (row.primaryHeld)
            input.QueuePointer(Kind::Down, 0, 100, 500);
        input.BeginFrame();
        for (const Event& e : row.events)
            input.QueuePointer(e.kind, e.id, e.x, 500);
        input.BeginFrame();
        EXPECT_EQ(input.PointerWentDown(), row.strikeAt.has_value());
        if (row.strikeAt) {
            EXPECT_FLOAT_EQ(input.PointerPosition().x, *row.strikeAt);
        }
    }
}

} // namespace
