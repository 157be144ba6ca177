/*
 * Turns the player's profile into JSON text and back. ParseProfile sorts out blank text, broken
 * JSON, null and non-objects, then hands an object to ReadMembers, which takes its counters
 * through CounterFrom and stops at the first member it cannot use. Reading is lenient about how a
 * number is written but strict about its range, and a failed read gives back a fresh profile, not
 * a half-filled one.
 */
#include "profile/GameData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "gameplay/InvariantNumber.h"

namespace Tessarin {

namespace {

using nlohmann::json;

// A double holds both 32-bit limits exactly, so comparing a rounded value with them loses nothing.
constexpr double Int32Min = std::numeric_limits<int32_t>::min();
constexpr double Int32Max = std::numeric_limits<int32_t>::max();

// Nearest whole number, a tie going to the even neighbour (2.5 -> 2, 3.5 -> 4), whatever the FPU's
// rounding mode.
double RoundHalfToEven(double value) {
    // Floor goes down for negatives too: -2.5 gives -3 with a rest of 0.5, and as -3 is odd the
    // result is -2.
    double below = std::floor(value);
    double rest = value - below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

// Gives no value for anything that does not fit a counter, including null, booleans, arrays and
// objects.
std::optional<int32_t> CounterFrom(const json& value) {
    // Must come before the signed test, which the JSON library also answers with true for unsigned
    // numbers; a value above the int64 range would then be read wrongly.
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (value.is_number_float()) {
        double v = value.get<double>();
        if (!std::isfinite(v))
            return std::nullopt;
        // Rounding comes before the range test: 2147483647.4 becomes 2147483647 and is taken,
        // while 2147483647.5 ties to the even 2147483648 and is refused. Testing first also keeps
        // the cast below defined.
        double whole = RoundHalfToEven(v);
        if (whole < Int32Min || whole > Int32Max)
            return std::nullopt;
        return static_cast<int32_t>(whole);
    }
    if (value.is_string())
        return ParseInvariantInt32(value.get_ref<const std::string&>());
    return std::nullopt;
}

// Reads the members of a profile object into `data`; what is wrong with the first member it cannot take,
// or empty.
std::string ReadMembers(const json& object, GameData& data) {
    const auto end = object.end();
    // The three counters share one rule: a missing member leaves its field as it was, and an
    // explicit null is refused, unlike for the date and the list below.
    for (auto [name, field] :
         {std::pair{"m_CoinCount", &data.m_CoinCount}, std::pair{"m_Highscore", &data.m_Highscore},
          std::pair{"m_UnclaimedGiftCoin", &data.m_UnclaimedGiftCoin}}) {
        auto it = object.find(name);
        if (it == end)
            continue;
        auto counter = CounterFrom(*it);
        if (!counter)
            return std::string(name) + " is not a 32-bit integer";
        *field = *counter;
    }
    if (auto it = object.find("m_NoAds"); it != end) {
        if (!it->is_boolean())
            return "m_NoAds is not true or false";
        data.m_NoAds = it->get<bool>();
    }
    if (auto it = object.find("m_LastRandomRewardDate"); it != end) {
        if (it->is_null())
            data.m_LastRandomRewardDate.reset();
        else if (it->is_string())
            data.m_LastRandomRewardDate = it->get<std::string>();
        else
            return "m_LastRandomRewardDate is not a string";
    }
    if (auto it = object.find("m_AchievmentStats"); it != end) {
        if (it->is_null()) {
            data.m_AchievmentStats.reset();
        } else if (it->is_array()) {
            // Filled apart from the profile, so one bad element leaves the profile's own list
            // untouched.
            std::vector<int32_t> stats;
            stats.reserve(it->size());
            for (const auto& element : *it) {
                auto counter = CounterFrom(element);
                if (!counter)
                    return "an element of m_AchievmentStats is not a 32-bit integer";
                stats.push_back(*counter);
            }
            data.m_AchievmentStats = std::move(stats);
        } else {
            return "m_AchievmentStats is not an array";
        }
    }
    return {};
}

// These four characters are the white space JSON allows; empty text counts as blank too.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

// The reference points into the profile's own list, so replacing or resetting that list
// invalidates it. A {0} made here becomes part of the profile and is written by the next ToJson.
std::vector<int32_t>& GameData::GetPlayerStats() {
    if (!m_AchievmentStats || m_AchievmentStats->empty())
        m_AchievmentStats = std::vector<int32_t>{0};
    return *m_AchievmentStats;
}

void GameData::Fields(engine::FieldVisitor& v) {
    FIELD(m_CoinCount);
    FIELD(m_Highscore);
    FIELD(m_NoAds);
    FIELD(m_UnclaimedGiftCoin);
    FIELD(m_LastRandomRewardDate);
    FIELD(m_AchievmentStats);
}

std::string GameData::ToJson() const {
    // The ordered variant keeps the members in the order they are added; the plain json type would
    // sort them by name.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["m_CoinCount"] = m_CoinCount;
    out["m_Highscore"] = m_Highscore;
    out["m_NoAds"] = m_NoAds;
    out["m_UnclaimedGiftCoin"] = m_UnclaimedGiftCoin;
    out["m_LastRandomRewardDate"] =
        m_LastRandomRewardDate ? nlohmann::ordered_json(*m_LastRandomRewardDate) : nullptr;
    out["m_AchievmentStats"] = m_AchievmentStats ? nlohmann::ordered_json(*m_AchievmentStats) : nullptr;
    // Text is written as UTF-8 with only the escapes JSON requires; a byte sequence that is not UTF-8
    // (never produced by a parsed profile) becomes U+FFFD rather than failing the save.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ParsedProfile ParseProfile(std::string_view text) {
    ParsedProfile result;
    if (IsBlank(text))
        return result;
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        result.outcome = ParsedProfile::Outcome::Unreadable;
        result.problem = "the text is not JSON";
        return result;
    }
    if (parsed.is_null())
        return result;
    if (!parsed.is_object()) {
        result.outcome = ParsedProfile::Outcome::Unreadable;
        result.problem = "the text is not a JSON object";
        return result;
    }
    result.problem = ReadMembers(parsed, result.data);
    if (result.problem.empty()) {
        result.outcome = ParsedProfile::Outcome::Profile;
    } else {
        result.outcome = ParsedProfile::Outcome::Unreadable;
        // Members read before the bad one are already in the data; this drops them, so a caller
        // never sees a mixture of stored and default values.
        result.data = GameData();
    }
    return result;
}

} // namespace Tessarin
