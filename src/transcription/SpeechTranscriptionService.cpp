#include "transcription/SpeechTranscriptionService.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"
#include "platform/speech/SpeechSound.h"
#include "platform/speech/UtteranceSplitter.h"
#include "transcription/Completion.h"
#include "transcription/RecognitionThreads.h"
#include "transcription/TranscriptionError.h"

namespace zelvo {
namespace {

constexpr double kMinimumSeconds = 0.5;
constexpr double kMaxProgressWhileRunning = 0.99;
// The pieces handed to the recognisers: whole utterances cut at pauses, about 20 to 30 s long.
constexpr UtteranceSplitterOptions kPieces{.minPause = 0.3, .minLength = 20, .maxLength = 30, .leadIn = 0.25};
// The last minute is handed out in shorter pieces, so that neither thread is left hearing a long one
// alone at the end.
constexpr double kTailSeconds = 60;
constexpr UtteranceSplitterOptions kTailPieces{.minPause = 0.3, .minLength = 5, .maxLength = 10, .leadIn = 0.25};
constexpr std::int64_t kReadFrames = kSpeechSampleRate * 10;
// A long recording's speaker is learnt from its first few minutes: the first hearing of the rest
// would only be heard again, and the tools' time grows with the sound they are given.
constexpr double kAdaptationSampleSeconds = 180;

struct Sound {
    std::vector<std::int16_t> samples;
    std::optional<Error> error;
};

Sound readSound(const std::filesystem::path& file) {
    Sound sound;
    try {
        AudioFileReader reader(file, {.sampleRate = kSpeechSampleRate, .channels = 1});
        std::vector<float> piece;
        while (true) {
            piece.clear();
            if (reader.read(piece, kReadFrames) == 0) break;
            appendSpeechSamples(piece, sound.samples);
        }
    } catch (const Error& e) {
        sound.error = e;
    } catch (const std::exception& e) {
        sound.error = Error("Zelvo.MediaError", static_cast<int>(MediaErrorCode::Unreadable), e.what());
    }
    return sound;
}

std::vector<TranscriptionService::RecognizedWord> recognizedWords(const std::vector<SpeechWord>& words) {
    std::vector<TranscriptionService::RecognizedWord> out;
    out.reserve(words.size());
    for (const auto& word : words) out.push_back({word.text, word.start, word.duration});
    return out;
}

}  // namespace

struct SpeechTranscriptionService::Run {
    std::shared_ptr<std::atomic<bool>> cancelled;  // shared with the workers
    // Main thread only.
    bool finished = false;
    std::optional<Error> error;
    double totalSeconds = 0;
    std::unique_ptr<TimerHandle> timeout;
};

namespace {

// What the workers tell the main thread.
struct RecognitionReport {
    // All words heard so far, in order, in hearing `pass` of `passes`.
    std::function<void(std::vector<SpeechWord>, int pass, int passes)> words;
    std::function<void(std::optional<Error>)> done;
};

// The speech of the sound in the pieces the threads take in turn.
std::vector<UtteranceRange> speechPieces(std::span<const std::int16_t> samples, int threads) {
    std::vector<UtteranceRange> pieces = splitUtterances(samples, kPieces);
    const auto tailStart = static_cast<std::int64_t>(samples.size()) -
                           static_cast<std::int64_t>(kTailSeconds * kSpeechSampleRate);
    const auto tail = std::find_if(pieces.begin(), pieces.end(),
                                   [&](const UtteranceRange& piece) { return piece.begin >= tailStart; });
    if (threads > 1 && tail != pieces.end()) {
        const std::int64_t from = tail->begin;
        pieces.erase(tail, pieces.end());
        for (UtteranceRange piece : splitUtterances(samples.subspan(static_cast<std::size_t>(from)), kTailPieces)) {
            piece.begin += from;
            piece.end += from;
            pieces.push_back(piece);
        }
    }
    std::erase_if(pieces, [](const UtteranceRange& piece) { return !piece.speech; });
    return pieces;
}

std::span<const std::int16_t> pieceSound(std::span<const std::int16_t> samples, const UtteranceRange& range) {
    return samples.subspan(static_cast<std::size_t>(range.begin), static_cast<std::size_t>(range.end - range.begin));
}

// One hearing of every piece by `model` on up to `threads` threads. `heard` holds each piece's
// words of an earlier hearing, if `again`, and gets this hearing's; each time the pieces heard
// without a gap grow, their words are reported, with the earlier hearing's of the rest. Throws what
// a recogniser throws.
void hearPieces(const SpeechModel& model, std::span<const std::int16_t> samples, std::span<const UtteranceRange> pieces,
                int threads, const std::atomic<bool>& cancelled, std::vector<std::vector<SpeechWord>>& heard,
                bool again, const std::function<void(std::vector<SpeechWord>)>& report) {
    std::mutex mutex;
    std::vector<bool> done(pieces.size(), false);
    std::size_t prefix = 0;  // pieces heard without a gap before them
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto work = [&] {
        lowerRecognitionThreadPriority();
        try {
            auto recognizer = model.makeRecognizer();
            while (!cancelled && !failed) {
                const std::size_t i = next++;
                if (i >= pieces.size()) break;
                std::vector<SpeechWord> words = recognizer->recognize(pieceSound(samples, pieces[i]));
                const double offset = static_cast<double>(pieces[i].begin) / kSpeechSampleRate;
                for (auto& word : words) word.start += offset;
                const std::lock_guard lock(mutex);
                heard[i] = std::move(words);
                done[i] = true;
                const std::size_t before = prefix;
                while (prefix < done.size() && done[prefix]) ++prefix;
                if (prefix > before) {
                    std::vector<SpeechWord> soFar;
                    const std::size_t told = again ? heard.size() : prefix;
                    for (std::size_t p = 0; p < told; ++p) soFar.insert(soFar.end(), heard[p].begin(), heard[p].end());
                    report(std::move(soFar));
                }
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };
    std::optional<std::thread> helper;
    if (threads > 1 && pieces.size() > 1) helper.emplace(work);
    work();
    if (helper) helper->join();
    if (failure) std::rethrow_exception(failure);
}

void recognizeSound(std::shared_ptr<const SpeechModels> models, SpeechChoice choice,
                    std::vector<std::int16_t> samples, int threads, bool adaptToSpeaker,
                    std::shared_ptr<std::atomic<bool>> cancelled, RecognitionReport report) {
    lowerRecognitionThreadPriority();
    std::shared_ptr<const SpeechModel> model;
    try {
        model = models->load(choice);
    } catch (const Error& e) {
        report.done(e);
        return;
    }
    const std::vector<UtteranceRange> pieces = speechPieces(samples, threads);
    const int passes = adaptToSpeaker && model->adapts() ? 2 : 1;
    std::vector<std::vector<SpeechWord>> heard(pieces.size());
    // With adaptation, the first hearing takes the pieces up to the sample's length; the rest are
    // heard by it only if the model cannot be adapted.
    std::size_t sampled = pieces.size();
    if (passes == 2) {
        double seconds = 0;
        for (sampled = 0; sampled < pieces.size() && seconds < kAdaptationSampleSeconds; ++sampled)
            seconds += static_cast<double>(pieces[sampled].end - pieces[sampled].begin) / kSpeechSampleRate;
    }
    const std::span<const UtteranceRange> sample(pieces.data(), sampled);
    std::optional<Error> failure;
    try {
        std::vector<std::vector<SpeechWord>> first(sampled);
        hearPieces(*model, samples, sample, threads, *cancelled, first, false,
                   [&](std::vector<SpeechWord> words) { report.words(std::move(words), 0, passes); });
        std::move(first.begin(), first.end(), heard.begin());
        // A second hearing with the model adapted to the voice of the first; the first's words
        // stand where adaptation is not to be had.
        std::shared_ptr<const SpeechModel> adapted;
        if (passes == 2 && !*cancelled) {
            std::vector<HeardUtterance> utterances;
            for (std::size_t i = 0; i < sampled; ++i) {
                std::vector<SpeechWord> words = heard[i];
                const double offset = static_cast<double>(pieces[i].begin) / kSpeechSampleRate;
                for (auto& word : words) word.start -= offset;
                utterances.push_back({pieceSound(samples, pieces[i]), std::move(words)});
            }
            adapted = model->adaptedTo(utterances);
        }
        if (adapted && !*cancelled) {
            hearPieces(*adapted, samples, pieces, threads, *cancelled, heard, true,
                       [&](std::vector<SpeechWord> words) { report.words(std::move(words), 1, passes); });
        } else if (sampled < pieces.size() && !*cancelled) {
            std::vector<SpeechWord> before;
            for (std::size_t i = 0; i < sampled; ++i) before.insert(before.end(), heard[i].begin(), heard[i].end());
            std::vector<std::vector<SpeechWord>> rest(pieces.size() - sampled);
            hearPieces(*model, samples, std::span(pieces).subspan(sampled), threads, *cancelled, rest, false,
                       [&](std::vector<SpeechWord> words) {
                           words.insert(words.begin(), before.begin(), before.end());
                           report.words(std::move(words), 0, passes);
                       });
        }
    } catch (const Error& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure = Error("Zelvo.SpeechError", 3, e.what());
    }
    if (failure) *cancelled = true;
    report.done(failure);
}

}  // namespace

SpeechTranscriptionService::SpeechTranscriptionService(SpeechTranscriptionOptions options, QObject* parent)
    : options_(std::move(options)) {
    setParent(parent);
    if (!options_.timers) options_.timers = &QtTimerSource::shared();
    options_.threads = std::clamp(options_.threads, 1, kMaxRecognitionThreads);
}

SpeechTranscriptionService::~SpeechTranscriptionService() {
    if (!run_) return;
    run_->timeout.reset();
    if (run_->cancelled) *run_->cancelled = true;
}

void SpeechTranscriptionService::endRun(Run& run, std::optional<Error> error) {
    if (run.finished) return;
    run.finished = true;
    run.timeout.reset();
    if (run.cancelled) *run.cancelled = true;
    if (!segments().empty() || !error) {
        if (error) log("[Transcription] Ended with the words heard so far: ", error->description());
        setProgress(1.0);
    } else {
        run.error = std::move(error);
    }
    emit runAdvanced();
}

double SpeechTranscriptionService::timeoutFor(double seconds) { return std::max(2 * seconds, 30.0); }

QCoro::Task<void> SpeechTranscriptionService::requestPermission() {
    setAuthorizationStatus(AuthorizationStatus::authorized);
    co_return;
}

void SpeechTranscriptionService::publishWords(const std::vector<RecognizedWord>& words, double totalSeconds,
                                              int pass, int passes) {
    setSegments(groupedSegments(words, 0));
    if (totalSeconds > 0) {
        const double last = words.empty() ? 0 : words.back().startTime;
        const double heard = (pass + std::min(last / totalSeconds, 1.0)) / passes;
        setProgress(std::min(heard, kMaxProgressWhileRunning));
    }
}

QCoro::Task<void> SpeechTranscriptionService::transcribe(std::filesystem::path audioFile, std::string locale) {
    const std::optional<SpeechChoice> choice = options_.models ? options_.models->choose(locale) : std::nullopt;
    if (!choice) throw transcriptionError(TranscriptionErrorCode::recognizerUnavailable);
    if (authorizationStatus() != AuthorizationStatus::authorized)
        throw transcriptionError(TranscriptionErrorCode::notAuthorized);

    if (run_ && !run_->finished) endRun(*run_, std::nullopt);
    auto run = std::make_shared<Run>();
    run_ = run;
    setIsTranscribing(true);
    setProgress(0);
    setSegments({});

    QPointer<SpeechTranscriptionService> self(this);
    auto read = std::make_shared<Completion>();
    auto sound = std::make_shared<Sound>();
    const std::weak_ptr<const void> readToken = read;
    std::thread([audioFile, sound, readToken, done = read.get()] {
        *sound = readSound(audioFile);
        postToMainThread(readToken, [done] { done->finish(); });
    }).detach();
    co_await read->wait();
    if (!self) co_return;
    auto fail = [&](const Error& error) {
        run->finished = true;
        setIsTranscribing(false);
        throw error;
    };
    if (sound->error) {
        if (sound->error->domain() == "Zelvo.MediaError" &&
            sound->error->code() == static_cast<int>(MediaErrorCode::NoSuchTrack))
            fail(transcriptionError(TranscriptionErrorCode::noAudioTrack));
        fail(*sound->error);
    }
    run->totalSeconds = static_cast<double>(sound->samples.size()) / kSpeechSampleRate;
    if (run->totalSeconds < kMinimumSeconds) fail(transcriptionError(TranscriptionErrorCode::noAudioTrack));

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    run->cancelled = cancelled;
    const std::weak_ptr<Run> weakRun = run;
    run->timeout = options_.timers->start(
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(timeoutFor(run->totalSeconds))),
        TimerRepeat::once, [this, weakRun] {
            if (auto r = weakRun.lock()) endRun(*r, transcriptionError(TranscriptionErrorCode::timedOut));
        });

    // Posts are dropped once the service is gone; a report of an ended run finds it finished.
    const std::weak_ptr<const void> alive = alive_;
    RecognitionReport report{
        .words =
            [this, alive, weakRun](std::vector<SpeechWord> words, int pass, int passes) {
                postToMainThread(alive, [this, weakRun, words = std::move(words), pass, passes] {
                    const auto r = weakRun.lock();
                    if (!r || r->finished) return;
                    publishWords(recognizedWords(words), r->totalSeconds, pass, passes);
                });
            },
        .done =
            [this, alive, weakRun](std::optional<Error> error) {
                postToMainThread(alive, [this, weakRun, error = std::move(error)] {
                    if (auto r = weakRun.lock()) endRun(*r, error);
                });
            },
    };
    std::thread(recognizeSound, options_.models, *choice, std::move(sound->samples), options_.threads,
                options_.adaptToSpeaker, cancelled, std::move(report))
        .detach();

    while (!run->finished) {
        co_await qCoro(this, &SpeechTranscriptionService::runAdvanced);
        if (!self) co_return;
    }
    setIsTranscribing(false);
    if (run->error) throw *run->error;
}

std::shared_ptr<TranscriptionService> SpeechTranscriptionServiceFactory::makeTranscriptionService() {
    return std::make_shared<SpeechTranscriptionService>(options_);
}

}  // namespace zelvo
