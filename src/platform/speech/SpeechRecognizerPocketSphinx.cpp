#include "platform/speech/SpeechRecognizerPocketSphinx.h"

// sphinxbase's integer typedefs clash with OpenCV's: its headers stay in this file.
#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/speech/SpeakerAdaptation.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/UtteranceSplitter.h"

namespace zelvo {
namespace {

// Measured on the LibriVox read speech of pocketsphinx-testdata (bench/transcription): the default
// settings get 28% of the words wrong on whole files; more Gaussians per frame, a wide flat-lexicon
// pass with its own language weight bring it under 20%. Its word beam, the phone-loop lookahead
// and the caps on active models and words per frame halve the processor time at the same error;
// narrower word and phone beams in the first pass, and a flat pass that takes fewer word ends from
// a shorter window, take another fifth off, again at the same error. Eight Gaussians in place of
// sixteen, with a smaller word insertion penalty and likelier silences, take a sixth more off at
// about the same error; the quiet after each utterance keeps its last word. Checked again on read
// speech by other speakers kept apart from this tuning (bench/transcription): each setting helps
// there or costs nothing; lifting the cap on active models would win a word in a hundred there
// for a quarter more processor time, which the second, adapted hearing cannot afford.
// Measured and left: frame downsampling (-ds 2), four or six Gaussians, one pass without the
// flat one, other language weights, narrower lookahead or flat-pass beams: each lost clip words.
// Its own voice detector stays off: the frames it drops are not counted in the words' times, so
// every word after a long pause came out early. Pauses are shortened here instead.
constexpr std::array<std::pair<const char*, const char*>, 14> kTunedSearch{{
    {"-remove_silence", "no"},
    {"-topn", "8"},
    {"-wip", "0.5"},
    {"-silprob", "0.1"},
    {"-wbeam", "1e-22"},
    {"-pbeam", "1e-40"},
    {"-fwdflatbeam", "1e-80"},
    {"-fwdflatwbeam", "1e-30"},
    {"-fwdflatefwid", "6"},
    {"-fwdflatsfwin", "15"},
    {"-fwdflatlw", "9"},
    {"-maxhmmpf", "3000"},
    {"-maxwpf", "3"},
    {"-pl_window", "7"},
}};

// File recognition hears at most this much at once; longer sound is cut at its pauses.
constexpr UtteranceSplitterOptions kWholeSoundSplit{
    .minPause = 0.3, .minLength = 20, .maxLength = 30, .leadIn = 0.25};
// Longer pauses inside an utterance are shortened to this before it is heard.
constexpr double kLongestPause = 0.3;
// A stream ends an utterance at every pause of half a second.
constexpr UtteranceSplitterOptions kStreamSplit{
    .minPause = 0.5, .minLength = 0, .maxLength = 30, .leadIn = 0.25};

// Quiet heard after each utterance: the decoder finishes its last word more surely when a little
// follows it, as a recording may stop right after that word. Faint noise, not digital silence,
// which would drag the utterance's cepstral mean.
constexpr double kTrailingQuiet = 0.2;

void appendTrailingQuiet(std::vector<std::int16_t>& samples) {
    std::uint32_t state = 12345;
    const auto count = static_cast<std::size_t>(kTrailingQuiet * kSpeechSampleRate);
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        samples.push_back(static_cast<std::int16_t>(static_cast<int>(state >> 29) - 4));
    }
}

// Decoder set-up and tear-down touch the library's global configuration and log state.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

bool isFiller(std::string_view word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word == "(NULL)";
}

// "read(2)" names the second pronunciation of "read".
std::string spelling(std::string_view word) {
    if (word.size() > 3 && word.back() == ')') {
        const auto open = word.rfind('(');
        if (open != std::string_view::npos && open > 0) return std::string(word.substr(0, open));
    }
    return std::string(word);
}

class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    PocketSphinxRecognizer(const PocketSphinxModelFiles& files, const std::filesystem::path& transform) {
        silenceLibraryLog();
        const std::string hmm = files.acousticModel.string(), lm = files.languageModel.string(),
                          dict = files.dictionary.string(), mllr = transform.string();
        std::vector<const char*> argv{"-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str()};
        for (const auto& [name, value] : kTunedSearch) {
            argv.push_back(name);
            argv.push_back(value);
        }
        if (!transform.empty()) {
            argv.push_back("-mllr");
            argv.push_back(mllr.c_str());
        }
        const std::lock_guard lock(libraryMutex());
        config_ = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()),
                                 const_cast<char**>(argv.data()), FALSE);
        if (config_ == nullptr)
            throw speechError(SpeechErrorCode::modelUnavailable, "The speech model's settings were refused.");
        ps_default_search_args(config_);
        decoder_ = ps_init(config_);
        if (decoder_ == nullptr) {
            cmd_ln_free_r(config_);
            throw speechError(SpeechErrorCode::modelUnavailable,
                              "The US English speech model could not be loaded from " +
                                  files.acousticModel.parent_path().string() + ".");
        }
        frameRate_ = cmd_ln_int32_r(config_, "-frate");
    }

    ~PocketSphinxRecognizer() override {
        const std::lock_guard lock(libraryMutex());
        if (inUtterance_) ps_end_utt(decoder_);
        ps_free(decoder_);
        cmd_ln_free_r(config_);
    }

    std::vector<SpeechWord> recognize(std::span<const std::int16_t> samples) override {
        abandonUtterance();
        std::vector<SpeechWord> words;
        for (const UtteranceRange& range : splitUtterances(samples, kWholeSoundSplit)) {
            if (!range.speech) continue;
            const auto part = samples.subspan(static_cast<std::size_t>(range.begin),
                                              static_cast<std::size_t>(range.end - range.begin));
            appendUtterance(part, seconds(range.begin), words);
        }
        return words;
    }

    void startStream(SpeechStreamOptions options) override {
        abandonUtterance();
        options_ = options;
        splitter_ = UtteranceSplitter(kStreamSplit);
        pending_.clear();
        pendingStart_ = 0;
        fed_ = 0;
    }

    SpeechStreamUpdate acceptStream(std::span<const std::int16_t> samples) override {
        SpeechStreamUpdate update;
        const std::int64_t base = splitter_.samplesPushed();
        const std::vector<UtteranceCut> cuts = splitter_.push(samples);
        if (!options_.partialResults) {
            // The whole utterance at once: its cepstral mean is known before the first frame is heard.
            pending_.insert(pending_.end(), samples.begin(), samples.end());
            for (const UtteranceCut& cut : cuts) {
                const auto length = static_cast<std::size_t>(cut.at - pendingStart_);
                if (cut.speech)
                    appendUtterance(std::span(pending_).first(length), seconds(pendingStart_),
                                    update.finalWords);
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
                pendingStart_ = cut.at;
            }
            return update;
        }
        // Heard as it comes, so the words so far can be told.
        for (const UtteranceCut& cut : cuts) {
            if (cut.at > fed_)
                feed(samples.subspan(static_cast<std::size_t>(fed_ - base),
                                     static_cast<std::size_t>(cut.at - fed_)));
            if (inUtterance_) endUtterance(cut.speech ? &update.finalWords : nullptr);
        }
        if (base + static_cast<std::int64_t>(samples.size()) > fed_)
            feed(samples.subspan(static_cast<std::size_t>(fed_ - base)));
        if (inUtterance_) update.partialWords = words(utteranceStart_);
        return update;
    }

    std::vector<SpeechWord> finishStream() override {
        std::vector<SpeechWord> words;
        if (!options_.partialResults) {
            if (splitter_.openUtteranceHasSpeech()) appendUtterance(pending_, seconds(pendingStart_), words);
            pending_.clear();
        } else if (inUtterance_) {
            endUtterance(splitter_.openUtteranceHasSpeech() ? &words : nullptr);
        }
        return words;
    }

