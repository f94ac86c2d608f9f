#include "export/ExportPump.h"

#include "export/ExportError.h"
#include "export/ExportLogText.h"
#include "platform/core/Log.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace zelvo {

namespace {

constexpr std::int64_t kProgressEvery = 30;
constexpr double kMostProgress = 0.95;

// What ended one side of the pump early; the first one counts.
struct Stop {
    std::atomic<bool> requested{false};
    std::mutex mutex;
    std::optional<Error> failure;  // an exception inside a side

    void fail(Error error) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::move(error);
        requested = true;
    }
};

Error errorOr(std::optional<Error> error) {
    return error ? std::move(*error) : makeExportError(ExportError::cannotCreateSession);
}

}  // namespace

std::int64_t expectedFrameCount(double frameRate, const MediaTime& totalDuration) {
    const double frames = frameRate * totalDuration.seconds();
    if (!std::isfinite(frames) || frames < 1) return 1;
    return static_cast<std::int64_t>(frames);
}

std::int64_t runExportLoop(ExportVideoSource& video, ExportAudioSource* audio, ExportSink& sink,
                           const MediaTime& totalDuration, double frameRate, ExportCancellation& cancellation,
                           const std::function<void(double)>& progress) {
    const std::int64_t expected = expectedFrameCount(frameRate, totalDuration);
    log("[ExportService] Starting read/write loop: ~", expected, " frames, ",
        fixedDecimals(totalDuration.seconds(), 1), "s");

    Stop stop;
    std::atomic<std::int64_t> framesWritten{0};
    // Stops the readers so the other side does not go on decoding for a movie that will not finish.
    const auto stopReaders = [&] {
        stop.requested = true;
        video.cancel();
        if (audio) audio->cancel();
    };
    const ExportCancellation::Registration cancelled = cancellation.onCancel([&] {
        stop.requested = true;
        sink.cancel();
        video.cancel();
        if (audio) audio->cancel();
    });

    std::thread videoPump([&] {
        pthread_setname_np(pthread_self(), "export.video");
        try {
            while (!stop.requested) {
                if (!sink.waitUntilReady(MediaKind::Video)) break;  // the writer ended
                std::optional<VideoFrame> frame = video.next();
                if (!frame) {
                    if (video.status() == ReaderStatus::Completed) {
                        sink.markAsFinished(MediaKind::Video);
                        return;
                    }
                    break;
                }
                if (!sink.appendVideo(*frame)) break;
                const std::int64_t written = ++framesWritten;
                if (written % kProgressEvery == 0 && progress) {
                    progress(std::min(static_cast<double>(written) / static_cast<double>(expected),
                                      kMostProgress));
                }
            }
        } catch (const Error& e) {
            stop.fail(e);
        } catch (const std::exception& e) {
            stop.fail(makeExportError(ExportError::cannotCreateSession));
            log("[ExportService] ❌ Video pump: ", e.what());
        }
        stopReaders();
    });
    std::thread audioPump;
    if (audio) {
        audioPump = std::thread([&] {
            pthread_setname_np(pthread_self(), "export.audio");
            try {
                while (!stop.requested) {
                    if (!sink.waitUntilReady(MediaKind::Audio)) break;
                    std::optional<AudioChunk> chunk = audio->next();
                    if (!chunk) {
                        if (audio->status() == ReaderStatus::Completed) {
                            sink.markAsFinished(MediaKind::Audio);
                            return;
                        }
                        break;
                    }
                    if (!sink.appendAudio(*chunk)) break;
                }
            } catch (const Error& e) {
                stop.fail(e);
            } catch (const std::exception& e) {
                stop.fail(makeExportError(ExportError::cannotCreateSession));
                log("[ExportService] ❌ Audio pump: ", e.what());
            }
            stopReaders();
        });
    }
    videoPump.join();
    if (audioPump.joinable()) audioPump.join();

    if (cancellation.isCancelled() || sink.status() == ExportSink::Status::Cancelled) {
        sink.cancel();
        video.cancel();
        if (audio) audio->cancel();
        log("[ExportService] Export cancelled by user");
        throw exportCancelledError();
    }
    const auto readerFailure = [&]() -> std::optional<Error> {
        if (video.status() == ReaderStatus::Failed) return errorOr(video.error());
        if (audio && audio->status() == ReaderStatus::Failed) return errorOr(audio->error());
        return std::nullopt;
    }();
    if (readerFailure) {
        log("[ExportService] ❌ Reader failed: ", readerFailure->description());
        sink.cancel();
        throw *readerFailure;
    }
    if (sink.status() == ExportSink::Status::Failed) {
        const Error failure = errorOr(sink.error());
        log("[ExportService] ❌ Writer failed: ", failure.description());
        throw failure;
    }
    {
        std::lock_guard lock(stop.mutex);
        if (stop.failure) {
            sink.cancel();
            throw *stop.failure;
        }
    }
    if (stop.requested && video.status() != ReaderStatus::Completed) {
        // An input that refused media while the writer was still writing.
        sink.cancel();
        throw makeExportError(ExportError::cannotCreateSession);
    }

    const ExportSink::Status status = sink.finish();
    log("[ExportService] Export finished: writerStatus=", static_cast<int>(status),
        " framesWritten=", framesWritten.load());
    if (status == ExportSink::Status::Cancelled) throw exportCancelledError();
    if (status != ExportSink::Status::Completed) {
        const Error failure = errorOr(sink.error());
        log("[ExportService] ❌ Writer failed: ", failure.description());
        throw failure;
    }
    return framesWritten.load();
}

}  // namespace zelvo
