#pragma once
// A score parameter of the tournament platform: a score and the seconds it stands for. Every report
// carries the list of them.
#include "engine/Reflection.h"

namespace MES {

struct Parameter {
    float score = 0;
    float seconds = 0;

    Parameter() = default;
    Parameter(float setScore, float setSeconds) : score(setScore), seconds(setSeconds) {}

    void Fields(engine::FieldVisitor& v) {
        FIELD(score);
        FIELD(seconds);
    }
};

} // namespace MES
