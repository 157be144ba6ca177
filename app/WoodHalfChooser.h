#pragma once
#include "gameplay/RandomPlank.h"

namespace app {

// The half a player who reads the deal strikes: a wood one, the fists taking turns when both are wood.
class WoodHalfChooser {
public:
    bool StrikeRight(const Tessarin::RandomPlank& plank) {
        const bool right = plank.isRightWood && (!plank.isLeftWood || preferRight_);
        preferRight_ = !preferRight_;
        return right;
    }

private:
    bool preferRight_ = false;
};

} // namespace app
