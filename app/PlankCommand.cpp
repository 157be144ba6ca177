/*
 * Adds the plank command, which sets the two halves of one plank in the running game. The line is
 * checked for form when it is read, but the controller, the column and the plank can be looked up
 * only when the step runs, so those failures are thrown there.
 */
#include "app/PlankCommand.h"

#include <string>
#include <utility>

#include "app/ScenarioRunner.h"
#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/RandomPlank.h"

namespace app {

namespace {
bool ReadHalf(LineReader& r, const char* which) {
    std::string half = r.Word(which);
    if (half != "wood" && half != "metal")
        r.Fail(std::string("plank takes wood or metal for the ") + which + ", not '" + half + "'");
    return half == "wood";
}
} // namespace

void AddPlankCommand(ScenarioRunner& runner) {
    ScenarioCommand command;
    command.needsApp = true;
    command.read = [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        const long long index = r.Integer("plank index");
        // Refusing negatives here keeps the step's conversion to unsigned from turning -1 into a
        // huge index.
        if (index < 0)
            r.Fail("the plank index cannot be negative");
        const bool leftWood = ReadHalf(r, "left half");
        const bool rightWood = ReadHalf(r, "right half");
        // Kept for the step, which has no reader to ask and must still name the script line in its
        // errors.
        const int line = r.Line();
        return [index, leftWood, rightWood, line](ScenarioRunner& s) {
            auto* controller = s.GetEngine().FindInstance<Tessarin::GameGUIController>();
            if (!controller)
                throw ScriptError(line, "plank: no live GameGUIController");
            const auto& planks = controller->Planks;
            // The column's size is known only now. With 5 planks the elements are 0 to 4, so index
            // 5 is refused.
            if (static_cast<unsigned long long>(index) >= planks.size())
                throw ScriptError(line, "plank: the column has " + std::to_string(planks.size()) +
                                            " planks, no element " + std::to_string(index));
            // An empty reference and an object without the component both end as a null plank, and
            // so in the same error.
            engine::GameObject* object = planks[static_cast<size_t>(index)].Get();
            auto* plank = object ? object->Get<Tessarin::RandomPlank>() : nullptr;
            if (!plank)
                throw ScriptError(line, "plank: element " + std::to_string(index) + " has no RandomPlank");
            plank->ShowHalves(leftWood, rightWood);
        };
    };
    runner.AddCommand("plank", std::move(command));
}

} // namespace app
