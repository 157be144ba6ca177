#pragma once
// What the local tournament platform accepts as a result report: the JSON body of a POST to
// .../Participations/{participationId}/Validations, checked member by member.
#include <optional>
#include <string>
#include <string_view>

namespace platform_tool {

struct PlatformKeys {
    std::string companyKey;
    std::string gameKey;
    std::string validationKey;
};

// Why the body is refused, or nullopt when it is a good report for the participation of the path
// (the path's segment as sent, still percent-encoded).
std::optional<std::string> CheckReport(std::string_view body, std::string_view rawParticipationSegment,
                                       const PlatformKeys& keys);

} // namespace platform_tool
