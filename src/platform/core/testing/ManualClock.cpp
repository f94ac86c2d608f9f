#include "platform/core/testing/ManualClock.h"

#include <cmath>

namespace zelvo::testing {

ManualClock::ManualClock(double start) : nanos_(std::llround(start * HostClock::kTimescale)) {}

MediaTime ManualClock::now() const { return {nanos_.load(), HostClock::kTimescale}; }

void ManualClock::advance(std::chrono::nanoseconds by) { nanos_ += by.count(); }

void ManualClock::set(std::chrono::nanoseconds sinceZero) { nanos_ = sinceZero.count(); }

}  // namespace zelvo::testing
