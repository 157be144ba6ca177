// Any text as the local scores' file: a record that is taken writes back to the same text and reads as
// the same record, and merging it with itself or with nothing leaves it as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/desktop/LocalGameServices.h"
#include "tests/support/FuzzCheck.h"

using test_support::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    std::optional<desktop::LocalGameRecord> record = desktop::DecodeLocalGameRecord(text, problem);
    if (!record) {
        FuzzCheck(!problem.empty());
        return 0;
    }
    const std::string written = desktop::EncodeLocalGameRecord(*record);
    std::optional<desktop::LocalGameRecord> again = desktop::DecodeLocalGameRecord(written, problem);
    FuzzCheck(again && *again == *record && desktop::EncodeLocalGameRecord(*again) == written);
    FuzzCheck(desktop::MergeLocalGameRecords(*record, *record) == *record);
    FuzzCheck(desktop::MergeLocalGameRecords(*record, {}) == *record);
    FuzzCheck(desktop::MergeLocalGameRecords({}, *record) == *record);
    return 0;
}