private:
    double seconds(std::int64_t sample) const { return static_cast<double>(sample) / kSpeechSampleRate; }

    void check(int result, const char* what) {
        if (result < 0)
            throw speechError(SpeechErrorCode::recognitionFailed,
                              std::string("Speech recognition failed (") + what + ").");
    }

    void appendUtterance(std::span<const std::int16_t> samples, double offset, std::vector<SpeechWord>& out) {
        if (samples.empty()) return;
        ShortenedPauses sound = shortenPauses(samples, kLongestPause);
        const auto heard = static_cast<std::int64_t>(sound.samples.size());
        appendTrailingQuiet(sound.samples);
        check(ps_start_utt(decoder_), "start");
        inUtterance_ = true;
        check(ps_process_raw(decoder_, sound.samples.data(), sound.samples.size(), FALSE, TRUE), "decode");
        inUtterance_ = false;
        check(ps_end_utt(decoder_), "end");
        std::vector<SpeechWord> found = words(offset, &sound, heard);
        out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }

    void feed(std::span<const std::int16_t> samples) {
        if (samples.empty()) return;
        if (!inUtterance_) {
            check(ps_start_utt(decoder_), "start");
            inUtterance_ = true;
            utteranceStart_ = seconds(fed_);
        }
        check(ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE), "decode");
        fed_ += static_cast<std::int64_t>(samples.size());
    }

    void endUtterance(std::vector<SpeechWord>* out) {
        inUtterance_ = false;
        check(ps_end_utt(decoder_), "end");
        if (!out) return;
        std::vector<SpeechWord> found = words(utteranceStart_);
        out->insert(out->end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }

    void abandonUtterance() {
        if (!inUtterance_) return;
        inUtterance_ = false;
        ps_end_utt(decoder_);
    }

    // The words of the current or last utterance, shifted by `offset` seconds; `heard` is what
    // the decoder was given of the sound when its pauses were shortened, of which the first
    // `heardLength` samples were the sound's own.
    std::vector<SpeechWord> words(double offset, const ShortenedPauses* heard = nullptr,
                                  std::int64_t heardLength = 0) {
        const auto frameTime = [&](int frame) {
            const std::int64_t sample = static_cast<std::int64_t>(frame) * kSpeechSampleRate / frameRate_;
            return seconds(heard ? heard->originalSample(std::min(sample, heardLength)) : sample);
        };
        std::vector<SpeechWord> out;
        for (ps_seg_t* seg = ps_seg_iter(decoder_); seg != nullptr; seg = ps_seg_next(seg)) {
            const char* text = ps_seg_word(seg);
            if (text == nullptr || isFiller(text)) continue;
            int first = 0, last = 0;
            ps_seg_frames(seg, &first, &last);
            const double start = frameTime(first), end = frameTime(std::max(first, last)) + 1.0 / frameRate_;
            out.push_back({spelling(text), offset + start, end - start});
        }
        return out;
    }

    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* decoder_ = nullptr;
    int frameRate_ = 100;
    bool inUtterance_ = false;
    SpeechStreamOptions options_;
    UtteranceSplitter splitter_{kStreamSplit};
    std::vector<std::int16_t> pending_;  // the open utterance, without partial results
    std::int64_t pendingStart_ = 0;
    std::int64_t fed_ = 0;  // with partial results: samples given to the decoder
    double utteranceStart_ = 0;
};

