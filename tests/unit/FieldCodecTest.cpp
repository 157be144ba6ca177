/*
 * Checks how JSON values are read into C++ fields and written back. A FieldType, got from TypeOf,
 * serves one C++ type: fromJson and toJson convert a value, and member steps by name or index to a
 * FieldSlot, which pairs an address with the FieldType of what lies there. Records list their
 * members in Fields, and the visitor passed in, a FieldWriter or a FieldFinder here, decides what
 * is done with them. A refused value or path is reported by throwing ValueError.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/GameObject.h"
#include "engine/Reflection.h"

namespace {

using nlohmann::json;

enum class Mood { Calm, Angry };

struct NoShape : engine::StateShape {
    json Object(const engine::GameObject& o) const override { return o.Name(); }
    json Component(const engine::Component&) const override { return "component"; }
};
const NoShape kShape;

// The reason a value is refused, or "" when it is taken.
template <class T> std::string Refusal(const json& value) {
    try {
        engine::ValueFromJson<T>(value);
    } catch (const engine::ValueError& e) {
        return e.what();
    }
    return "";
}

struct ReadCase {
    const char* name;
    std::function<std::string()> refusal;
    const char* expected;
};

} // namespace

// The unnamed namespace is closed around this because a specialisation has to sit in a namespace
// that encloses engine, and it has to come before the first use of Mood's names. The names keep
// the enumerators' order.
template <> struct engine::EnumNames<Mood> { static constexpr const char* names[] = {"Calm", "Angry"}; };

namespace {

TEST(FieldCodecTest, EachTypeChecksItsValueOnce) {
    // The integer rows sit just inside and outside the range of int32_t. 18446744073709551615 is
    // among them because a cast to a signed type would turn it into -1, which fits, so it must be
    // refused while still unsigned.
    const ReadCase cases[] = {
        {"int", [] { return Refusal<int32_t>(-2147483648LL); }, ""},
        {"int_too_large", [] { return Refusal<int32_t>(2147483648LL); }, "expected a 32-bit integer"},
        {"int_too_small", [] { return Refusal<int32_t>(-2147483649LL); }, "expected a 32-bit integer"},
        {"int_huge_unsigned", [] { return Refusal<int32_t>(json(18446744073709551615ULL)); },
         "expected a 32-bit integer"},
        {"int_fraction", [] { return Refusal<int32_t>(1.5); }, "expected a 32-bit integer"},
        {"float_from_integer", [] { return Refusal<float>(3); }, ""},
        {"float_from_text", [] { return Refusal<float>("3"); }, "expected a number"},
        {"bool_from_number", [] { return Refusal<bool>(1); }, "expected true or false"},
        {"string_from_null", [] { return Refusal<std::string>(nullptr); }, "expected a string"},
        {"enum_by_name", [] { return Refusal<Mood>("Angry"); }, ""},
        {"enum_by_number", [] { return Refusal<Mood>(1); }, "expected one of the enumeration's names"},
        {"picture_by_name", [] { return Refusal<engine::Picture>("a.svg"); }, ""},
        {"optional_null", [] { return Refusal<std::optional<std::string>>(nullptr); }, ""},
        {"optional_wrong", [] { return Refusal<std::optional<std::string>>(2); }, "expected a string"},
        {"list_from_object", [] { return Refusal<std::vector<float>>(json::object()); }, "expected an array"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refusal(), c.expected) << c.name;
}

TEST(FieldCodecTest, ListIsWrittenWholeOrNotAtAllAndNamesTheBadElement) {
    std::vector<std::vector<int32_t>> table = {{1}, {2}};
    const engine::FieldType& type = engine::TypeOf<decltype(table)>();
    try {
        // 5 and 6 are good; the failure comes at outer index 1, inner index 1, hence the path 1.1.
        // By then good elements have been met, so the unchanged table shows that none were stored
        // early.
        type.fromJson(&table, json::parse("[[5], [6, true]]"));
        FAIL() << "a boolean is no integer";
    } catch (const engine::ValueError& e) {
        EXPECT_EQ(e.At(), "1.1");
        EXPECT_STREQ(e.what(), "expected a 32-bit integer");
    }
    EXPECT_EQ(table, (std::vector<std::vector<int32_t>>{{1}, {2}}));

    type.fromJson(&table, json::parse("[[], [7, 8]]"));
    EXPECT_EQ(type.toJson(&table, kShape), json::parse("[[], [7, 8]]"));
    engine::FieldSlot element = type.member(&table, "1");
    ASSERT_NE(element.As<std::vector<int32_t>>(), nullptr);
    // Only the type is taken from the inner slot; the address is given directly, so 9 replaces the
    // 7 in the second row.
    element.type->member(element.value, "0").type->fromJson(&table[1][0], 9);
    EXPECT_EQ(table[1], (std::vector<int32_t>{9, 8}));
}

struct Score {
    // 0.1f widened to double is about 0.1000000015, not 0.1, so the listing test below passes only
    // if a float is written as its short decimal form.
    float best = 0.1f;
    std::optional<std::vector<int32_t>> history;
    void Fields(engine::FieldVisitor& v) {
        FIELD(best);
        FIELD(history);
    }
};

struct Holder {
    static int32_t Doubled() { return 2 * base; }
    static inline int32_t base = 4;
    static inline Mood mood = Mood::Angry;
    static inline std::optional<Score> score = Score{};
    static inline engine::ObjectRef target;
    static void Fields(engine::FieldVisitor& v) {
        FIELD(Doubled);
        FIELD(base);
        FIELD(mood);
        FIELD(score);
        FIELD(target);
    }
};

TEST(FieldCodecTest, ListingShowsEveryKindAndLeavesReferencesAndRecordsOutOfThePlainOnes) {
    json all = json::object(), plain = json::object();
    engine::FieldWriter everything(all, kShape, false), plainOnly(plain, kShape, true);
    Holder::Fields(everything);
    Holder::Fields(plainOnly);
    EXPECT_EQ(all, json::parse(R"({"Doubled": 8, "base": 4, "mood": "Angry",
                                   "score": {"best": 0.1, "history": null}, "target": null})"));
    EXPECT_EQ(plain, json::parse(R"({"Doubled": 8, "base": 4, "mood": "Angry"})"));
}

TEST(FieldCodecTest, ComputedValueIsShownButNeverWritten) {
    engine::FieldFinder find("Doubled");
    Holder::Fields(find);
    ASSERT_TRUE(find.found);
    // A computed value has no storage to write to, so these are null and a caller has to check
    // them before calling.
    EXPECT_EQ(find.found->type->fromJson, nullptr);
    EXPECT_EQ(find.found->type->fromLayout, nullptr);
    EXPECT_EQ(find.found->type->member, nullptr);
}

TEST(FieldCodecTest, PathStepsThroughAnOptionalRecordAndStopsAtNull) {
    const engine::FieldType& type = engine::TypeOf<std::optional<Score>>();
    std::optional<Score> score = Score{};
    engine::FieldSlot history = type.member(&score, "history");
    history.type->fromJson(history.value, json::parse("[3, 4]"));
    EXPECT_EQ(score->history, (std::vector<int32_t>{3, 4}));
    // The slot addresses the optional itself, not the list inside it, so it can still be used
    // after the list is cleared.
    history.type->fromJson(history.value, nullptr);
    EXPECT_FALSE(score->history) << "null clears an optional value";
    EXPECT_THROW(history.type->member(history.value, "0"), engine::ValueError);
    EXPECT_THROW(type.member(&score, "worst"), engine::ValueError);
    // "best" is a real field, so this throw comes from the record being null. The history slot
    // points into the destroyed Score from here on and must not be used again.
    score.reset();
    EXPECT_THROW(type.member(&score, "best"), engine::ValueError);
    EXPECT_EQ(type.fromJson, nullptr) << "a record is built by the game";
}

} // namespace
