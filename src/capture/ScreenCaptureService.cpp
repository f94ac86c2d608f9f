#include "capture/ScreenCaptureService.h"

#include "capture/AtomicPauseFlag.h"
#include "capture/ScreenOutputHandler.h"
#include "capture/ScreenStreamWriter.h"
#include "capture/SystemAudioWriter.h"
#include "capture/WorkerTask.h"
#include "capture/WriterFailure.h"
#include "platform/capture/CaptureError.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"
#include "platform/core/TimerSource.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <cstdarg>
#include <cstdio>
#include <future>
#include <system_error>

namespace zelvo {

namespace {

constexpr int kPermissionAttempts = 3;
constexpr std::chrono::seconds kRetryWait{1};

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Resumes the awaiting coroutine when a timer of the given source fires.
struct TimerAwaiter {
    TimerSource& timers;
    std::chrono::nanoseconds interval;
    std::shared_ptr<TimerHandle> handle;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        handle = timers.start(interval, TimerRepeat::once, [awaiting] { awaiting.resume(); });
    }
    void await_resume() const noexcept {}
};

int scaledPixels(double points, double scale) {
    return std::max(2, static_cast<int>(std::trunc(points * scale)));
}

}  // namespace

// What the sample queues read while the main thread sets it: the pause flag, the live sink with its
// source id (together, under one lock) and the two writer registries.
struct ScreenCaptureService::Routing final : ScreenSampleRouting {
    mutable std::mutex lock;
    std::shared_ptr<AtomicPauseFlag> flag;
    std::shared_ptr<const LiveScreenSink> sink;
    std::optional<Uuid> liveSourceID;
    WriterRegistry writerRegistry;
    AudioWriterRegistry audioWriterRegistry;
    // Each source's picture from before the take's start, used on that source's sample queue.
    std::map<Uuid, std::shared_ptr<OpeningPicture<ScreenFrame>>> openings;

    std::shared_ptr<AtomicPauseFlag> pauseFlag() const override {
        std::lock_guard guard(lock);
        return flag;
    }

    void handleSampleBuffer(const ScreenFrame& frame, const Uuid& sourceID) override {
        std::shared_ptr<AtomicPauseFlag> pause;
        std::shared_ptr<const LiveScreenSink> live;
        std::shared_ptr<OpeningPicture<ScreenFrame>> opening;
        {
            std::lock_guard guard(lock);
            pause = flag;
            if (liveSourceID && *liveSourceID == sourceID) live = sink;
            auto& held = openings[sourceID];
            if (!held) held = std::make_shared<OpeningPicture<ScreenFrame>>();
            opening = held;
        }
        if (!pause) {
            if (const auto writer = writerRegistry.writer(sourceID)) writer->append(frame);
            return;
        }
        // Judged by its stamp: a frame delivered late may lie inside a pause or after the stop.
        for (const ScreenFrame& adjusted : opening->admit(frame, *pause)) {
            if (live && *live) (*live)(adjusted);
            if (const auto writer = writerRegistry.writer(sourceID)) writer->append(adjusted);
        }
    }
};

// Logs a stream that stopped by itself and tells the service on the main thread.
class StreamErrorDelegate {
public:
    StreamErrorDelegate(const Uuid& sourceID, std::function<void(const Uuid&, const Error&)> report)
        : sourceID_(sourceID), report_(std::move(report)) {}

    void didStopWithError(const Error& error) {
        log("[ScreenCapture] ❌ Stream ", shortSourceID(sourceID_),
            " stopped with error: ", error.description());
        report_(sourceID_, error);
    }

private:
    Uuid sourceID_;
    std::function<void(const Uuid&, const Error&)> report_;
};

struct ScreenCaptureService::RunningStream {
    Uuid sourceID;
    std::shared_ptr<SerialQueue> sampleQueue;
    std::shared_ptr<StreamErrorDelegate> delegate;
    std::shared_ptr<ScreenOutputHandler> handler;
    std::unique_ptr<ScreenStream> screen;
    std::unique_ptr<AudioCaptureStream> audio;

