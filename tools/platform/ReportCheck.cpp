/*
 * Checks a result report in stages, returning the first problem found as text, or nullopt when
 * nothing is wrong. The path segment is decoded first, then the body is parsed and its members are
 * walked in one fixed order with their types. Only after that are values compared with the
 * platform's keys and the decoded path id. The later stages look members up by name and convert
 * them to strings without checking again, so they must stay behind the walk.
 */
#include "tools/platform/ReportCheck.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/PercentEncoding.h"

namespace platform_tool {

namespace {
// from_chars skips no whitespace and takes no plus sign, and the end test refuses trailing
// characters: "-5" passes, while "12a", "+5" and "2147483648" fail.
bool IsDecimalInt32(const std::string& text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}
} // namespace

std::optional<std::string> CheckReport(std::string_view body, std::string_view rawSegment,
                                       const PlatformKeys& keys) {
    // A '%' is let through here; whether its escape is well formed is left to PercentDecode.
    for (char c : rawSegment)
        if (!platform::IsUnreservedUrlByte(c) && c != '%')
            return "the participation id in the path is not percent-encoded as one segment";
    const std::optional<std::string> pathId = platform::PercentDecode(rawSegment);
    if (!pathId)
        return "the participation id in the path has a malformed escape";

    // ordered_json keeps members in the order sent; plain json would sort them by key and break
    // the order check below.
    nlohmann::ordered_json report;
    try {
        report = nlohmann::ordered_json::parse(body);
    } catch (const nlohmann::json::exception&) {
        return "the body is not JSON";
    }
    if (!report.is_object())
        return "the body is not a JSON object";

    struct Member {
        const char* name;
        bool isString;
    };
    static constexpr Member kMembers[] = {{"companyPrivateKey", true}, {"gamePrivateKey", true},
                                          {"participationId", true},   {"validationKey", true},
                                          {"tournamentId", true},      {"score", false},
                                          {"duration", false}};
    constexpr size_t kCount = std::size(kMembers) + 1; // and parameters, last
    // With exactly 8 members, the loop's seven steps leave the iterator on the eighth, never past
    // the end.
    if (report.size() != kCount)
        return "the body has " + std::to_string(report.size()) + " members, not " + std::to_string(kCount);
    auto it = report.begin();
    for (const Member& member : kMembers) {
        if (it.key() != member.name)
            return std::string("member ") + member.name + " is missing or out of order (found " + it.key() +
                   ")";
        if (member.isString ? !it->is_string() : !it->is_number())
            return std::string("member ") + member.name +
                   (member.isString ? " is not a string" : " is not a number");
        ++it;
    }
    if (it.key() != "parameters" || !it->is_array())
        return "member parameters is missing or not an array";
    // An empty array passes.
    for (const auto& parameter : *it) {
        // The size test comes first so that both begin and next can be dereferenced.
        if (!parameter.is_object() || parameter.size() != 2 || !parameter.begin()->is_number() ||
            parameter.begin().key() != "score" || std::next(parameter.begin()).key() != "seconds" ||
            !std::next(parameter.begin())->is_number())
            return "a parameter is not an object of the numbers score and seconds";
    }

    if (report["companyPrivateKey"] != keys.companyKey)
        return "companyPrivateKey is not this platform's company key";
    if (report["gamePrivateKey"] != keys.gameKey)
        return "gamePrivateKey is not this platform's game key";
    if (report["validationKey"] != keys.validationKey)
        return "validationKey is not this platform's validation key";
    const std::string participation = report["participationId"];
    if (participation.empty())
        return "participationId is empty";
    if (participation != *pathId)
        return "participationId differs from the participation of the path";
    if (!IsDecimalInt32(report["tournamentId"]))
        return "tournamentId is not a decimal 32-bit integer";
    return std::nullopt;
}

} // namespace platform_tool
