#pragma once
// The host clock every media stamp is taken from (CLOCK_MONOTONIC), behind an interface so that
// code that waits on time can run on a manual clock in tests. Usable on any thread.

#include "platform/core/MediaTime.h"

namespace zelvo {

class Clock {
public:
    virtual ~Clock() = default;
    virtual MediaTime now() const = 0;
    double nowSeconds() const { return now().seconds(); }
};

// CLOCK_MONOTONIC in nanoseconds (timescale 1'000'000'000).
class HostClock final : public Clock {
public:
    static constexpr std::int32_t kTimescale = 1'000'000'000;

    MediaTime now() const override;
    // The one shared instance, for code that is not handed a clock.
    static const HostClock& shared();
};

MediaTime hostTime();
double hostTimeSeconds();

}  // namespace zelvo