class PocketSphinxModel final : public SpeechModel {
public:
    PocketSphinxModel(PocketSphinxModelFiles files, std::optional<SpeakerAdaptationTools> tools,
                      std::shared_ptr<const SpeakerTransform> transform = nullptr)
        : files_(std::move(files)), tools_(std::move(tools)), transform_(std::move(transform)) {}
    std::string engineName() const override { return "pocketsphinx"; }
    std::unique_ptr<SpeechRecognizer> makeRecognizer() const override {
        return std::make_unique<PocketSphinxRecognizer>(files_, transform_ ? transform_->matrix : std::filesystem::path());
    }

    bool adapts() const override { return tools_.has_value(); }

    std::shared_ptr<const SpeechModel> adaptedTo(std::span<const HeardUtterance> heard) const override {
        if (!tools_) {
            log("[Speech] Speaker adaptation left out: sphinxtrain's tools are not installed");
            return nullptr;
        }
        double seconds = 0;
        for (const auto& utterance : heard) seconds += static_cast<double>(utterance.samples.size()) / kSpeechSampleRate;
        auto transform = estimateSpeakerTransform(files_, *tools_, heard, adaptationTimeLimit(seconds));
        if (!transform) return nullptr;
        return std::make_shared<PocketSphinxModel>(files_, std::nullopt,
                                                   std::make_shared<const SpeakerTransform>(std::move(*transform)));
    }

private:
    PocketSphinxModelFiles files_;
    std::optional<SpeakerAdaptationTools> tools_;  // none in an adapted model: it adapts once
    std::shared_ptr<const SpeakerTransform> transform_;
};

}  // namespace

std::optional<PocketSphinxModelFiles> findPocketSphinxModel(const std::filesystem::path& root) {
    PocketSphinxModelFiles files{root / "en-us", root / "en-us.lm.bin", root / "cmudict-en-us.dict"};
    std::error_code error;
    if (!std::filesystem::is_regular_file(files.acousticModel / "mdef", error) ||
        !std::filesystem::is_regular_file(files.languageModel, error) ||
        !std::filesystem::is_regular_file(files.dictionary, error))
        return std::nullopt;
    return files;
}

std::shared_ptr<SpeechModel> makePocketSphinxModel(PocketSphinxModelFiles files,
                                                  std::span<const std::filesystem::path> toolFolders) {
    return std::make_shared<PocketSphinxModel>(std::move(files), findSpeakerAdaptationTools(toolFolders));
}

}  // namespace zelvo
