#pragma once

namespace app {

class ScenarioRunner;

// What a recorded window session says that the other commands cannot: the outside services' answers
// in the frame they came (`answers recorded`, `answer …`), a pointer or a key held over frames
// (`pointer`, `keyevent`). Documented in docs/recording.md.
void AddReplayScenarioCommands(ScenarioRunner& runner);

} // namespace app