    // When it returns no callback of either stream runs any more.
    void stop() {
        if (screen) screen->stop();
        if (audio) audio->stop();
    }
};

// What a stop leaves to a worker: the streams to stop and the writers to finish, all let go there.
struct ScreenCaptureService::StopJob {
    std::vector<std::shared_ptr<RunningStream>> streams;
    // Still registered: the frames a stream delivers until it has stopped go into its movie.
    std::shared_ptr<Routing> routing;
    std::vector<std::shared_ptr<ScreenStreamWriter>> writers;
    std::vector<std::shared_ptr<SystemAudioWriter>> audioWriters;

    std::optional<MediaTime> end;  // where the take's files end, when it was stopped
    std::map<std::filesystem::path, MediaTime> starts;  // what run() leaves: each file's first time

    void run() {
        for (const auto& stream : streams) {
            stream->stop();
            if (stream->handler) stream->handler->flushAudio();
        }
        streams.clear();
        if (routing) routing->writerRegistry.remove(writers);
        std::vector<std::shared_future<void>> movies;
        for (const auto& writer : writers) movies.push_back(writer->finish(end));
        for (const auto& movie : movies) movie.wait();
        std::vector<std::shared_future<std::optional<std::filesystem::path>>> sounds;
        for (const auto& writer : audioWriters) sounds.push_back(writer->finish());
        for (const auto& sound : sounds) sound.wait();
        for (const auto& writer : writers)
            if (const auto first = writer->firstTime()) starts[writer->outputURL()] = *first;
        for (const auto& writer : audioWriters)
            if (const auto first = writer->firstTime()) starts[writer->outputURL()] = *first;
        writers.clear();
        audioWriters.clear();
    }
};

void ScreenCaptureService::stopOnWorker(std::vector<std::shared_ptr<RunningStream>> streams) {
    if (streams.empty()) return;
    auto job = std::make_shared<StopJob>(StopJob{std::move(streams), nullptr, {}, {}, std::nullopt, {}});
    endOffThread([job] { job->run(); });
}

ScreenCaptureService::ScreenCaptureService(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), routing_(std::make_shared<Routing>()) {}

ScreenCaptureService::~ScreenCaptureService() {
    for (auto& stream : streams_) stream->stop();
    streams_.clear();
    // Writers still registered are dropped unfinished: their partial files are removed.
    routing_->writerRegistry.takeAll();
    routing_->audioWriterRegistry.takeAll();
}

std::shared_ptr<AtomicPauseFlag> ScreenCaptureService::pauseFlag() const { return routing_->pauseFlag(); }

void ScreenCaptureService::setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag) {
    std::lock_guard guard(routing_->lock);
    routing_->flag = std::move(flag);
}

void ScreenCaptureService::setLiveScreenSink(std::optional<Uuid> sourceID, LiveScreenSink sink) {
    auto shared = sink ? std::make_shared<const LiveScreenSink>(std::move(sink)) : nullptr;
    std::lock_guard guard(routing_->lock);
    routing_->liveSourceID = sourceID;
    routing_->sink = std::move(shared);
}

void ScreenCaptureService::setLiveScreenSink(LiveScreenSink sink) {
    auto shared = sink ? std::make_shared<const LiveScreenSink>(std::move(sink)) : nullptr;
    std::lock_guard guard(routing_->lock);
    routing_->sink = std::move(shared);
}

void ScreenCaptureService::setLiveScreenSourceID(std::optional<Uuid> sourceID) {
    std::lock_guard guard(routing_->lock);
    routing_->liveSourceID = sourceID;
}

// ---- permission and shareable content

void ScreenCaptureService::setAuthorized(bool authorized) {
    isAuthorized_ = authorized;
    emit isAuthorizedChanged();
    emit changed();
}

