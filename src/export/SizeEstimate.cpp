#include "export/SizeEstimate.h"

#include "export/ExportComposition.h"
#include "export/ExportError.h"
#include "export/ExportLeftovers.h"
#include "export/ExportPump.h"
#include "export/GIFConverter.h"
#include "export/RenderFrame.h"
#include "export/WriterSettings.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/ThreadReaper.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoCompositionReader.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace zelvo {

namespace {

constexpr double kContainerShare = 1.01;  // the index and headers around the media

struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

struct Trial {
    std::int64_t frames = 0;       // encoded for the trial
    std::int64_t totalFrames = 0;  // in the whole export
    double seconds = 0;            // the trial movie's length
};

std::vector<std::int32_t> videoTrackIDs(const Composition& composition) {
    std::vector<std::int32_t> ids;
    for (const CompositionTrack* track : composition.tracks(MediaType::Video)) ids.push_back(track->trackID());
    return ids;
}

// The starts of the spans the trial encodes: centred on equal parts of the length, on frame times.
std::vector<MediaTime> spanStarts(double length, double fps, double& span) {
    span = kTrialSpanSeconds;
    if (length <= kTrialSpans * kTrialSpanSeconds) {
        span = length;
        return {MediaTime::zero()};
    }
    std::vector<MediaTime> starts;
    for (int i = 0; i < kTrialSpans; ++i) {
        const double centre = length * (i + 0.5) / kTrialSpans;
        const double start = std::clamp(centre - span / 2, 0.0, length - span);
        starts.push_back(MediaTime::fromSeconds(std::floor(start * fps) / fps));
    }
    return starts;
}

// Encodes the spans of the export one after another into one movie at `output`, as the export's
// writer would (its codec, size, rate, key-frame interval and bit rate).
Trial encodeSpans(const ExportComposition& built, const ExportSnapshot& snapshot, const ExportSettings& settings,
                  const std::filesystem::path& output, ExportCancellation& cancellation) {
    const double length = built.totalDuration.seconds();
    double span = 0;
    const std::vector<MediaTime> starts = spanStarts(length, settings.frameRate, span);
    const FrameRate rate = FrameRate::fromFramesPerSecond(settings.frameRate);
    const std::vector<std::int32_t> tracks = videoTrackIDs(built.composition);

    Trial trial;
    trial.totalFrames = expectedFrameCount(settings.frameRate, built.totalDuration);
    MovieWriter writer(output, writerSettings(settings, false, snapshot.contentKind));
    const auto stopWriter = cancellation.onCancel([&writer] { writer.cancelWriting(); });
    if (!writer.startWriting()) throw writer.error().value_or(makeExportError(ExportError::cannotCreateSession));
    writer.startSession(MediaTime::zero());
    for (const MediaTime& start : starts) {
        cancellation.throwIfCancelled();
        VideoCompositionReaderOptions options;
        options.timeRange = {start, MediaTime::fromSeconds(span)};
        options.threadNiceness = 5;  // a guess in the background: the user's work comes first
        VideoCompositionReader reader(built.composition, built.videoComposition, tracks, options);
        const auto stopReader = cancellation.onCancel([&reader] { reader.cancelReading(); });
        if (!reader.startReading()) throw reader.error().value_or(makeExportError(ExportError::cannotCreateSession));
        while (std::optional<VideoFrame> frame = reader.copyNextFrame()) {
            if (!writer.waitUntilReady(MediaKind::Video) ||
                !writer.appendVideo(frame->pixels, MediaTime(trial.frames * rate.denominator, rate.numerator)))
                break;
            ++trial.frames;
        }
        cancellation.throwIfCancelled();
        if (reader.status() == ReaderStatus::Failed)
            throw reader.error().value_or(makeExportError(ExportError::cannotCreateSession));
    }
    writer.markAsFinished(MediaKind::Video);
    writer.finishWriting();
    const MovieWriter::Status status = writer.waitUntilDone();
    cancellation.throwIfCancelled();
    if (status != MovieWriter::Status::Completed || trial.frames == 0)
        throw writer.error().value_or(makeExportError(ExportError::cannotCreateSession));
    trial.seconds = double(trial.frames) / rate.framesPerSecond();
    return trial;
}

double scaled(double bytes, double part, double whole) { return part > 0 ? bytes * whole / part : 0; }

}  // namespace

