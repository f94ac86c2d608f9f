#pragma once
// Turns the X server's millisecond event stamps into times on the host clock, so an event keeps the
// moment it happened however late its reader wakes. Thread: one thread at a time (the tap's reader).

#include "platform/core/MediaTime.h"

#include <cstdint>
#include <optional>

namespace zelvo {

class ServerTimeMapping {
public:
    // The host time of a stamp read at `arrival`: the smallest gap between arrival and stamp seen so
    // far stands for the clocks' offset, so the result is never after the arrival; each result is
    // later than the one before. A gap more than a minute above that (the 32-bit stamp wrapped,
    // the server's clock was set) starts afresh.
    MediaTime hostTime(std::uint32_t serverMilliseconds, MediaTime arrival);

private:
    std::optional<std::int64_t> offsetNanoseconds_;
    std::optional<std::int64_t> lastNanoseconds_;
};

}  // namespace zelvo
