#include "platform/media/VideoCompositionReader.h"

#include "platform/core/InnerParallelism.h"
#include "platform/media/MediaError.h"
#include "platform/media/VideoTrackDecoder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace zelvo {

namespace {

// Raises the calling thread's nice value by `steps`; a failure leaves it as it was.
void lowerPriority(int steps) {
    if (steps <= 0) return;
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (current == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(current + steps, 19));
}

// Open decoders beyond this are closed, least recently used first, so a composition of many files
// keeps a bounded number of demuxers and decoders.
constexpr std::size_t kMaxOpenDecoders = 8;

struct Job {
    std::int64_t index = 0;
    MediaTime time;
    VideoCompositionInstructionRef instruction;
    std::map<std::int32_t, std::shared_ptr<DecodedPicture>> pictures;  // converted by the compositing thread
};

struct DecoderKey {
    const Asset* asset;
    std::int32_t trackID;
    bool operator<(const DecoderKey& o) const {
        return asset != o.asset ? std::less<const Asset*>()(asset, o.asset) : trackID < o.trackID;
    }
};

struct OpenDecoder {
    std::unique_ptr<VideoTrackDecoder> decoder;
    std::int64_t lastUse = 0;
};

Error errorOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return *error;
    return mediaError(MediaErrorCode::DecodeFailed, std::string("The video could not be read: ") + e.what());
}

}  // namespace

struct VideoCompositionReader::State {
    Composition composition;
    VideoComposition video;
    std::vector<std::int32_t> trackIDs;
    VideoCompositionReaderOptions options;
    MediaTime start;
    std::int64_t count = 0;
    std::shared_ptr<FramePool> outputPool;

    mutable std::mutex mutex;
    // Each waiter has its own, so a frame's steps wake only the thread that waits for them.
    std::condition_variable roomFreed;   // the decoder: a frame was taken
    std::condition_variable jobReady;    // the compositing threads: a frame's pictures are decoded
    std::condition_variable frameReady;  // the puller: a frame is composed
    // Under the lock, after `stopping` or the status changed.
    void wakeAll() {
        roomFreed.notify_all();
        jobReady.notify_all();
        frameReady.notify_all();
    }
    ReaderStatus status = ReaderStatus::Unknown;
    std::optional<Error> error;
    bool stopping = false;
    std::deque<Job> jobs;
    std::map<std::int64_t, PixelBufferRef> composed;
    std::int64_t produced = 0;
    std::int64_t consumed = 0;

    std::mutex threadsMutex;
    std::vector<std::thread> threads;

    MediaTime timeOf(std::int64_t index) const { return start + video.frameDuration.multipliedBy(index, 1); }

    void fail(Error e) {
        std::lock_guard lock(mutex);
        if (status == ReaderStatus::Reading) {
            status = ReaderStatus::Failed;
            error = std::move(e);
        }
        stopping = true;
        wakeAll();
    }

    VideoCompositionInstructionRef instructionAt(const MediaTime& t) const {
        for (const auto& instruction : video.instructions)
            if (instruction && instruction->timeRange().contains(t)) return instruction;
        return nullptr;
    }

