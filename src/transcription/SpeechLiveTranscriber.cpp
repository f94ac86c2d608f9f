#include "transcription/SpeechLiveTranscriber.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>


#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/speech/SpeechSound.h"
#include "transcription/TranscriptionService.h"
#include "transcription/Completion.h"
#include "transcription/RecognitionThreads.h"

namespace zelvo {
namespace {

std::vector<TranscriptionService::RecognizedWord> recognizedWords(const std::vector<SpeechWord>& words) {
    std::vector<TranscriptionService::RecognizedWord> out;
    out.reserve(words.size());
    for (const auto& word : words) out.push_back({word.text, word.start, word.duration});
    return out;
}

}  // namespace

// Everything the queue works on. It outlives the transcriber while its queue drains, and is let go
// off the main thread, so dropping a transcriber never waits for recognition.
struct SpeechLiveTranscriber::Worker {
    Worker(LiveTranscriberOptions options, SpeechChoice choice) : options(std::move(options)), choice(std::move(choice)) {}

    const LiveTranscriberOptions options;
    const SpeechChoice choice;

    // Queue only.
    std::unique_ptr<SpeechRecognizer> recognizer;
    SpeechResampler resampler;
    std::vector<std::int16_t> converted;
    bool running = false;
    bool streamOpen = false;
    double timeOffset = 0;           // sound accepted before the current stream
    double currentAudioSeconds = 0;  // sound given to the current stream
    double baseOffset = 0;           // of the current stream

    std::atomic<int> rotations{0};
    std::atomic<bool> stopped{false};  // delivered: the queue drops what is left

    std::mutex mutex;  // guards the two below
    std::vector<TranscriptionSegment> collected;
    // Where the sorted segments go once; the main thread is told by a post.
    std::function<void(std::vector<TranscriptionSegment>)> delivery;

    // Last, so it drains before the rest goes.
    SerialQueue queue{"live-transcribe"};

    void startStream() {
        baseOffset = timeOffset;
        currentAudioSeconds = 0;
        recognizer->startStream({});
        streamOpen = true;
    }

    void keep(const std::vector<SpeechWord>& words, double offset) {
        if (words.empty()) return;
        auto segments = TranscriptionService::groupedSegments(recognizedWords(words), offset);
        const std::lock_guard lock(mutex);
        collected.insert(collected.end(), std::make_move_iterator(segments.begin()),
                         std::make_move_iterator(segments.end()));
    }

    void endStream() {
        if (!streamOpen) return;
        streamOpen = false;
        try {
            keep(recognizer->finishStream(), baseOffset);
        } catch (const Error& e) {
            log("[LiveTranscriber] request ended with error: ", e.description());
        }
    }

    void begin() {
        lowerRecognitionThreadPriority();
        try {
            recognizer = options.models->load(choice)->makeRecognizer();
            startStream();
            running = true;
        } catch (const Error& e) {
            log("[LiveTranscriber] request ended with error: ", e.description());
        }
    }

    void accept(const AudioBuffer& buffer) {
        if (!running || stopped || !buffer.data || buffer.frameCount <= 0) return;
        converted.clear();
        try {
            if (buffer.format.sample == AudioFormat::Sample::Float32)
                resampler.convert(buffer.floats(), buffer.frameCount, buffer.format.sampleRate,
                                  buffer.format.channels, converted);
            else
                resampler.convert(buffer.int16s(), buffer.frameCount, buffer.format.sampleRate,
                                  buffer.format.channels, converted);
            keep(recognizer->acceptStream(converted).finalWords, baseOffset);
        } catch (const Error& e) {
            // One stream failed; the next one starts at the next rotation.
            log("[LiveTranscriber] request ended with error: ", e.description());
        }
        currentAudioSeconds += bufferSeconds(buffer);
        if (currentAudioSeconds >= options.rotateAfterSeconds) {
            ++rotations;
            timeOffset += currentAudioSeconds;
            endStream();
            startStream();
        }
    }

    void finish() {
        running = false;
        if (!stopped) endStream();
        deliver();
    }

    void deliver() {
        const std::lock_guard lock(mutex);
        stopped = true;
        if (!delivery) return;
        std::vector<TranscriptionSegment> sorted = collected;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
        auto deliver = std::move(delivery);
        delivery = nullptr;
        deliver(std::move(sorted));
    }
};

std::shared_ptr<SpeechLiveTranscriber> SpeechLiveTranscriber::create(const LiveTranscriberOptions& options,
                                                                     const std::string& locale) {
    if (!options.models) return nullptr;
    auto choice = options.models->choose(locale);
    if (!choice) return nullptr;
    return std::make_shared<SpeechLiveTranscriber>(options, *choice);
}

SpeechLiveTranscriber::SpeechLiveTranscriber(LiveTranscriberOptions options, SpeechChoice choice)
    : options_(std::move(options)) {
    if (!options_.timers) options_.timers = &QtTimerSource::shared();
    worker_ = std::make_shared<Worker>(options_, std::move(choice));
}

SpeechLiveTranscriber::~SpeechLiveTranscriber() {
    worker_->stopped = true;
    // The queue may be in the middle of an utterance: it finishes on a thread of its own.
    std::thread([worker = std::move(worker_)]() mutable { worker.reset(); }).detach();
}

void SpeechLiveTranscriber::start() {
    Worker* worker = worker_.get();
    worker->queue.async([worker] { worker->begin(); });
}

void SpeechLiveTranscriber::append(const AudioBuffer& buffer) {
    Worker* worker = worker_.get();
    worker->queue.async([worker, buffer] { worker->accept(buffer); });
}

int SpeechLiveTranscriber::rotations() const { return worker_->rotations; }

double SpeechLiveTranscriber::bufferSeconds(const AudioBuffer& buffer) {
    const double seconds = buffer.duration.isNumeric() ? buffer.duration.seconds() : 0;
    if (std::isfinite(seconds) && seconds > 0) return seconds;
    if (buffer.frameCount > 0 && buffer.format.sampleRate > 0)
        return static_cast<double>(buffer.frameCount) / buffer.format.sampleRate;
    return 0;
}

QCoro::Task<std::vector<TranscriptionSegment>> SpeechLiveTranscriber::finish(double timeoutSeconds) {
    std::shared_ptr<Worker> worker = worker_;
    auto done = std::make_shared<Completion>();
    auto result = std::make_shared<std::vector<TranscriptionSegment>>();
    {
        const std::lock_guard lock(worker->mutex);
        if (worker->stopped) co_return {};
        const std::weak_ptr<const void> token = done;
        worker->delivery = [token, result, completion = done.get()](std::vector<TranscriptionSegment> segments) {
            *result = std::move(segments);
            postToMainThread(token, [completion] { completion->finish(); });
        };
    }
    Worker* raw = worker.get();
    raw->queue.async([raw] { raw->finish(); });
    const std::weak_ptr<Worker> weak = worker;
    auto timer = options_.timers->start(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(std::max(0.0, timeoutSeconds))),
        TimerRepeat::once, [weak] {
            if (auto w = weak.lock()) w->deliver();
        });
    co_await done->wait();
    co_return std::move(*result);
}

LiveTranscriberFactory makeLiveTranscriberFactory(LiveTranscriberOptions options) {
    return [options](const std::string& locale) -> std::shared_ptr<LiveTranscriber> {
        return SpeechLiveTranscriber::create(options, locale);
    };
}

}  // namespace zelvo