double estimatedVideoBitRate(const ExportSettings& settings) {
    const double classRate = static_cast<double>(averageBitRate(settings.videoBitrate));
    // ProRes codes every picture whole: its rate is what it takes, whatever the content.
    if (isProRes(settings.videoBitrate)) return classRate;
    const Size size = renderSize(settings.resolution);
    const double rate = std::isfinite(settings.frameRate) && settings.frameRate > 0 ? settings.frameRate : 0;
    if (!(size.width > 0) || !(size.height > 0) || rate <= 0) return 0;
    const double content = kScreenContentScale * std::pow(size.width * size.height, 0.75) *
                           (1 + rate / kScreenContentRateFrames);
    return std::min(content, classRate);
}

std::int64_t estimatedExportBytes(const ExportSettings& settings, double duration, bool withAudio) {
    if (!std::isfinite(duration) || duration <= 0) return 0;
    double bits = estimatedVideoBitRate(settings);
    if (withAudio) bits += static_cast<double>(AudioSettings{}.bitRate);  // the writer's AAC rate
    return static_cast<std::int64_t>(std::llround(duration * bits / 8 * kContainerShare));
}

std::int64_t trialExportBytes(const ExportSnapshot& snapshot, const ExportSettings& settings,
                              const std::filesystem::path& scratchFolder, ExportCancellation& cancellation) {
    const bool gif = settings.format == VideoFormat::gif;
    const ExportSettings movie = gif ? gifIntermediateSettings(settings) : settings;
    const ExportComposition built = buildExportComposition(snapshot, movie, cancellation);
    const double length = built.totalDuration.seconds();
    if (!(length > 0)) return 0;

    // Named as a GIF export's intermediate movie, so a trial cut off by a crash is swept away too.
    const RemovedAtEnd trialMovie{gifIntermediatePath(scratchFolder)};
    const Trial trial = encodeSpans(built, snapshot, movie, trialMovie.path, cancellation);
    if (gif) {
        const RemovedAtEnd trialGif{gifIntermediatePath(scratchFolder)};
        const GIFConverter::Options options = gifExportOptions(settings);
        GIFConverter::convert(trialMovie.path, trialGif.path, options, {}, cancellation);
        const double bytes = double(std::filesystem::file_size(trialGif.path));
        return std::llround(scaled(bytes, GIFConverter::frameCount(trial.seconds, options),
                                   GIFConverter::frameCount(length, options)));
    }
    double bytes = scaled(double(std::filesystem::file_size(trialMovie.path)), double(trial.frames),
                          double(trial.totalFrames));
    if (!built.composition.tracks(MediaType::Audio).empty())
        bytes += double(AudioSettings{}.bitRate) * length / 8 * kContainerShare;  // the writer's AAC rate
    return std::llround(bytes);
}

SizeEstimateTrials::SizeEstimateTrials(std::filesystem::path scratchFolder, QObject* parent)
    : QObject(parent), scratchFolder_(std::move(scratchFolder)) {}

SizeEstimateTrials::~SizeEstimateTrials() {
    cancel();
    joinOffThread(std::move(worker_));
}

void SizeEstimateTrials::cancel() {
    if (cancellation_) cancellation_->cancel();
    running_ = 0;
}

void SizeEstimateTrials::request(ExportSnapshot snapshot, ExportSettings settings, std::uint64_t key) {
    cancel();
    joinOffThread(std::move(worker_));
    auto cancellation = std::make_shared<ExportCancellation>();
    cancellation_ = cancellation;
    const std::uint64_t serial = ++serial_;
    running_ = serial;
    const std::weak_ptr<const void> alive = alive_;
    worker_ = std::thread([this, alive, serial, key, cancellation, folder = scratchFolder_,
                           snapshot = std::move(snapshot), settings = std::move(settings)] {
        pthread_setname_np(pthread_self(), "export.estimate");
        std::optional<std::int64_t> bytes;
        try {
            bytes = trialExportBytes(snapshot, settings, ensurePrivateFolder(folder), *cancellation);
        } catch (const Error& error) {
            if (!cancellation->isCancelled() && !isExportCancellation(error))
                log("[ExportService] ⚠️ The size estimate's trial failed: ", error.description());
        } catch (const std::exception& e) {
            log("[ExportService] ⚠️ The size estimate's trial failed: ", e.what());
        }
        postToMainThread(alive, [this, serial, key, bytes] {
            if (running_ != serial) return;
            running_ = 0;
            if (bytes) emit estimated(key, *bytes);
        });
    });
}

}  // namespace zelvo
