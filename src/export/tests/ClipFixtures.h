#pragma once
// Clips for the placement tables.

#include "model/Timeline.h"

namespace zelvo {

inline Clip makeClip(const Uuid& layer, double start, double duration, double trimIn = 0, double speed = 1,
                     bool disabled = false) {
    Clip c;
    c.layerID = layer;
    c.startTime = start;
    c.duration = duration;
    c.trimIn = trimIn;
    c.speed = speed;
    c.isDisabled = disabled;
    return c;
}

}  // namespace zelvo
