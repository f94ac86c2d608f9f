#include "transcription/SilenceRemoval.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr double kMinimumRun = 0.4;
constexpr double kMargin = 0.05;
constexpr double kMinimumCut = 0.1;

}  // namespace

std::vector<TimeCut> silenceGaps(const std::vector<VoiceActivityWindow>& windows) {
    std::vector<TimeCut> gaps;
    bool open = false;
    double runStart = 0;
    auto close = [&](double end) {
        const double length = end - runStart;
        if (length >= kMinimumRun && length - 2 * kMargin > kMinimumCut)
            gaps.push_back({runStart + kMargin, length - 2 * kMargin});
        open = false;
    };
    for (const auto& window : windows) {
        if (!window.isVoice && !open) {
            open = true;
            runStart = window.time;
        } else if (window.isVoice && open) {
            close(window.time);
        }
    }
    if (open && !windows.empty()) close(windows.back().time);
    return gaps;
}

std::vector<TimeCut> gapsOnTimeline(const std::vector<TimeCut>& fileGaps, const Track& voiceTrack) {
    std::vector<TimeCut> out;
    for (const Clip& clip : voiceTrack.clips) {
        if (!(clip.speed > 0) || !(clip.duration > 0)) continue;
        const double sourceStart = clip.trimIn, sourceEnd = clip.trimIn + clip.duration * clip.speed;
        for (const TimeCut& gap : fileGaps) {
            const double from = std::max(gap.start, sourceStart), to = std::min(gap.end(), sourceEnd);
            if (!(to > from)) continue;
            out.push_back({clip.startTime + (from - clip.trimIn) / clip.speed, (to - from) / clip.speed});
        }
    }
    std::sort(out.begin(), out.end(), [](const TimeCut& a, const TimeCut& b) { return a.start < b.start; });
    return out;
}

}  // namespace zelvo
