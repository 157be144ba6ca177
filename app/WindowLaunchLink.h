#pragma once
// What a launch of the window does with its link before any window opens: the first game listens for
// later launches' links; a later launch with a link hands it to that game and ends there.
#include <optional>
#include <ostream>
#include <string>

#include "app/DesktopGame.h"

namespace app {

struct LinkArguments {
    std::optional<std::string> url;   // the command's argument (a tessarin:// URL)
    std::optional<std::string> value; // --deep-link VALUE
};

struct LaunchDecision {
    LaunchLinks links;           // for the game, when it starts
    std::optional<int> exitCode; // set when this launch ends here: its link went to the running game (0)
                                 // or could not reach it (1, said on err)
};

// Reads the link (a malformed one is kept with its problem, for the game's log), claims the link
// socket in $XDG_RUNTIME_DIR and, when another game holds it, hands the link over.
LaunchDecision DecideLaunch(const LinkArguments& arguments, std::ostream& err);

} // namespace app
