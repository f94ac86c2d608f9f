#include "platform/input/ServerTimeMapping.h"

#include "platform/core/Clock.h"

#include <algorithm>

namespace zelvo {

namespace {
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kRestartGap = 60'000 * kNanosecondsPerMillisecond;
}  // namespace

MediaTime ServerTimeMapping::hostTime(std::uint32_t serverMilliseconds, MediaTime arrival) {
    const std::int64_t arrived = arrival.convertedTo(HostClock::kTimescale).value();
    const std::int64_t stamp = std::int64_t(serverMilliseconds) * kNanosecondsPerMillisecond;
    const std::int64_t gap = arrived - stamp;
    const bool restart = !offsetNanoseconds_ || gap - *offsetNanoseconds_ > kRestartGap;
    if (restart || gap < *offsetNanoseconds_) offsetNanoseconds_ = gap;
    std::int64_t host = stamp + *offsetNanoseconds_;
    // Events keep their order: a shrinking offset, or two stamps of one millisecond, never put an
    // event at or before the one read before it.
    if (lastNanoseconds_ && !restart) host = std::min(std::max(host, *lastNanoseconds_ + 1), arrived);
    lastNanoseconds_ = host;
    return MediaTime(host, HostClock::kTimescale);
}

}  // namespace zelvo
