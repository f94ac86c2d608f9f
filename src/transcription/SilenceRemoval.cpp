#include "transcription/SilenceRemoval.h"

#include <algorithm>

#include <QPointer>

#include "state/EditorState.h"
#include "transcription/RippleCut.h"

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

QCoro::Task<SilenceRemoval> removeSilence(EditorState& editor) {
    // The first voice track among the audio tracks, copied: the editor may change while the analysis runs.
    std::optional<Track> voiceTrack;
    for (const auto& track : editor.timeline().tracks())
        if (track.type == Track::TrackType::voiceAudio) {
            voiceTrack = track;
            break;
        }
    AudioProcessing* processing = editor.services().audioProcessing;
    if (!voiceTrack || !voiceTrack->sourceURL || !processing) co_return SilenceRemoval{};

    QPointer<EditorState> self(&editor);
    std::vector<VoiceActivityWindow> windows;
    bool failed = false;
    try {
        windows = co_await processing->analyzeVoiceLevels(*voiceTrack->sourceURL, kSilenceThresholdDb);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed || !self) co_return SilenceRemoval{SilenceRemoval::Outcome::analysisFailed, 0};
    const std::vector<TimeCut> gaps = silenceGaps(windows);
    if (gaps.empty()) co_return SilenceRemoval{SilenceRemoval::Outcome::noSilence, 0};

    // The cuts follow the voice track as it is now; one removed or given another file meanwhile
    // has nothing the analysis heard.
    const Track* current = nullptr;
    for (const auto& track : editor.timeline().tracks())
        if (track.id == voiceTrack->id && track.sourceURL == voiceTrack->sourceURL) current = &track;
    if (!current) co_return SilenceRemoval{SilenceRemoval::Outcome::analysisFailed, 0};
    const TimeCuts cuts(gapsOnTimeline(gaps, *current));
    editor.pushUndo();
    applyRippleCuts(editor, cuts);
    editor.buildAudioPlayers();
    co_return SilenceRemoval{SilenceRemoval::Outcome::removed, static_cast<int>(gaps.size())};
}

}  // namespace zelvo
