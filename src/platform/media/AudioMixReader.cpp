#include "platform/media/AudioMixReader.h"

#include "platform/media/AudioTrackDecoder.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace zelvo {

namespace {

constexpr int kRate = AudioMixReader::kSampleRate;
constexpr int kChannels = AudioMixReader::kChannels;
// The range one atempo stage takes; slower or faster changes chain stages.
constexpr double kMinTempo = 0.5;
constexpr double kMaxTempo = 100.0;
constexpr std::int64_t kFeedFrames = 1024;

std::int64_t samplesOf(const MediaTime& t) {
    if (!t.isNumeric()) return 0;
    __extension__ typedef __int128 Wide;
    const Wide scaled = static_cast<Wide>(t.value()) * kRate;
    const Wide half = t.timescale() / 2;
    return static_cast<std::int64_t>(scaled >= 0 ? (scaled + half) / t.timescale()
                                                 : (scaled - half) / t.timescale());
}

Error filterError(int rc) {
    return mediaError(MediaErrorCode::DecodeFailed,
                      "The sound could not be changed in speed (" + ff::errorText(rc) + ").");
}

// Speed change with the pitch kept: abuffer -> atempo x n -> abuffersink, all set from numbers.
class TempoChain {
public:
    explicit TempoChain(double tempo) : graph_(avfilter_graph_alloc()) {
        if (!graph_) throw std::bad_alloc();
        graph_->nb_threads = 1;
        source_ = avfilter_graph_alloc_filter(graph_.get(), avfilter_get_by_name("abuffer"), "in");
        sink_ = avfilter_graph_alloc_filter(graph_.get(), avfilter_get_by_name("abuffersink"), "out");
        if (source_ == nullptr || sink_ == nullptr) throw filterError(AVERROR(ENOMEM));
        AVBufferSrcParameters* params = av_buffersrc_parameters_alloc();
        params->format = AV_SAMPLE_FMT_FLT;
        params->sample_rate = kRate;
        params->time_base = AVRational{1, kRate};
        av_channel_layout_default(&params->ch_layout, kChannels);
        int rc = av_buffersrc_parameters_set(source_, params);
        av_channel_layout_uninit(&params->ch_layout);
        av_free(params);
        if (rc >= 0) rc = avfilter_init_str(source_, nullptr);
        if (rc >= 0) rc = avfilter_init_str(sink_, nullptr);
        if (rc < 0) throw filterError(rc);

        AVFilterContext* previous = source_;
        double left = tempo;
        int index = 0;
        while (rc >= 0) {
            const double stage = left < kMinTempo ? kMinTempo : left > kMaxTempo ? kMaxTempo : left;
            AVFilterContext* atempo = avfilter_graph_alloc_filter(
                graph_.get(), avfilter_get_by_name("atempo"), ("tempo" + std::to_string(index++)).c_str());
            if (atempo == nullptr) throw filterError(AVERROR(ENOMEM));
            rc = av_opt_set_double(atempo, "tempo", stage, AV_OPT_SEARCH_CHILDREN);
            if (rc >= 0) rc = avfilter_init_str(atempo, nullptr);
            if (rc >= 0) rc = avfilter_link(previous, 0, atempo, 0);
            previous = atempo;
            left /= stage;
            if (std::abs(left - 1) < 1e-9) break;
        }
        if (rc >= 0) rc = avfilter_link(previous, 0, sink_, 0);
        if (rc >= 0) rc = avfilter_graph_config(graph_.get(), nullptr);
        if (rc < 0) throw filterError(rc);
    }

    void push(const std::vector<float>& samples) {
        const auto frames = static_cast<int>(samples.size() / kChannels);
        ff::FramePtr frame = ff::makeFrame();
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = kRate;
        frame->nb_samples = frames;
        av_channel_layout_default(&frame->ch_layout, kChannels);
        int rc = av_frame_get_buffer(frame.get(), 0);
        if (rc < 0) throw filterError(rc);
        std::copy(samples.begin(), samples.end(), reinterpret_cast<float*>(frame->data[0]));
        frame->pts = fed_;
        fed_ += frames;
        rc = av_buffersrc_add_frame(source_, frame.get());
        if (rc < 0) throw filterError(rc);
    }
    void finish() {
        if (finished_) return;
        finished_ = true;
        const int rc = av_buffersrc_add_frame(source_, nullptr);
        if (rc < 0) throw filterError(rc);
    }
    bool finished() const { return finished_; }

