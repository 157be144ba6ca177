// Any text under "Save" must load without a crash; a text that loads as a profile is written back and
// reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Tessarin::ParsedProfile parsed = Tessarin::ParseProfile(text);
    if (parsed.outcome != Tessarin::ParsedProfile::Outcome::Profile)
        return 0;
    std::string written = parsed.data.ToJson();
    Tessarin::ParsedProfile again = Tessarin::ParseProfile(written);
    if (again.outcome != Tessarin::ParsedProfile::Outcome::Profile || !(again.data == parsed.data) ||
        again.data.ToJson() != written)
        std::abort();
    return 0;
}
