#pragma once
// Finds where one utterance of a stream of 16 kHz mono sound ends and the next begins: in the middle
// of a pause, once the utterance is long enough, or at its quietest moment when it grows too long.
// Stretches without speech are parted from the speech that follows. Every sample belongs to exactly
// one utterance. Thread: one thread at a time.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace zelvo {

struct UtteranceSplitterOptions {
    double minPause = 0.5;  // seconds of quiet that end an utterance
    double minLength = 0;   // an utterance shorter than this goes on through pauses
    double maxLength = 30;  // longer ones are cut at their quietest moment
    double leadIn = 0.25;   // quiet kept before speech when a stretch without speech is parted
};

struct UtteranceCut {
    std::int64_t at = 0;  // sample index, from the first sample pushed, where the next utterance begins
    bool speech = false;  // the utterance that ends here holds speech
};

struct UtteranceRange {
    std::int64_t begin = 0;  // samples
    std::int64_t end = 0;
    bool speech = false;
};

class UtteranceSplitter {
public:
    explicit UtteranceSplitter(UtteranceSplitterOptions options = {});

    // The cuts found in the sound so far, in order.
    std::vector<UtteranceCut> push(std::span<const std::int16_t> samples);
    // Whether the utterance still open holds speech.
    bool openUtteranceHasSpeech() const { return speechFrames_ >= kMinSpeechFrames; }
    std::int64_t samplesPushed() const { return pushed_; }

    static constexpr int kFrameSamples = 160;  // 10 ms

private:
    static constexpr int kMinSpeechFrames = 10;
    void frame(std::span<const std::int16_t> samples, std::vector<UtteranceCut>& cuts);
    void cut(std::int64_t at, std::vector<UtteranceCut>& cuts);

    UtteranceSplitterOptions options_;
    std::int64_t pushed_ = 0;
    std::vector<std::int16_t> partial_;  // less than one frame
    double floor_;                       // the room's noise level, dB of full scale
    std::int64_t utteranceStart_ = 0;
    int speechFrames_ = 0;
    int quietRun_ = 0;
    std::int64_t quietStart_ = 0;
    // Loudness of each frame of the open utterance, for the cut of one that grows too long.
    std::deque<float> energies_;
    std::deque<bool> speechFlags_;
};

// The utterances of a whole stretch of sound, in order, covering it.
std::vector<UtteranceRange> splitUtterances(std::span<const std::int16_t> samples,
                                            UtteranceSplitterOptions options);

// Sound with its long pauses shortened to `longestPause` seconds (their middles taken out), and the
// way back to the times of the original. The decoder spends as long on a second of quiet as on one
// of speech, and hears no better for it.
struct ShortenedPauses {
    struct Stretch {
        std::int64_t start = 0;          // samples into the shortened sound
        std::int64_t originalStart = 0;  // samples into the original
    };
    std::vector<std::int16_t> samples;
    std::vector<Stretch> stretches;  // the stretches of the original kept, in order

    // Where a sample of the shortened sound was in the original.
    std::int64_t originalSample(std::int64_t sample) const;
};
ShortenedPauses shortenPauses(std::span<const std::int16_t> samples, double longestPause);

}  // namespace zelvo