    // Appends what the chain has ready; false when it needs more input (or has ended).
    bool pull(std::vector<float>& out, bool& ended) {
        ff::FramePtr frame = ff::makeFrame();
        const int rc = av_buffersink_get_frame(sink_, frame.get());
        if (rc == AVERROR(EAGAIN)) return false;
        if (rc == AVERROR_EOF) {
            ended = true;
            return false;
        }
        if (rc < 0) throw filterError(rc);
        const auto* data = reinterpret_cast<const float*>(frame->data[0]);
        out.insert(out.end(), data, data + static_cast<std::size_t>(frame->nb_samples) * kChannels);
        return true;
    }

private:
    ff::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::int64_t fed_ = 0;
    bool finished_ = false;
};

struct DecoderKey {
    const Asset* asset;
    std::int32_t trackID;
    bool operator<(const DecoderKey& o) const {
        return asset != o.asset ? std::less<const Asset*>()(asset, o.asset) : trackID < o.trackID;
    }
};

// One composition track rendered sample by sample in output time.
class TrackRenderer {
public:
    TrackRenderer(const CompositionTrack& track, const AudioMixInputParameters* params)
        : track_(track), params_(params) {}

    // Adds the track's sound for output samples [start, start + frames) into `mix`.
    void addInto(std::int64_t start, std::int64_t frames, float* mix) {
        std::int64_t pos = start;
        const std::int64_t end = start + frames;
        while (pos < end) {
            const int index = segmentIndexAt(pos);
            if (index < 0) break;
            const CompositionSegment& segment = track_.segments()[static_cast<std::size_t>(index)];
            const std::int64_t segmentEnd = samplesOf(segment.target.end());
            const std::int64_t take = std::min(end, segmentEnd) - pos;
            if (take <= 0) break;
            if (!segment.isEmpty()) {
                if (activeIndex_ != index || nextOut_ != pos) enter(index, pos);
                scratch_.clear();
                produce(take, scratch_);
                for (std::int64_t i = 0; i < take; ++i) {
                    const float gain =
                        params_ ? params_->volumeAt(static_cast<double>(pos + i) / kRate) : 1.0f;
                    float* out = mix + (pos - start + i) * kChannels;
                    for (int c = 0; c < kChannels; ++c) out[c] += gain * scratch_[i * kChannels + c];
                }
                nextOut_ = pos + take;
            }
            pos += take;
        }
    }

private:
    int segmentIndexAt(std::int64_t sample) {
        const auto& segments = track_.segments();
        // Chunks move forward, so the search starts at the last hit.
        if (hint_ >= static_cast<int>(segments.size()) || hint_ < 0 ||
            samplesOf(segments[static_cast<std::size_t>(hint_)].target.start) > sample)
            hint_ = 0;
        for (int i = hint_; i < static_cast<int>(segments.size()); ++i) {
            const auto& s = segments[static_cast<std::size_t>(i)];
            if (sample < samplesOf(s.target.end())) {
                if (sample < samplesOf(s.target.start)) return -1;
                hint_ = i;
                return i;
            }
        }
        return -1;
    }

    void enter(int index, std::int64_t pos) {
        const CompositionSegment& segment = track_.segments()[static_cast<std::size_t>(index)];
        auto& decoder = decoders_[{segment.asset.get(), segment.sourceTrackID}];
        if (!decoder)
            decoder =
                std::make_unique<AudioTrackDecoder>(*segment.asset, segment.sourceTrackID, kRate, kChannels);
        const std::int64_t sourceStart = samplesOf(segment.sourceTime(MediaTime(pos, kRate)));
        decoder->moveTo(sourceStart);
        decoder_ = decoder.get();
        sourceLeft_ = std::max<std::int64_t>(0, samplesOf(segment.source.end()) - sourceStart);
        const double tempo = segment.source.duration.seconds() / segment.target.duration.seconds();
        tempo_.reset();
        if (std::isfinite(tempo) && tempo > 0 && std::abs(tempo - 1) > 1e-9)
            tempo_ = std::make_unique<TempoChain>(tempo);
        ready_.clear();
        activeIndex_ = index;
        nextOut_ = pos;
    }

    // Exactly `frames` sample frames of the active segment; silence where the source runs out.
    void produce(std::int64_t frames, std::vector<float>& out) {
        if (!tempo_) {
            const std::int64_t got = decoder_->read(out, std::min(frames, sourceLeft_));
            sourceLeft_ -= got;
        } else {
            bool ended = false;
            while (static_cast<std::int64_t>(ready_.size()) / kChannels < frames && !ended) {
                if (tempo_->pull(ready_, ended)) continue;
                if (ended) break;
                if (sourceLeft_ > 0) {
                    feed_.clear();
                    const std::int64_t got = decoder_->read(feed_, std::min(kFeedFrames, sourceLeft_));
                    sourceLeft_ = got == 0 ? 0 : sourceLeft_ - got;
                    if (got > 0) tempo_->push(feed_);
                } else {
                    tempo_->finish();
                }
            }
            const std::int64_t take =
                std::min<std::int64_t>(frames, static_cast<std::int64_t>(ready_.size()) / kChannels);
            out.insert(out.end(), ready_.begin(), ready_.begin() + take * kChannels);
            ready_.erase(ready_.begin(), ready_.begin() + take * kChannels);
        }
        out.resize(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    }

    const CompositionTrack& track_;
    const AudioMixInputParameters* params_;
    std::map<DecoderKey, std::unique_ptr<AudioTrackDecoder>> decoders_;
    AudioTrackDecoder* decoder_ = nullptr;
    std::unique_ptr<TempoChain> tempo_;
    std::vector<float> ready_;
    std::vector<float> feed_;
    std::vector<float> scratch_;
    std::int64_t sourceLeft_ = 0;
    std::int64_t nextOut_ = -1;
    int activeIndex_ = -1;
    int hint_ = 0;
};

Error errorOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return *error;
    return mediaError(MediaErrorCode::DecodeFailed, std::string("The sound could not be read: ") + e.what());
}

}  // namespace

