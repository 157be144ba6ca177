#pragma once

namespace app {

// Reads the command line, picks the backend and runs the game; returns the process's exit code.
int RunCommandLine(int argc, char** argv);

} // namespace app
