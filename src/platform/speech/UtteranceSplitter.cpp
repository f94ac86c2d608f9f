#include "platform/speech/UtteranceSplitter.h"

#include <algorithm>
#include <cmath>

#include "platform/speech/SpeechRecognizer.h"

namespace zelvo {
namespace {

constexpr double kSilenceDb = -90;
// A frame is speech this far above the room's noise, and above an absolute level.
constexpr double kSpeechAboveFloorDb = 12;
constexpr double kSpeechMinimumDb = -60;
// The noise estimate follows the quietest frames at once and creeps up otherwise, so it recovers
// when the room gets louder.
constexpr double kFloorRisePerFrame = 0.02;
// Where in a pause an utterance is cut: this far in, so both sides keep some quiet.
constexpr double kCutIntoPause = 0.5;
// Quiet is parted from the speech that follows once it lasts this long.
constexpr double kQuietStretch = 2.0;
// Until the room has been heard, it is taken for a quiet one.
constexpr double kInitialFloorDb = -60;

double frameDb(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
    const double mean = sum / static_cast<double>(samples.size()) / (32768.0 * 32768.0);
    return mean > 0 ? std::max(kSilenceDb, 10 * std::log10(mean)) : kSilenceDb;
}

// Whether a frame this loud is speech, following the room's noise level `floor` as it goes.
bool heardAsSpeech(double db, double& floor) {
    floor = std::min(floor + kFloorRisePerFrame, db);
    return db > std::max(floor + kSpeechAboveFloorDb, kSpeechMinimumDb);
}

std::int64_t framesOf(double seconds) {
    return static_cast<std::int64_t>(
        std::llround(seconds * kSpeechSampleRate / UtteranceSplitter::kFrameSamples));
}

}  // namespace

UtteranceSplitter::UtteranceSplitter(UtteranceSplitterOptions options)
    : options_(options), floor_(kInitialFloorDb) {}

std::vector<UtteranceCut> UtteranceSplitter::push(std::span<const std::int16_t> samples) {
    std::vector<UtteranceCut> cuts;
    std::size_t used = 0;
    if (!partial_.empty()) {
        const std::size_t take = std::min(samples.size(), kFrameSamples - partial_.size());
        partial_.insert(partial_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(take));
        used = take;
        if (partial_.size() == kFrameSamples) {
            const std::vector<std::int16_t> whole = std::move(partial_);
            partial_.clear();
            frame(whole, cuts);
        }
    }
    while (samples.size() - used >= kFrameSamples) {
        frame(samples.subspan(used, kFrameSamples), cuts);
        used += kFrameSamples;
    }
    partial_.insert(partial_.end(), samples.begin() + static_cast<std::ptrdiff_t>(used), samples.end());
    return cuts;
}

void UtteranceSplitter::frame(std::span<const std::int16_t> samples, std::vector<UtteranceCut>& cuts) {
    const std::int64_t frameStart = pushed_;
    pushed_ += kFrameSamples;
    const double db = frameDb(samples);
    const bool speech = heardAsSpeech(db, floor_);
    energies_.push_back(static_cast<float>(db));
    speechFlags_.push_back(speech);
    if (speech) {
        ++speechFrames_;
        quietRun_ = 0;
    } else {
        if (quietRun_ == 0) quietStart_ = frameStart;
        ++quietRun_;
    }

    const double length = static_cast<double>(pushed_ - utteranceStart_) / kSpeechSampleRate;
    const std::int64_t pauseFrames = std::max<std::int64_t>(1, framesOf(options_.minPause));
    if (speechFrames_ == 0 && length >= std::max(kQuietStretch, options_.minPause + options_.leadIn)) {
        // Quiet only so far: part it from the speech to come, keeping a short lead-in.
        cut(pushed_ - framesOf(options_.leadIn) * kFrameSamples, cuts);
    } else if (quietRun_ == pauseFrames && length >= options_.minLength && openUtteranceHasSpeech()) {
        cut(quietStart_ + static_cast<std::int64_t>(pauseFrames * kCutIntoPause) * kFrameSamples, cuts);
    } else if (length >= options_.maxLength) {
        // The quietest frame of the utterance's second half.
        const std::size_t from = energies_.size() / 2;
        std::size_t quietest = from;
        for (std::size_t i = from; i < energies_.size(); ++i)
            if (energies_[i] < energies_[quietest]) quietest = i;
        cut(utteranceStart_ + static_cast<std::int64_t>(quietest + 1) * kFrameSamples, cuts);
    }
}

void UtteranceSplitter::cut(std::int64_t at, std::vector<UtteranceCut>& cuts) {
    const auto frames = static_cast<std::size_t>((at - utteranceStart_) / kFrameSamples);
    int before = 0;
    for (std::size_t i = 0; i < frames; ++i) before += speechFlags_[i] ? 1 : 0;
    cuts.push_back({at, before >= kMinSpeechFrames});
    energies_.erase(energies_.begin(), energies_.begin() + static_cast<std::ptrdiff_t>(frames));
    speechFlags_.erase(speechFlags_.begin(), speechFlags_.begin() + static_cast<std::ptrdiff_t>(frames));
    speechFrames_ = static_cast<int>(std::count(speechFlags_.begin(), speechFlags_.end(), true));
    utteranceStart_ = at;
    if (quietStart_ < at) quietStart_ = at;
}

std::vector<UtteranceRange> splitUtterances(std::span<const std::int16_t> samples,
                                            UtteranceSplitterOptions options) {
    UtteranceSplitter splitter(options);
    std::vector<UtteranceRange> ranges;
    std::int64_t begin = 0;
    for (const UtteranceCut& cut : splitter.push(samples)) {
        ranges.push_back({begin, cut.at, cut.speech});
        begin = cut.at;
    }
    const auto end = static_cast<std::int64_t>(samples.size());
    if (begin < end) ranges.push_back({begin, end, splitter.openUtteranceHasSpeech()});
    return ranges;
}

ShortenedPauses shortenPauses(std::span<const std::int16_t> samples, double longestPause) {
    constexpr auto kFrame = static_cast<std::size_t>(UtteranceSplitter::kFrameSamples);
    const std::int64_t keptFrames = std::max<std::int64_t>(2, framesOf(longestPause));
    ShortenedPauses out;
    out.samples.reserve(samples.size());
    double floor = kInitialFloorDb;
    std::int64_t quietFrom = -1;  // first frame of the quiet run going on
    std::int64_t copied = 0;      // frames of the original up to here are copied or dropped
    const auto frames = static_cast<std::int64_t>(samples.size() / kFrame);
    const auto keep = [&](std::int64_t from, std::int64_t to) {
        if (to <= from) return;
        out.stretches.push_back({static_cast<std::int64_t>(out.samples.size()), from * static_cast<std::int64_t>(kFrame)});
        out.samples.insert(out.samples.end(), samples.begin() + from * static_cast<std::ptrdiff_t>(kFrame),
                           samples.begin() + to * static_cast<std::ptrdiff_t>(kFrame));
    };
    // A quiet run of frames [from, to): its middle goes when it is longer than kept.
    const auto endQuiet = [&](std::int64_t from, std::int64_t to) {
        if (to - from <= keptFrames) return;
        keep(copied, from + keptFrames / 2);
        copied = to - (keptFrames - keptFrames / 2);
    };
    for (std::int64_t f = 0; f < frames; ++f) {
        const bool speech = heardAsSpeech(frameDb(samples.subspan(static_cast<std::size_t>(f) * kFrame, kFrame)), floor);
        if (!speech && quietFrom < 0) quietFrom = f;
        if (speech && quietFrom >= 0) {
            endQuiet(quietFrom, f);
            quietFrom = -1;
        }
    }
    if (quietFrom >= 0) endQuiet(quietFrom, frames);
    keep(copied, frames);
    // Less than a frame at the end stays, after the last stretch kept.
    if (frames * static_cast<std::int64_t>(kFrame) < static_cast<std::int64_t>(samples.size())) {
        if (out.stretches.empty()) out.stretches.push_back({0, 0});
        out.samples.insert(out.samples.end(), samples.begin() + frames * static_cast<std::ptrdiff_t>(kFrame), samples.end());
    }
    return out;
}

std::int64_t ShortenedPauses::originalSample(std::int64_t sample) const {
    const auto after = std::upper_bound(stretches.begin(), stretches.end(), sample,
                                        [](std::int64_t s, const Stretch& stretch) { return s < stretch.start; });
    if (after == stretches.begin()) return sample;
    const Stretch& stretch = *std::prev(after);
    return stretch.originalStart + (sample - stretch.start);
}

}  // namespace zelvo