    // Opens the decoders `needs` lacks, each with its first picture. Sources that start together (the
    // screen and the camera of the first frame) are opened side by side: the first frame waits for the
    // slowest of them instead of for all in turn.
    template <typename Need>
    void openTogether(const std::vector<Need>& needs, std::map<DecoderKey, OpenDecoder>& decoders) const {
        std::vector<const Need*> missing;
        for (const Need& need : needs) {
            const auto it = decoders.find({need.segment->asset.get(), need.segment->sourceTrackID});
            if (it == decoders.end() || !it->second.decoder) missing.push_back(&need);
        }
        const auto open = [this](const Need& need) {
            auto decoder = std::make_unique<VideoTrackDecoder>(
                *need.segment->asset, need.segment->sourceTrackID, options.decoderThreads);
            decoder->pictureAt(need.sourceTime);
            return decoder;
        };
        if (missing.size() == 1) {
            decoders[{missing[0]->segment->asset.get(), missing[0]->segment->sourceTrackID}].decoder =
                open(*missing[0]);
            return;
        }
        std::vector<std::future<std::unique_ptr<VideoTrackDecoder>>> opening;
        for (const Need* need : missing)
            opening.push_back(std::async(std::launch::async, [&open, need] { return open(*need); }));
        // Every future is waited for before a failure is passed on.
        std::optional<std::exception_ptr> failure;
        for (std::size_t i = 0; i < missing.size(); ++i) {
            try {
                decoders[{missing[i]->segment->asset.get(), missing[i]->segment->sourceTrackID}].decoder =
                    opening[i].get();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(*failure);
    }

    void decodeLoop() {
        try {
            std::map<DecoderKey, OpenDecoder> decoders;
            for (std::int64_t k = 0; k < count; ++k) {
                {
                    std::unique_lock lock(mutex);
                    roomFreed.wait(lock,
                                 [&] { return stopping || produced - consumed < options.framesInFlight; });
                    if (stopping) return;
                }
                Job job;
                job.index = k;
                job.time = timeOf(k);
                job.instruction = instructionAt(job.time);
                const auto required =
                    job.instruction ? job.instruction->requiredSourceTrackIDs() : std::nullopt;
                struct Need {
                    std::int32_t id;
                    const CompositionSegment* segment;
                    MediaTime sourceTime;
                };
                std::vector<Need> needs;
                for (const std::int32_t id : required ? *required : trackIDs) {
                    const CompositionTrack* track = composition.track(id);
                    if (track == nullptr || track->mediaType() != MediaType::Video) continue;
                    const CompositionSegment* segment = track->segmentAt(job.time);
                    if (segment == nullptr || segment->isEmpty()) continue;
                    needs.push_back({id, segment, segment->sourceTime(job.time)});
                }
                openTogether(needs, decoders);
                for (const Need& need : needs) {
                    OpenDecoder& open = decoders[{need.segment->asset.get(), need.segment->sourceTrackID}];
                    open.lastUse = k;
                    job.pictures[need.id] = open.decoder->pictureAt(need.sourceTime);
                }
                while (decoders.size() > kMaxOpenDecoders) {
                    auto oldest = std::min_element(
                        decoders.begin(), decoders.end(),
                        [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
                    decoders.erase(oldest);
                }
                std::lock_guard lock(mutex);
                if (stopping) return;
                jobs.push_back(std::move(job));
                ++produced;
                jobReady.notify_one();
            }
        } catch (const std::exception& e) {
            fail(errorOf(e));
        }
    }

    void composeLoop(bool sideBySide) {
        // With a frame per thread, each frame is drawn on its thread alone.
        std::optional<InnerParallelism::Off> serial;
        if (sideBySide) serial.emplace();
        // One per source track, so alternating sizes keep their scaler set up.
        std::map<std::int32_t, FrameConverter> converters;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                jobReady.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            try {
                std::map<std::int32_t, PixelBufferRef> frames;
                for (auto& [id, picture] : job.pictures) {
                    DrawnPictureQuery query{job.instruction.get(), id, job.time, video.renderWidth,
                                            video.renderHeight};
                    std::tie(query.sourceWidth, query.sourceHeight) = picture->size();
                    frames[id] = picture->pixels(converters[id], video.compositor->drawnSize(query));
                }
                job.pictures.clear();
                VideoCompositionRequest request(job.time, job.instruction, std::move(frames),
                                                {video.renderWidth, video.renderHeight, outputPool});
                PixelBufferRef frame = video.compositor->render(request);
                if (!frame) throw mediaError(MediaErrorCode::DecodeFailed, "The compositor gave no frame.");
                if (frame->width() != video.renderWidth || frame->height() != video.renderHeight)
                    throw mediaError(MediaErrorCode::DecodeFailed,
                                     "The compositor gave a frame of the wrong size.");
                std::lock_guard lock(mutex);
                composed[job.index] = std::move(frame);
                frameReady.notify_one();
            } catch (const std::exception& e) {
                fail(errorOf(e));
                return;
            }
        }
    }
};

VideoCompositionReader::VideoCompositionReader(Composition composition, VideoComposition videoComposition,
                                               std::vector<std::int32_t> videoTrackIDs,
                                               VideoCompositionReaderOptions options)
    : state_(std::make_shared<State>()) {
    state_->composition = std::move(composition);
    state_->video = std::move(videoComposition);
    state_->trackIDs = std::move(videoTrackIDs);
    state_->options = options;
}

VideoCompositionReader::~VideoCompositionReader() {
    cancelReading();
    std::lock_guard lock(state_->threadsMutex);
    for (std::thread& t : state_->threads)
        if (t.joinable()) t.join();
}

bool VideoCompositionReader::startReading() {
    State& s = *state_;
    const auto refuse = [&](const std::string& text) {
        std::lock_guard lock(s.mutex);
        s.status = ReaderStatus::Failed;
        s.error = mediaError(MediaErrorCode::InvalidArgument, text);
        return false;
    };
    {
        std::lock_guard lock(s.mutex);
        if (s.status != ReaderStatus::Unknown) return s.status == ReaderStatus::Reading;
    }
    if (!s.video.frameDuration.isNumeric() || !(MediaTime::zero() < s.video.frameDuration))
        return refuse("The video has no valid frame duration.");
    if (s.video.renderWidth <= 0 || s.video.renderHeight <= 0) return refuse("The video has no render size.");
    if (!s.video.compositor) return refuse("The video has no compositor.");
    for (const std::int32_t id : s.trackIDs) {
        const CompositionTrack* track = s.composition.track(id);
        if (track == nullptr || track->mediaType() != MediaType::Video)
            return refuse("The composition has no video track " + std::to_string(id) + ".");
    }
    MediaTimeRange span = s.options.timeRange;
    if (!span.isValid() || !span.start.isNumeric() || !span.duration.isNumeric())
        span = {MediaTime::zero(), s.composition.duration()};
    s.start = span.start;
    const MediaTime end = span.end();
    const long double estimate = span.duration.seconds() / s.video.frameDuration.seconds();
    std::int64_t count = std::max<std::int64_t>(0, static_cast<std::int64_t>(estimate));
    while (count > 0 && !(s.timeOf(count - 1) < end)) --count;
    while (s.timeOf(count) < end) ++count;
    s.count = count;
    s.options.framesInFlight = std::max(1, s.options.framesInFlight);
    int workers = s.options.compositorThreads;
    if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min(workers, s.options.framesInFlight);
    // Frames composed ahead plus those the puller's consumer (a writer's queue) still holds.
    s.outputPool = std::make_shared<FramePool>(s.video.renderWidth, s.video.renderHeight,
                                               static_cast<std::size_t>(s.options.framesInFlight) + 16);

    {
        std::lock_guard lock(s.mutex);
        s.status = count == 0 ? ReaderStatus::Completed : ReaderStatus::Reading;
    }
    if (count == 0) return true;
    std::lock_guard lock(s.threadsMutex);
    const std::shared_ptr<State> state = state_;
    const int niceness = s.options.threadNiceness;
    s.threads.emplace_back([state, niceness] {
        lowerPriority(niceness);  // the decoder's own threads inherit it
        state->decodeLoop();
    });
    for (int i = 0; i < workers; ++i) {
        s.threads.emplace_back([state, niceness, workers] {
            lowerPriority(niceness);
            state->composeLoop(workers > 1);
        });
    }
    return true;
}

std::optional<VideoFrame> VideoCompositionReader::copyNextFrame() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (s.status != ReaderStatus::Reading) return std::nullopt;
    const std::int64_t index = s.consumed;
    s.frameReady.wait(lock, [&] { return s.status != ReaderStatus::Reading || s.composed.count(index) != 0; });
    if (s.status != ReaderStatus::Reading) return std::nullopt;
    VideoFrame frame{s.timeOf(index), s.video.frameDuration, std::move(s.composed[index])};
    s.composed.erase(index);
    ++s.consumed;
    if (s.consumed == s.count) {
        s.status = ReaderStatus::Completed;
        s.stopping = true;
        s.wakeAll();
    } else {
        s.roomFreed.notify_one();
    }
    return frame;
}

void VideoCompositionReader::cancelReading() {
    State& s = *state_;
    bool notifyCompositor = false;
    {
        std::lock_guard lock(s.mutex);
        if (s.status == ReaderStatus::Reading || s.status == ReaderStatus::Unknown) {
            notifyCompositor = s.status == ReaderStatus::Reading;
            s.status = ReaderStatus::Cancelled;
        }
        s.stopping = true;
        s.wakeAll();
    }
    if (notifyCompositor && s.video.compositor)
        s.video.compositor->cancelAllPendingVideoCompositionRequests();
}

ReaderStatus VideoCompositionReader::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

std::optional<Error> VideoCompositionReader::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

std::int64_t VideoCompositionReader::frameCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

}  // namespace zelvo