struct AudioMixReader::Impl {
    Composition composition;
    std::vector<std::int32_t> trackIDs;
    AudioMix mix;
    AudioMixReaderOptions options;
    std::vector<std::unique_ptr<TrackRenderer>> renderers;
    std::int64_t start = 0;
    std::int64_t total = 0;
    std::int64_t done = 0;

    mutable std::mutex mutex;
    ReaderStatus status = ReaderStatus::Unknown;
    std::optional<Error> error;
    std::atomic<bool> cancelled{false};
};

AudioMixReader::AudioMixReader(Composition composition, std::vector<std::int32_t> audioTrackIDs, AudioMix mix,
                               AudioMixReaderOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->composition = std::move(composition);
    impl_->trackIDs = std::move(audioTrackIDs);
    impl_->mix = std::move(mix);
    impl_->options = options;
}

AudioMixReader::~AudioMixReader() = default;

bool AudioMixReader::startReading() {
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (m.status != ReaderStatus::Unknown) return m.status == ReaderStatus::Reading;
    for (const std::int32_t id : m.trackIDs) {
        const CompositionTrack* track = m.composition.track(id);
        if (track == nullptr || track->mediaType() != MediaType::Audio) {
            m.status = ReaderStatus::Failed;
            m.error = mediaError(MediaErrorCode::InvalidArgument,
                                 "The composition has no audio track " + std::to_string(id) + ".");
            return false;
        }
        m.renderers.push_back(std::make_unique<TrackRenderer>(*track, m.mix.parametersFor(id)));
    }
    MediaTimeRange span = m.options.timeRange;
    if (!span.isValid() || !span.start.isNumeric() || !span.duration.isNumeric())
        span = {MediaTime::zero(), m.composition.duration()};
    m.start = samplesOf(span.start);
    m.total = std::max<std::int64_t>(0, samplesOf(span.end()) - m.start);
    m.options.framesPerChunk = std::max(1, m.options.framesPerChunk);
    m.status = m.total == 0 ? ReaderStatus::Completed : ReaderStatus::Reading;
    return true;
}

std::optional<AudioChunk> AudioMixReader::copyNextChunk() {
    Impl& m = *impl_;
    {
        std::lock_guard lock(m.mutex);
        if (m.cancelled && m.status == ReaderStatus::Reading) m.status = ReaderStatus::Cancelled;
        if (m.status != ReaderStatus::Reading) return std::nullopt;
    }
    AudioChunk chunk;
    const std::int64_t frames = std::min<std::int64_t>(m.options.framesPerChunk, m.total - m.done);
    const std::int64_t first = m.start + m.done;
    chunk.presentationTime = MediaTime(first, kRate);
    chunk.frameCount = frames;
    chunk.samples.assign(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    try {
        for (auto& renderer : m.renderers) {
            if (m.cancelled) break;
            renderer->addInto(first, frames, chunk.samples.data());
        }
    } catch (const std::exception& e) {
        std::lock_guard lock(m.mutex);
        if (m.status == ReaderStatus::Reading) {
            m.status = ReaderStatus::Failed;
            m.error = errorOf(e);
        }
        return std::nullopt;
    }
    std::lock_guard lock(m.mutex);
    if (m.cancelled) {
        m.status = ReaderStatus::Cancelled;
        return std::nullopt;
    }
    m.done += frames;
    if (m.done >= m.total) m.status = ReaderStatus::Completed;
    return chunk;
}

void AudioMixReader::cancelReading() {
    impl_->cancelled = true;
    std::lock_guard lock(impl_->mutex);
    if (impl_->status == ReaderStatus::Unknown) impl_->status = ReaderStatus::Cancelled;
}

ReaderStatus AudioMixReader::status() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->cancelled && impl_->status == ReaderStatus::Reading) return ReaderStatus::Cancelled;
    return impl_->status;
}

std::optional<Error> AudioMixReader::error() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->error;
}

std::int64_t AudioMixReader::totalFrames() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->total;
}

}  // namespace zelvo
