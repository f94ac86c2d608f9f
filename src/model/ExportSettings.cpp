#include "model/ExportSettings.h"

#include <array>

namespace zelvo {
namespace {

struct BitrateRow {
    VideoBitrate bitrate;
    std::int64_t averageBitRate;
    bool proRes;
};

constexpr std::array<BitrateRow, 7> kBitrates{{
    {VideoBitrate::low, 5000000, false},
    {VideoBitrate::medium, 12000000, false},
    {VideoBitrate::high, 25000000, false},
    {VideoBitrate::veryHigh, 50000000, false},
    {VideoBitrate::proRes422, 147000000, true},
    {VideoBitrate::proRes422HQ, 220000000, true},
    {VideoBitrate::proRes4444, 330000000, true},
}};

}  // namespace

std::int64_t averageBitRate(VideoBitrate bitrate) {
    return kBitrates[static_cast<std::size_t>(bitrate)].averageBitRate;
}

bool isProRes(VideoBitrate bitrate) { return kBitrates[static_cast<std::size_t>(bitrate)].proRes; }

}  // namespace zelvo