QCoro::Task<> ScreenCaptureService::waitBeforeRetry() {
    TimerSource& timers = deps_.timers ? *deps_.timers : QtTimerSource::shared();
    TimerAwaiter wait{timers, kRetryWait, nullptr};
    co_await wait;
}

QCoro::Task<> ScreenCaptureService::requestPermission() {
    QPointer<ScreenCaptureService> self(this);
    hasRequestedPermission_ = true;
    emit hasRequestedPermissionChanged();
    emit changed();
    for (int attempt = 1;; ++attempt) {
        std::optional<ShareableContent> content;
        std::string failure;
        try {
            content = deps_.screen->shareableContent();
        } catch (const Error& e) {
            failure = e.description();
        }
        if (content) {
            availableDisplays_ = std::move(content->displays);
            allWindows_ = std::move(content->windows);
            availableWindows_ = capturableWindows(allWindows_, deps_.ownApplication);
            emit availableDisplaysChanged();
            emit availableWindowsChanged();
            setAuthorized(true);
            log(formatted("[ScreenCapture] Authorized (attempt %d): %d displays, %d windows", attempt,
                          static_cast<int>(availableDisplays_.size()),
                          static_cast<int>(availableWindows_.size())));
            buildWindowInfos();
            co_return;
        }
        log("[ScreenCapture] Listing displays and windows failed (attempt ", attempt, "): ", failure);
        if (attempt >= kPermissionAttempts) {
            setAuthorized(false);
            log("[ScreenCapture] Screen capture authorization failed after retries");
            co_return;
        }
        // X11 has no permission prompt to show after the first failure: the display either opens or not.
        co_await waitBeforeRetry();
        if (!self) co_return;
    }
}

void ScreenCaptureService::buildWindowInfos() {
    // The snapshots go through the capture backend, which belongs to this thread.
    ScreenCapture& screen = *deps_.screen;
    windowInfos_ = zelvo::buildWindowInfos(availableWindows_, deps_.ownApplication,
                                           [&](std::uint32_t id) { return screen.windowImage(id); });
    emit windowInfosChanged();
    emit changed();
}

// ---- starting streams

ScreenContentFilter ScreenCaptureService::displayFilter(const CaptureDisplay& display) const {
    std::vector<std::int64_t> excluded;
    for (const auto& window : allWindows_) {
        if (window.owningApplication && deps_.ownApplication.owns(window) &&
            window.owningApplication->processID != 0) {
            excluded.push_back(window.owningApplication->processID);
            break;
        }
    }
    return ScreenContentFilter::display(display.displayID, std::move(excluded));
}

