#include "platform/image/ImagePixels.h"

namespace zelvo::pixels {

void parallelRows(int count, long pixelsPerRow, const std::function<void(int, int)>& rows) {
    if (count <= 0) return;
    constexpr long kSerialPixels = 1L << 16;
    if (count < 2 || count * pixelsPerRow < kSerialPixels) {
        rows(0, count);
        return;
    }
    const int stripes = std::min(count, 64);
    cv::parallel_for_(
        cv::Range(0, count), [&](const cv::Range& range) { rows(range.start, range.end); }, stripes);
}

}  // namespace zelvo::pixels
