#include "platform/core/MediaTimeAV.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <limits>

namespace zelvo {
namespace {
__extension__ typedef __int128 Wide;
}  // namespace

AVRational toAVRational(const MediaTime& time) {
    if (!time.isNumeric()) return {0, 0};
    int num = 0;
    int den = 0;
    av_reduce(&num, &den, time.value(), time.timescale(), std::numeric_limits<int>::max());
    return {num, den};
}

MediaTime fromAVTimestamp(std::int64_t pts, AVRational timeBase) {
    if (pts == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0) return MediaTime::invalid();
    if (timeBase.num == 1) return {pts, timeBase.den};
    // Keep the stamp exact when the product fits, else fall back to a fine timescale.
    const Wide wide = static_cast<Wide>(pts) * timeBase.num;
    if (wide <= std::numeric_limits<std::int64_t>::max() &&
        wide >= std::numeric_limits<std::int64_t>::min()) {
        return {static_cast<std::int64_t>(wide), timeBase.den};
    }
    return {av_rescale_q_rnd(pts, timeBase, AVRational{1, 1'000'000},
                             static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)),
            1'000'000};
}

std::int64_t toAVTimestamp(const MediaTime& time, AVRational timeBase) {
    if (!time.isNumeric() || timeBase.num <= 0 || timeBase.den <= 0) return AV_NOPTS_VALUE;
    return av_rescale_q_rnd(time.value(), AVRational{1, time.timescale()}, timeBase,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

}  // namespace zelvo
