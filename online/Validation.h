#pragma once
// The tournament record: the platform's keys and the ids a tournament link names, and the run's result
// once it is reported. Its JSON form, members in the order listed, is the report's body.
#include <optional>
#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "online/Parameter.h"

namespace MES {

struct Validation {
    std::string companyPrivateKey;
    std::string gamePrivateKey;
    std::string participationId;
    std::string validationKey;
    std::string tournamentId;
    float score = 0;
    float duration = 0;
    std::optional<std::vector<Parameter>> parameters;

    void Fields(engine::FieldVisitor& v) {
        FIELD(companyPrivateKey);
        FIELD(gamePrivateKey);
        FIELD(participationId);
        FIELD(validationKey);
        FIELD(tournamentId);
        FIELD(score);
        FIELD(duration);
        FIELD(parameters);
    }
};

} // namespace MES
