/*
 * Works out the process's age by subtracting its start from the current time, on the clock the
 * start was measured with: a launcher's stamp if the environment has one, else the kernel's
 * record.
 */
#include "app/ProcessAge.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace app {

std::optional<double> SecondsSinceProcessStart() {
    if (const char* stamp = std::getenv("FLOOR_T0_NS"); stamp && *stamp) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
               static_cast<double>(std::strtoll(stamp, nullptr, 10)) / 1e9;
    }
    std::ifstream in("/proc/self/stat");
    std::string text;
    if (!std::getline(in, text))
        return std::nullopt;
    // The command name (field 2) may hold blanks: count the fields after its closing parenthesis.
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // The text after the parenthesis begins at field 3, so 19 words, fields 3 to 21, are dropped
    // and the next is field 22, the start time.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return std::nullopt;
    timespec now{};
    // The start is counted in ticks since boot, suspended time included, hence this clock. At 100
    // ticks a second, 12345 ticks are 123.45 seconds.
    clock_gettime(CLOCK_BOOTTIME, &now);
    double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
           static_cast<double>(startTicks) / ticksPerSecond;
}

} // namespace app
