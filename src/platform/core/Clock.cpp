#include "platform/core/Clock.h"

#include <time.h>

namespace zelvo {

MediaTime hostTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return {static_cast<std::int64_t>(ts.tv_sec) * HostClock::kTimescale + ts.tv_nsec, HostClock::kTimescale};
}

double hostTimeSeconds() { return hostTime().seconds(); }

MediaTime HostClock::now() const { return hostTime(); }

const HostClock& HostClock::shared() {
    static const HostClock clock;
    return clock;
}

}  // namespace zelvo
