#pragma once
// The speech seam: a recogniser turns 16 kHz mono sound into words with their times, either a whole
// stretch at once (file recognition) or as a stream that reports the words of each finished
// utterance and, when asked, the words heard so far (live recognition). Engines (pocketsphinx, Vosk)
// and their language models sit behind it; callers never know which one answers.
// Thread: a SpeechModel may be shared by threads; a SpeechRecognizer is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zelvo {

inline constexpr int kSpeechSampleRate = 16000;

struct SpeechWord {
    std::string text;     // as the engine spells it, punctuation included
    double start = 0;     // seconds from the start of the sound given
    double duration = 0;  // seconds

    double end() const { return start + duration; }
    bool operator==(const SpeechWord&) const = default;
};

struct SpeechStreamOptions {
    // Words of the utterance in progress, as the engine hears them so far; off, only the words of
    // finished utterances come, which lets an engine wait for the whole utterance and hear it better.
    bool partialResults = false;
};

struct SpeechStreamUpdate {
    std::vector<SpeechWord> finalWords;    // of utterances that ended since the last update
    std::vector<SpeechWord> partialWords;  // of the utterance in progress (with partial results)
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // The words of one stretch of sound, times from its first sample. Throws zelvo::Error.
    virtual std::vector<SpeechWord> recognize(std::span<const std::int16_t> samples) = 0;

    // A stream of sound in pieces; times count from the stream's first sample. Starting a stream
    // abandons one still open. The recogniser keeps what it learnt of the voice and the room from
    // one stream to the next. Each throws zelvo::Error.
    virtual void startStream(SpeechStreamOptions options) = 0;
    virtual SpeechStreamUpdate acceptStream(std::span<const std::int16_t> samples) = 0;
    // Ends the sound: the words of the utterance still open.
    virtual std::vector<SpeechWord> finishStream() = 0;
};

// One stretch of sound and the words a first hearing found in it.
struct HeardUtterance {
    std::span<const std::int16_t> samples;
    std::vector<SpeechWord> words;
};

// An engine with the language model of one language, loaded once.
class SpeechModel {
public:
    virtual ~SpeechModel() = default;
    virtual std::string engineName() const = 0;
    // A recogniser of its own for one thread. Throws zelvo::Error.
    virtual std::unique_ptr<SpeechRecognizer> makeRecognizer() const = 0;

    // Whether adaptedTo() may give a model: the engine can adapt and what it needs is installed.
    virtual bool adapts() const { return false; }
    // The model adapted to the one voice of `heard`, for hearing the same sound again; none when
    // the engine cannot adapt or the adaptation failed (it logs why). Heavy: call on a worker.
    virtual std::shared_ptr<const SpeechModel> adaptedTo(std::span<const HeardUtterance> heard) const {
        (void)heard;
        return nullptr;
    }
};

}  // namespace zelvo
