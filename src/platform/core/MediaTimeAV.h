#pragma once
// Bridges MediaTime and FFmpeg's rationals. Include only from sources that already use FFmpeg.

#include "platform/core/MediaTime.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

namespace zelvo {

// The time as a rational number of seconds (value/timescale); {0, 0} when not numeric.
AVRational toAVRational(const MediaTime& time);
// A stamp counted in `timeBase` units; AV_NOPTS_VALUE gives an invalid time.
MediaTime fromAVTimestamp(std::int64_t pts, AVRational timeBase);
// The stamp in `timeBase` units, rounded to nearest; AV_NOPTS_VALUE when not numeric.
std::int64_t toAVTimestamp(const MediaTime& time, AVRational timeBase);

}  // namespace zelvo