QCoro::Task<std::vector<StartedDisplayStream>> ScreenCaptureService::startCapturing(
    std::vector<CaptureDisplay> displays, std::filesystem::path tmpDir) {
    if (streams_.empty()) streamErrors_.clear();
    std::vector<StartedDisplayStream> started;
    const std::size_t runningBefore = streams_.size();
    std::exception_ptr failure;
    try {
        for (const auto& display : displays) {
            const Uuid id = Uuid::random();
            const auto url = tmpDir / ("screen_" + id.toString() + ".mov");
            ScreenStreamConfiguration config;
            config.width = display.pixelWidth;
            config.height = display.pixelHeight;
            if (config.width < 1 || config.height < 1) {
                config.width = static_cast<int>(display.frame.size.width * 2);
                config.height = static_cast<int>(display.frame.size.height * 2);
            }
            QCoro::Task<StartedScreenStream> starting = startStream(displayFilter(display), config, id, url);
            StartedScreenStream stream = co_await std::move(starting);
            started.push_back({std::move(stream), display});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A start that failed records nothing: the streams it had started stop again.
        std::vector<std::shared_ptr<RunningStream>> startedStreams;
        while (streams_.size() > runningBefore) {
            startedStreams.push_back(std::move(streams_.back()));
            streams_.pop_back();
        }
        stopOnWorker(std::move(startedStreams));
        std::rethrow_exception(failure);
    }
    co_return started;
}

QCoro::Task<StartedScreenStream> ScreenCaptureService::startCapturingWindow(CaptureWindow window,
                                                                            std::filesystem::path tmpDir) {
    if (streams_.empty()) streamErrors_.clear();
    const Uuid id = Uuid::random();
    const auto url = tmpDir / ("window_" + id.toString() + ".mov");
    const double scale = deps_.screen->mainScreenScale().value_or(2);
    ScreenStreamConfiguration config;
    config.width = scaledPixels(window.frame.size.width, scale);
    config.height = scaledPixels(window.frame.size.height, scale);
    config.scalesToFit = true;
    log(formatted("[ScreenCapture] Window capture: frame=(%.0f,%.0f %.0fx%.0f) scaleFactor=%.1f output=%dx%d",
                  window.frame.x(), window.frame.y(), window.frame.size.width, window.frame.size.height,
                  scale, config.width, config.height));
    QCoro::Task<StartedScreenStream> starting =
        startStream(ScreenContentFilter::window(window.windowID), config, id, url);
    co_return co_await std::move(starting);
}

QCoro::Task<StartedScreenStream> ScreenCaptureService::startCapturingRegion(CaptureDisplay display, Rect region,
                                                                            std::filesystem::path tmpDir) {
    if (streams_.empty()) streamErrors_.clear();
    const Uuid id = Uuid::random();
    const auto url = tmpDir / ("region_" + id.toString() + ".mov");
    const double scale = display.pixelWidth >= 1 && display.frame.size.width >= 1
                             ? display.pixelWidth / display.frame.size.width
                             : 2;
    const Point local{region.x() - display.frame.x(), region.y() - display.frame.y()};
    log(formatted("[ScreenCapture] Region: global=(%.0f,%.0f) displayOrigin=(%.0f,%.0f) local=(%.0f,%.0f)",
                  region.x(), region.y(), display.frame.x(), display.frame.y(), local.x, local.y));
    ScreenStreamConfiguration config;
    config.sourceRect = Rect{local, region.size};
    config.width = scaledPixels(region.size.width, scale);
    config.height = scaledPixels(region.size.height, scale);
    config.scalesToFit = true;
    log(formatted(
        "[ScreenCapture] Region capture: sourceRect=(%.0f,%.0f %.0fx%.0f) display=%dx%d output=%dx%d "
        "scalesToFit=%d",
        region.x(), region.y(), region.size.width, region.size.height,
        static_cast<int>(display.frame.size.width), static_cast<int>(display.frame.size.height), config.width,
        config.height, 1));
    QCoro::Task<StartedScreenStream> starting = startStream(displayFilter(display), config, id, url);
    co_return co_await std::move(starting);
}

QCoro::Task<StartedScreenStream> ScreenCaptureService::startStream(ScreenContentFilter filter,
                                                                   ScreenStreamConfiguration configuration,
                                                                   Uuid sourceID,
                                                                   std::filesystem::path outputURL) {
    QPointer<ScreenCaptureService> self(this);
    const bool withAudio = captureSystemAudio_;
    const std::string shortID = shortSourceID(sourceID);
    configuration.minimumFrameInterval = MediaTime(1, framesPerSecond_);
    configuration.showsCursor = showCursorInCapture_;
    if (withAudio) log("[ScreenCapture] Audio capture enabled for stream ", shortID);
    const int fps = framesPerSecond_;

    // The backend prepares the source on a worker: a desktop portal may ask the user which screen
    // or window to share, and tells the size of a window only it knows.
    {
        const std::shared_ptr<ScreenCapture> screen = deps_.screen;
        QCoro::Task<ScreenStreamConfiguration> preparing =
            runOnWorker([screen, filter, configuration] { return screen->prepareStream(filter, configuration); });
        configuration = co_await std::move(preparing);
    }
    if (!self) throw captureError(CaptureErrorCode::DisplayNotFound, "the screen service is gone");
    // The encoders open on a worker (x264 takes a while), the stream starts once both are ready.
    const WriterFailureHandler onFailure = emitOnMainThread(this, &ScreenCaptureService::writerFailed);
    QCoro::Task<std::shared_ptr<ScreenStreamWriter>> opening =
        ScreenStreamWriter::open(outputURL, configuration.width, configuration.height, fps, onFailure);
    auto writer = co_await std::move(opening);
    std::shared_ptr<SystemAudioWriter> audioWriter;
    const auto audioURL = outputURL.parent_path() / ("sysaudio_" + sourceID.toString() + ".m4a");
    if (withAudio) {
        try {
            QCoro::Task<std::shared_ptr<SystemAudioWriter>> openingAudio =
                SystemAudioWriter::open(audioURL, onFailure);
            audioWriter = co_await std::move(openingAudio);
        } catch (const Error& e) {
            log("[ScreenCapture] Failed to create system audio writer: ", e.description());
        }
    }
    if (!self) throw captureError(CaptureErrorCode::DisplayNotFound, "the screen service is gone");
    routing_->writerRegistry.store(sourceID, writer);

    auto running = std::make_shared<RunningStream>();
    running->sourceID = sourceID;
    running->sampleQueue = std::make_shared<SerialQueue>("screen." + sourceID.toString());
    running->delegate =
        std::make_shared<StreamErrorDelegate>(sourceID, [self](const Uuid& id, const Error& e) {
            if (self)
                postToMainThread(self.data(), [self, id, e] {
                    if (self) self->reportStreamStop(id, e);
                });
        });
    running->handler = std::make_shared<ScreenOutputHandler>(sourceID, routing_);

    if (audioWriter) {
        routing_->audioWriterRegistry.store(sourceID, audioWriter);
        running->handler->setAudioWriter(audioWriter);
        log("[ScreenCapture] System audio writer ready → ", audioURL.filename().string());
    }

    const auto handler = running->handler;
    const auto delegate = running->delegate;
    running->screen = deps_.screen->startStream(
        filter, configuration, running->sampleQueue,
        ScreenStreamCallbacks{[handler](const ScreenFrame& frame) { handler->didOutputScreenFrame(frame); },
                              [delegate](const Error& e) { delegate->didStopWithError(e); }});
    if (withAudio) {
        try {
            const auto source = deps_.audio ? deps_.audio->systemAudioSourceName() : std::nullopt;
            if (!source)
                throw captureError(CaptureErrorCode::AudioSourceNotFound, "no monitor of the default output");
            running->audio = deps_.audio->startStream(
                *source, AudioFormat{SystemAudioWriter::kSampleRate, SystemAudioWriter::kChannels},
                running->sampleQueue,
                AudioStreamCallbacks{
                    [handler](const AudioBuffer& buffer) { handler->didOutputAudio(buffer); },
                    [delegate](const Error& e) { delegate->didStopWithError(e); }});
        } catch (...) {
            stopOnWorker({std::move(running)});
            throw;
        }
    }
    streams_.push_back(std::move(running));
    log(formatted("[ScreenCapture] Started stream for %s → %s (%dx%d) audio=%d", shortID.c_str(),
                  outputURL.filename().c_str(), configuration.width, configuration.height,
                  withAudio ? 1 : 0));
    co_return StartedScreenStream{sourceID, outputURL, configuration.width, configuration.height};
}

void ScreenCaptureService::reportStreamStop(const Uuid& sourceID, const Error& error) {
    streamErrors_.insert_or_assign(sourceID, error);
    emit streamStopped(sourceID, error);
}

std::shared_ptr<ScreenStreamWriter> ScreenCaptureService::writer(const Uuid& sourceID) const {
    return routing_->writerRegistry.writer(sourceID);
}

std::int64_t ScreenCaptureService::droppedFrames(const Uuid& sourceID) const {
    std::int64_t dropped = 0;
    for (const auto& stream : streams_) {
        if (stream->sourceID == sourceID && stream->screen) dropped += stream->screen->droppedFrames();
    }
    if (const auto movie = writer(sourceID)) dropped += movie->backpressure().dropped();
    return dropped;
}

std::int64_t ScreenCaptureService::lateSlots(const Uuid& sourceID) const {
    std::int64_t late = 0;
    for (const auto& stream : streams_) {
        if (stream->sourceID == sourceID && stream->screen) late += stream->screen->lateSlots();
    }
    return late;
}

std::optional<Error> ScreenCaptureService::streamError(const Uuid& sourceID) const {
    const auto it = streamErrors_.find(sourceID);
    if (it == streamErrors_.end()) return std::nullopt;
    return it->second;
}

// ---- stopping

QCoro::Task<> ScreenCaptureService::stopCapturing() {
    QPointer<ScreenCaptureService> self(this);
    std::printf("[ScreenCapture] Stopping %d stream(s)…\n", static_cast<int>(streams_.size()));
    std::fflush(stdout);
    // Every stream stops, also one that had stopped by itself; none can fail to stop here.
    std::vector<std::shared_ptr<RunningStream>> streams = std::move(streams_);
    streams_.clear();

    auto writers = routing_->writerRegistry.all();
    auto audioWriters = routing_->audioWriterRegistry.takeAll();
    {
        std::lock_guard guard(routing_->lock);
        routing_->openings.clear();
    }
    finishedSystemAudioURLs_.clear();
    recordedStartTimes_.clear();
    std::vector<std::filesystem::path> audioURLs;
    for (const auto& writer : audioWriters) audioURLs.push_back(writer->outputURL());
    const std::shared_ptr<AtomicPauseFlag> flag = routing_->pauseFlag();
    const std::optional<MediaTime> end = flag ? flag->adjustedStopTime() : std::nullopt;
    auto job = std::make_shared<StopJob>(StopJob{std::move(streams), routing_, std::move(writers), std::move(audioWriters), end, {}});
    // A worker stops the streams (which joins their threads), then each writer finishes on its own
    // queue, all at once, and the worker waits for them and lets them go. (The future is a named
    // local: GCC 12 mishandles lambda temporaries inside a co_await expression.)
    QFuture<void> finishing = QtConcurrent::run([job] { job->run(); });
    co_await finishing;
    if (!self) co_return;
    recordedStartTimes_ = std::move(job->starts);

    for (const auto& url : audioURLs) {
        std::error_code error;
        const bool exists = std::filesystem::is_regular_file(url, error);
        std::uintmax_t size = exists ? std::filesystem::file_size(url, error) : 0;
        if (error) size = 0;
        log(formatted("[ScreenCapture] Audio writer file: %s exists=%d size=%lld", url.filename().c_str(),
                      exists ? 1 : 0, static_cast<long long>(size)));
        if (!exists || size == 0) continue;
        const std::string stem = url.stem().string();
        constexpr std::string_view kPrefix = "sysaudio_";
        if (!stem.starts_with(kPrefix)) continue;
        if (const auto id = Uuid::fromString(std::string_view(stem).substr(kPrefix.size()))) {
            finishedSystemAudioURLs_[*id] = url;
            log("[ScreenCapture] Preserved system audio URL for ", shortSourceID(*id), ": ",
                url.filename().string());
        }
    }
}

std::optional<std::filesystem::path> ScreenCaptureService::systemAudioURL(const Uuid& sourceID) const {
    if (const auto writer = routing_->audioWriterRegistry.writer(sourceID)) return writer->outputURL();
    const auto it = finishedSystemAudioURLs_.find(sourceID);
    if (it == finishedSystemAudioURLs_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zelvo
