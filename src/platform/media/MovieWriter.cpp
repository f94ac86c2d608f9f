#include "platform/media/MovieWriter.h"

#include "platform/core/Log.h"
#include "platform/core/MediaTimeAV.h"
#include "platform/media/BgraToYuv420.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/MappedMemory.h"
#include "platform/media/MediaInput.h"
#include "platform/media/PartialFile.h"
#include "platform/media/WriterError.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

namespace zelvo {

namespace {

struct ContainerInfo {
    MovieContainer container;
    const char* muxer;
    bool video;   // may carry video
    bool proRes;  // may carry ProRes
    const char* name;
};

constexpr ContainerInfo kContainers[] = {
    {MovieContainer::Mp4, "mp4", true, false, "MPEG-4"},
    {MovieContainer::Mov, "mov", true, true, "QuickTime"},
    {MovieContainer::M4v, "ipod", true, false, "M4V"},
    {MovieContainer::M4a, "ipod", false, false, "M4A"},
};

struct ProResInfo {
    VideoCodec codec;
    const char* profile;  // prores_ks's own profile names
    AVPixelFormat format;
    bool alpha;
};

constexpr ProResInfo kProRes[] = {
    {VideoCodec::ProRes422LT, "lt", AV_PIX_FMT_YUV422P10LE, false},
    {VideoCodec::ProRes422HQ, "hq", AV_PIX_FMT_YUV422P10LE, false},
    {VideoCodec::ProRes4444, "4444", AV_PIX_FMT_YUVA444P10LE, true},
};

constexpr struct {
    H264Preset preset;
    const char* name;
} kPresets[] = {
    {H264Preset::Ultrafast, "ultrafast"}, {H264Preset::Superfast, "superfast"},
    {H264Preset::Veryfast, "veryfast"},   {H264Preset::Faster, "faster"},
    {H264Preset::Fast, "fast"},           {H264Preset::Medium, "medium"},
    {H264Preset::Slow, "slow"},
};

constexpr struct {
    H264Profile profile;
    const char* name;
} kProfiles[] = {
    {H264Profile::Baseline, "baseline"},
    {H264Profile::Main, "main"},
    {H264Profile::High, "high"},
};

// Encoder ticks per frame: stamps on the frame grid stay exact, others keep a hundredth of a frame.
constexpr int kTicksPerFrame = 100;
// Audio that starts later than the samples already written leaves a gap filled with silence.
constexpr double kAudioGapToleranceSeconds = 0.05;
// A crash-safe file whose media stopped coming (a pause, a still screen) has its last fragment
// written after this long, not only when the next media arrives.
constexpr std::chrono::milliseconds kIdleFragmentCut{500};
constexpr int kMaxDimension = 16384;

const ContainerInfo& containerInfo(MovieContainer container) {
    return *std::find_if(std::begin(kContainers), std::end(kContainers),
                         [&](const ContainerInfo& info) { return info.container == container; });
}

const ProResInfo* proResInfo(VideoCodec codec) {
    for (const auto& info : kProRes) {
        if (info.codec == codec) return &info;
    }
    return nullptr;
}

const char* presetName(H264Preset preset) {
    for (const auto& entry : kPresets) {
        if (entry.preset == preset) return entry.name;
    }
    return "veryfast";
}

const char* profileName(H264Profile profile) {
    for (const auto& entry : kProfiles) {
        if (entry.profile == profile) return entry.name;
    }
    return "high";
}

int evenDown(int value) { return std::max(2, value & ~1); }

Error invalid(const std::string& text) { return writerError(WriterErrorCode::InvalidSettings, text); }

void validate(const MovieWriterSettings& settings) {
    const ContainerInfo& container = containerInfo(settings.container);
    if (!settings.video && !settings.audio) throw invalid("A movie needs a video or an audio track.");
    if (settings.video) {
        const VideoSettings& v = *settings.video;
        if (!container.video) throw invalid(std::string("An ") + container.name + " file cannot hold video.");
        if (proResInfo(v.codec) != nullptr && !container.proRes) {
            throw invalid(
                std::string("ProRes video can only be written to a QuickTime movie (.mov), not to ") + "an " +
                container.name + " file.");
        }
        if (v.width < 2 || v.height < 2 || v.width > kMaxDimension || v.height > kMaxDimension) {
            throw invalid("The video size " + std::to_string(v.width) + "x" + std::to_string(v.height) +
                          " cannot be encoded.");
        }
        if (v.frameRate.numerator <= 0 || v.frameRate.denominator <= 0 ||
            static_cast<std::int64_t>(v.frameRate.numerator) * kTicksPerFrame > INT32_MAX) {
            throw invalid("The frame rate " + std::to_string(v.frameRate.numerator) + "/" +
                          std::to_string(v.frameRate.denominator) + " cannot be encoded.");
        }
        if (v.averageBitRate < 0 || v.maxKeyFrameInterval < 0 || v.level < 0) {
            throw invalid("The video settings hold a negative value.");
        }
    }
    if (settings.audio) {
        const AudioSettings& a = *settings.audio;
        if (a.sampleRate < 8000 || a.sampleRate > 96000 || a.channelCount < 1 || a.channelCount > 8 ||
            a.bitRate <= 0) {
            throw invalid("The audio settings (" + std::to_string(a.sampleRate) + " Hz, " +
                          std::to_string(a.channelCount) + " channels) cannot be encoded as AAC.");
        }
    }
    if (settings.videoQueueLimit < 1 || settings.audioQueueLimit < 1)
        throw invalid("Queue limits must be positive.");
}

struct AudioFifoDeleter {
    void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

struct BufferPoolDeleter {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;

// Plane rows of the converted frames start on this boundary, as av_frame_get_buffer would lay them.
constexpr int kPlaneAlignment = 64;

// Pixels lent to FFmpeg for one conversion: the conversion is synchronous and drops its reference
// before it returns, so the buffer frees nothing.
void releaseNothing(void*, std::uint8_t*) {}

// A frame header over pixels it does not own, so swscale takes a reference instead of a copy.
ff::FramePtr borrowedBgraFrame(const std::uint8_t* pixels, std::size_t bytes, int width, int height,
                               int bytesPerRow) {
    ff::FramePtr frame = ff::makeFrame();
    frame->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(pixels), bytes, releaseNothing, nullptr,
                                     AV_BUFFER_FLAG_READONLY);
    if (frame->buf[0] == nullptr) throw std::bad_alloc();
    frame->data[0] = const_cast<std::uint8_t*>(pixels);
    frame->linesize[0] = bytesPerRow;
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width;
    frame->height = height;
    return frame;
}

// Straight (not premultiplied) copy of a BGRA raster, for encoders that store alpha.
void unpremultiply(const PixelBuffer& source, std::vector<std::uint8_t>& out, int width, int height) {
    out.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4, o += 4) {
            const unsigned a = in[3];
            if (a == 0 || a == 255) {
                std::copy(in, in + 4, o);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<std::uint8_t>(std::min(255u, (in[c] * 255u + a / 2) / a));
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
}

struct Command {
    enum class Type { Video, Audio, Finish } type;
    PixelBufferRef frame;
    std::vector<float> samples;  // interleaved
    int frameCount = 0;
    MediaTime time;
    ff::FramePtr converted;              // the frame in the encoder's format, stamped
    std::optional<Error> failure;        // the conversion's or the sound encoder's
    std::vector<ff::PacketPtr> packets;  // the sound, encoded and stamped for its stream
};

}  // namespace

FrameRate FrameRate::fromFramesPerSecond(double fps) {
    if (!(fps > 0) || !std::isfinite(fps)) return {0, 1};
    const double whole = std::round(fps);
    if (std::abs(fps - whole) < 1e-6) return {static_cast<int>(whole), 1};
    const double ntsc = std::round(fps * 1.001);
    if (std::abs(fps - ntsc / 1.001) < 0.0015) return {static_cast<int>(ntsc) * 1000, 1001};
    const int thousandths = static_cast<int>(std::round(fps * 1000));
    const int divisor = std::gcd(thousandths, 1000);
    return {thousandths / divisor, 1000 / divisor};
}

struct MovieWriter::Impl {
    std::filesystem::path destination;
    MovieWriterSettings settings;
    int encodedWidth = 0;
    int encodedHeight = 0;

    mutable std::mutex mutex;
    // The callers waiting for an input to take more or for the end. The writer's own threads have
    // one each, so a frame's steps wake only the thread that does the next; wakeEveryone() is for
    // the rest (a cancel, a finish, the end).
    mutable std::condition_variable changed;
    std::condition_variable converterWake, soundWake, encoderWake;
    void wakeEveryone() {
        changed.notify_all();
        converterWake.notify_all();
        soundWake.notify_all();
        encoderWake.notify_all();
    }
    Status status = Status::Unknown;
    std::optional<Error> error;
    bool sessionStarted = false;
    MediaTime sessionStart = MediaTime::zero();
    std::deque<Command> queue;
    int videoPending = 0;  // queued or being encoded
    int audioPending = 0;
    bool videoFinished = false;
    bool audioFinished = false;
    bool finishRequested = false;
    bool committing = false;
    bool cancelRequested = false;
    bool done = false;
    Completion completion;
    FailureHandler failureHandler;
    bool kept = false;      // a crash-safe file that failed kept its whole fragments
    std::thread worker;     // encodes and writes
    std::thread converter;  // turns BGRA frames into the encoder's format
    std::thread sound;      // encodes the sound, beside the picture's conversion
    std::deque<Command> soundQueue;
    std::deque<Command> converted;
    bool stopConverter = false;

    // Owned by the worker once writing started.
    std::optional<PartialFile> file;
    OutputContextPtr output;
    ff::CodecContextPtr videoCodec;
    AVStream* videoStream = nullptr;
    ff::SwsPtr scaler;
    // Converted frames come from here: a fresh multi-megabyte frame per picture would be mapped and
    // zeroed by the kernel each time. Buffers go back once the encoder has taken its copy.
    BufferPoolPtr framePool;
    int frameLinesizes[4] = {};
    int scalerSourceWidth = 0;
    int scalerSourceHeight = 0;
    std::int64_t lastVideoPts = AV_NOPTS_VALUE;
    std::int64_t lastForcedKeyPts = AV_NOPTS_VALUE;
    bool straightAlpha = false;
    std::vector<std::uint8_t> straightPixels;
    ff::CodecContextPtr audioCodec;
    AVStream* audioStream = nullptr;
    AudioFifoPtr fifo;
    ff::FramePtr audioFrame;
    std::int64_t nextInputSample = AV_NOPTS_VALUE;  // stamp of the next sample entering the fifo
    std::int64_t nextFifoPts = 0;                   // stamp of the fifo's first sample
    std::vector<std::vector<float>> planes;
    ff::PacketPtr packet;
    // The stamps of each stream's first two packets as handed to the muxer.
    struct GivenStamps {
        std::int64_t pts[2] = {};
        std::int64_t dts[2] = {};
        std::int64_t duration[2] = {};
        int count = 0;
    };
    std::vector<GivenStamps> firstStamps;
    bool fragmentOpen = false;  // packets written since the last cut made on idle
    std::uint64_t headerBytes = 0;  // a crash-safe file's start, before any fragment

    std::string quotedName() const { return "\"" + destination.filename().string() + "\""; }

    bool canAppend(MediaKind kind) const {
        if (status != Status::Writing || finishRequested) return false;
        if (kind == MediaKind::Video) {
            return settings.video && !videoFinished && videoPending < settings.videoQueueLimit;
        }
        return settings.audio && !audioFinished && audioPending < settings.audioQueueLimit;
    }

    bool canEverAppend(MediaKind kind) const {
        if (status != Status::Writing || finishRequested) return false;
        return kind == MediaKind::Video ? settings.video && !videoFinished : settings.audio && !audioFinished;
    }

    bool enqueue(Command command, MediaKind kind) {
        std::lock_guard lock(mutex);
        if (!sessionStarted || !canAppend(kind)) return false;
        queue.push_back(std::move(command));
        ++(kind == MediaKind::Video ? videoPending : audioPending);
        converterWake.notify_one();
        return true;
    }

    // --- set-up, on the caller's thread before the worker exists

    void open() {
        // A take's crash-safe movie left by a killed run is restored from its folder, never swept.
        file.emplace(PartialFile::create(
            destination, settings.fragmented ? PartialFile::IfKilled::keep : PartialFile::IfKilled::remove));
        const ContainerInfo& container = containerInfo(settings.container);
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, container.muxer, nullptr);
        if (rc < 0 || raw == nullptr)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "No muxer", rc);
        output.reset(raw);
        output->pb = file->io();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        for (const auto& item : settings.metadata)
            av_dict_set(&output->metadata, item.key.c_str(), item.value.c_str(), 0);
        if (settings.video) openVideo();
        if (settings.audio) openAudio();
        AVDictionary* options = nullptr;
        std::string flags = settings.metadata.empty() ? "" : "+use_metadata_tags";
        if (settings.fragmented) {
            // An empty index up front and a fragment at the first keyframe after each second, or at
            // the second itself; each fragment reaches the file as it is cut.
            flags += "+frag_keyframe+empty_moov+default_base_moof";
            av_dict_set(&options, "frag_duration", "1000000", 0);
            output->flush_packets = 1;
        }
        if (!flags.empty()) av_dict_set(&options, "movflags", flags.c_str(), 0);
        rc = avformat_write_header(output.get(), &options);
        av_dict_free(&options);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The movie " + quotedName() + " could not be started", rc);
        if (settings.fragmented) headerBytes = file->markWhole();
        packet = ff::makePacket();
        firstStamps.assign(output->nb_streams, GivenStamps{});
    }

    void setGlobalHeader(AVCodecContext* codec) const {
        if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }

    void openVideo() {
        const VideoSettings& v = *settings.video;
        const ProResInfo* proRes = proResInfo(v.codec);
        const AVCodec* encoder = avcodec_find_encoder_by_name(proRes ? "prores_ks" : "libx264");
        if (encoder == nullptr) {
            throw writerError(
                WriterErrorCode::EncoderUnavailable,
                std::string("The ") + (proRes ? "ProRes" : "H.264") + " encoder is not available.");
        }
        videoCodec.reset(avcodec_alloc_context3(encoder));
        if (!videoCodec) throw std::bad_alloc();
        AVCodecContext* c = videoCodec.get();
        c->width = encodedWidth;
        c->height = encodedHeight;
        c->framerate = AVRational{v.frameRate.numerator, v.frameRate.denominator};
        c->time_base = AVRational{v.frameRate.denominator, v.frameRate.numerator * kTicksPerFrame};
        c->sample_aspect_ratio = AVRational{1, 1};
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        c->bit_rate = v.averageBitRate;
        c->thread_count = 0;
        AVDictionary* options = nullptr;
        if (proRes) {
            c->pix_fmt = proRes->format;
            av_dict_set(&options, "profile", proRes->profile, 0);
            straightAlpha = proRes->alpha;
            av_dict_set(&options, "vendor", "apl0", 0);
        } else {
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            if (v.maxKeyFrameInterval > 0) c->gop_size = v.maxKeyFrameInterval;
            if (!v.allowFrameReordering) c->max_b_frames = 0;
            if (v.level > 0) c->level = v.level;
            const H264Preset preset = v.preset.value_or(v.expectsMediaDataInRealTime ? H264Preset::Ultrafast
                                                                                     : H264Preset::Veryfast);
            av_dict_set(&options, "preset", presetName(preset), 0);
            av_dict_set(&options, "profile", profileName(v.profile), 0);
        }
        setGlobalHeader(c);
        int rc = avcodec_open2(c, encoder, &options);
        av_dict_free(&options);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "The video encoder could not start",
                                    rc);
        videoStream = avformat_new_stream(output.get(), nullptr);
        if (videoStream == nullptr) throw std::bad_alloc();
        videoStream->time_base = c->time_base;
        videoStream->avg_frame_rate = c->framerate;
        rc = avcodec_parameters_from_context(videoStream->codecpar, c);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable,
                                    "The video stream could not be set up", rc);
    }

    void openAudio() {
        const AudioSettings& a = *settings.audio;
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (encoder == nullptr)
            throw writerError(WriterErrorCode::EncoderUnavailable, "The AAC encoder is not available.");
        audioCodec.reset(avcodec_alloc_context3(encoder));
        if (!audioCodec) throw std::bad_alloc();
        AVCodecContext* c = audioCodec.get();
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = a.sampleRate;
        av_channel_layout_default(&c->ch_layout, a.channelCount);
        c->bit_rate = a.bitRate;
        c->time_base = AVRational{1, a.sampleRate};
        setGlobalHeader(c);
        int rc = avcodec_open2(c, encoder, nullptr);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "The audio encoder could not start",
                                    rc);
        audioStream = avformat_new_stream(output.get(), nullptr);
        if (audioStream == nullptr) throw std::bad_alloc();
        audioStream->time_base = c->time_base;
        rc = avcodec_parameters_from_context(audioStream->codecpar, c);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable,
                                    "The audio stream could not be set up", rc);
        fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, a.channelCount, c->frame_size * 4));
        if (!fifo) throw std::bad_alloc();
        audioFrame = ff::makeFrame();
        planes.assign(static_cast<std::size_t>(a.channelCount), {});
    }

    // --- the threads

    void releasePending(Command::Type type) {
        if (type == Command::Type::Finish) return;
        int& pending = type == Command::Type::Video ? videoPending : audioPending;
        pending = std::max(0, pending - 1);
        changed.notify_all();
    }

    // Hands a finished command on to the encoder's thread, under the lock; false when the run is over.
    bool handOn(Command command) {
        if (cancelRequested || stopConverter) return false;
        converted.push_back(std::move(command));
        encoderWake.notify_one();
        return true;
    }

    // The converter: takes appends in order, converts frames, hands everything on to the encoder.
    // Sound goes to its own thread: encoding the burst of sound at the start here would hold back
    // the first pictures, and the encoder would sit idle waiting for them.
    void convert() {
        for (;;) {
            std::unique_lock lock(mutex);
            converterWake.wait(lock, [&] { return cancelRequested || stopConverter || !queue.empty(); });
            if (cancelRequested || stopConverter) return;
            Command command = std::move(queue.front());
            queue.pop_front();
            if (command.type == Command::Type::Audio ||
                (command.type == Command::Type::Finish && settings.audio)) {
                // The finish follows the sound queued before it, so nothing is left behind it.
                const bool last = command.type == Command::Type::Finish;
                soundQueue.push_back(std::move(command));
                soundWake.notify_one();
                if (last) return;
                continue;
            }
            lock.unlock();
            if (command.type == Command::Type::Video) {
                try {
                    command.converted = convertVideo(*command.frame, command.time);
                } catch (const Error& e) {
                    command.failure = e;
                } catch (const std::bad_alloc&) {
                    command.failure =
                        writerError(WriterErrorCode::EncodeFailed, "Out of memory while encoding.");
                }
                command.frame.reset();
                if (!command.converted && !command.failure) {  // dropped
                    lock.lock();
                    releasePending(Command::Type::Video);
                    continue;
                }
            }
            // No wait here: the pending counts bound what may be queued. A frame converted early
            // gives its source pixels back to the producer at once.
            const bool last = command.type == Command::Type::Finish;
            lock.lock();
            if (!handOn(std::move(command)) || last) return;
        }
    }

    // The sound's thread: encodes the sound in order and hands the packets on.
    void encodeSound() {
        for (;;) {
            std::unique_lock lock(mutex);
            soundWake.wait(lock, [&] { return cancelRequested || stopConverter || !soundQueue.empty(); });
            if (cancelRequested || stopConverter) return;
            Command command = std::move(soundQueue.front());
            soundQueue.pop_front();
            lock.unlock();
            const bool last = command.type == Command::Type::Finish;
            if (command.type == Command::Type::Audio) {
                try {
                    encodeAudio(command.samples, command.frameCount, command.time, &command.packets);
                } catch (const Error& e) {
                    command.failure = e;
                } catch (const std::bad_alloc&) {
                    command.failure =
                        writerError(WriterErrorCode::EncodeFailed, "Out of memory while encoding.");
                }
                command.samples = {};
            }
            lock.lock();
            if (!handOn(std::move(command)) || last) return;
        }
    }

    // The encoder: encodes and writes what the converter hands on, in order.
    void run() {
        for (;;) {
            std::unique_lock lock(mutex);
            const auto ready = [&] { return cancelRequested || !converted.empty(); };
            if (!fragmentOpen) {
                encoderWake.wait(lock, ready);
            } else if (!encoderWake.wait_for(lock, kIdleFragmentCut, ready)) {
                lock.unlock();
                try {
                    cutFragment();
                } catch (const Error& e) {
                    settle(Status::Failed, e);
                    return;
                }
                continue;
            }
            if (cancelRequested) {
                lock.unlock();
                settle(Status::Cancelled, std::nullopt);
                return;
            }
            Command command = std::move(converted.front());
            converted.pop_front();
            lock.unlock();
            try {
                if (command.failure) throw *command.failure;
                switch (command.type) {
                    case Command::Type::Video:
                        writePackets(videoCodec.get(), videoStream, command.converted.get());
                        break;
                    case Command::Type::Audio:
                        for (ff::PacketPtr& encoded : command.packets) writePacket(encoded.get());
                        break;
                    case Command::Type::Finish:
                        finish();
                        return;
                }
            } catch (const Error& e) {
                settle(Status::Failed, e);
                return;
            } catch (const std::bad_alloc&) {
                settle(Status::Failed,
                       writerError(WriterErrorCode::EncodeFailed, "Out of memory while encoding."));
                return;
            }
            lock.lock();
            releasePending(command.type);
        }
    }

    // Ends the run: releases FFmpeg, removes the partial file unless it was committed (a crash-safe
    // file that failed keeps its whole fragments), publishes the status, tells of a failure, runs
    // the completion, and only then counts as done.
    void settle(Status final, std::optional<Error> failure) {
        bool failing = false;
        {
            std::lock_guard lock(mutex);
            stopConverter = true;
            failing = final == Status::Failed && status == Status::Writing;
            wakeEveryone();
        }
        if (converter.joinable()) converter.join();
        if (sound.joinable()) sound.join();
        releaseEncoders();
        bool keptFragments = false;
        if (file) {
            if (failing && settings.fragmented) {
                keptFragments = file->keepWhole(headerBytes);
                log("[MovieWriter] ", quotedName(),
                    keptFragments ? " keeps what was written before it failed" : " keeps nothing of what was written");
            } else {
                file->discard();
            }
        }
        Completion callback;
        FailureHandler tell;
        {
            std::lock_guard lock(mutex);
            if (status == Status::Writing) {
                status = final;
                if (failure) error = std::move(failure);
                kept = keptFragments;
                if (final == Status::Failed && error) tell = std::move(failureHandler);
            }
            queue.clear();
            soundQueue.clear();
            converted.clear();
            videoPending = audioPending = 0;
            callback = std::move(completion);
            final = status;
            failure = error;
            wakeEveryone();
        }
        if (tell) tell(*failure);
        if (callback) callback(final);
        std::lock_guard lock(mutex);
        done = true;
        wakeEveryone();
    }

    void releaseEncoders() {
        videoCodec.reset();
        audioCodec.reset();
        output.reset();
        scaler.reset();
        fifo.reset();
        framePool.reset();
    }

    // Encodes `frame` (null: flushes) and writes what comes out, or keeps it in `kept` for the
    // encoder's thread to write (only that thread touches the file).
    void writePackets(AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
                      std::vector<ff::PacketPtr>* kept = nullptr) {
        int rc = avcodec_send_frame(codec, frame);
        if (rc < 0) throw ffmpegWriterError(WriterErrorCode::EncodeFailed, "Encoding failed", rc);
        for (;;) {
            ff::PacketPtr fresh = kept ? ff::makePacket() : nullptr;
            AVPacket* out = kept ? fresh.get() : packet.get();
            rc = avcodec_receive_packet(codec, out);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) throw ffmpegWriterError(WriterErrorCode::EncodeFailed, "Encoding failed", rc);
            if (out->duration == 0 && codec == videoCodec.get()) out->duration = kTicksPerFrame;
            av_packet_rescale_ts(out, codec->time_base, stream->time_base);
            out->stream_index = stream->index;
            if (kept) {
                kept->push_back(std::move(fresh));
            } else {
                writePacket(out);
            }
        }
    }

    void writePacket(AVPacket* out) {
        if (GivenStamps& given = firstStamps[static_cast<std::size_t>(out->stream_index)]; given.count < 2) {
            given.pts[given.count] = out->pts;
            given.dts[given.count] = out->dts;
            given.duration[given.count] = out->duration;
            ++given.count;
        }
        const int rc = av_interleaved_write_frame(output.get(), out);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The movie " + quotedName() + " could not be written", rc);
        fragmentOpen = settings.fragmented;
        // The muxer hands the file whole fragments only, each flushed as it is cut.
        if (settings.fragmented) file->markWhole();
    }

    // Writes what the muxer holds as a fragment of its own: the packets waiting to be interleaved,
    // then the fragment under way.
    void cutFragment() {
        int rc = av_interleaved_write_frame(output.get(), nullptr);
        if (rc >= 0) rc = av_write_frame(output.get(), nullptr);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The movie " + quotedName() + " could not be written", rc);
        fragmentOpen = false;
        file->markWhole();
    }

    void prepareScaler(int sourceWidth, int sourceHeight) {
        if (scaler && sourceWidth == scalerSourceWidth && sourceHeight == scalerSourceHeight) return;
        scaler.reset(sws_alloc_context());
        if (!scaler) throw std::bad_alloc();
        SwsContext* s = scaler.get();
        // Real-time media converts on the converter thread alone: one frame takes a few milliseconds,
        // the converter already runs beside the encoder, and slice threads would only add wake-ups.
        const int threads =
            settings.video->expectsMediaDataInRealTime
                ? 1
                : static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u,
                                                        std::max(1u, unsigned(encodedHeight / 135))));
        av_opt_set_int(s, "srcw", sourceWidth, 0);
        av_opt_set_int(s, "srch", sourceHeight, 0);
        av_opt_set_pixel_fmt(s, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(s, "dstw", encodedWidth, 0);
        av_opt_set_int(s, "dsth", encodedHeight, 0);
        av_opt_set_pixel_fmt(s, "dst_format", videoCodec->pix_fmt, 0);
        // Full-width chroma input takes swscale's vector path and filters the chroma down instead of
        // averaging pixel pairs: faster (about 3 ms instead of 5 for a 1080p frame) and sharper.
        av_opt_set_int(s, "sws_flags", SWS_BICUBIC | SWS_FULL_CHR_H_INP, 0);
        av_opt_set_int(s, "threads", threads, 0);
        const int rc = sws_init_context(s, nullptr, nullptr);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncodeFailed, "The frame converter could not start", rc);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(s, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        scalerSourceWidth = sourceWidth;
        scalerSourceHeight = sourceHeight;
    }

    // An empty frame of the encoder's format, size and colour tags, its planes from the pool.
    ff::FramePtr pooledVideoFrame() {
        const AVCodecContext* c = videoCodec.get();
        if (!framePool) {
            if (av_image_fill_linesizes(frameLinesizes, c->pix_fmt, c->width) < 0) throw std::bad_alloc();
            std::ptrdiff_t linesizes[4] = {};
            for (int i = 0; i < 4; ++i) {
                frameLinesizes[i] = (frameLinesizes[i] + kPlaneAlignment - 1) & ~(kPlaneAlignment - 1);
                linesizes[i] = frameLinesizes[i];
            }
            std::size_t sizes[4] = {};
            if (av_image_fill_plane_sizes(sizes, c->pix_fmt, c->height, linesizes) < 0)
                throw std::bad_alloc();
            const std::size_t total = sizes[0] + sizes[1] + sizes[2] + sizes[3] + kPlaneAlignment;
            framePool.reset(av_buffer_pool_init(
                total, total >= MappedMemory::kSmallestMapped ? allocateMappedBuffer : nullptr));
            if (!framePool) throw std::bad_alloc();
        }
        ff::FramePtr out = ff::makeFrame();
        out->buf[0] = av_buffer_pool_get(framePool.get());
        if (out->buf[0] == nullptr) throw std::bad_alloc();
        if (av_image_fill_pointers(out->data, c->pix_fmt, c->height, out->buf[0]->data, frameLinesizes) < 0)
            throw std::bad_alloc();
        std::copy(std::begin(frameLinesizes), std::end(frameLinesizes), out->linesize);
        out->format = c->pix_fmt;
        out->width = c->width;
        out->height = c->height;
        out->color_range = c->color_range;
        out->colorspace = c->colorspace;
        out->color_primaries = c->color_primaries;
        out->color_trc = c->color_trc;
        return out;
    }

    // The frame in the encoder's format and time base; null when it comes before the session or
    // out of order.
    ff::FramePtr convertVideo(const PixelBuffer& frame, const MediaTime& time) {
        const MediaTime relative = time - sessionStart;
        if (!relative.isNumeric() || relative < MediaTime::zero()) return nullptr;
        const std::int64_t pts = toAVTimestamp(relative, videoCodec->time_base);
        if (lastVideoPts != AV_NOPTS_VALUE && pts <= lastVideoPts) return nullptr;
        // A frame one pixel larger than an odd movie size is cropped, not scaled.
        const int width = frame.width() == encodedWidth + 1 ? encodedWidth : frame.width();
        const int height = frame.height() == encodedHeight + 1 ? encodedHeight : frame.height();
        // H.264 frames of the movie's own size take our converter, several times faster than swscale's
        // general path; scaling and the ProRes formats stay with swscale.
        const bool direct =
            width == encodedWidth && height == encodedHeight && videoCodec->pix_fmt == AV_PIX_FMT_YUV420P;
        if (!direct) prepareScaler(width, height);

        BgraImageView pixels{frame.data(), static_cast<std::ptrdiff_t>(frame.bytesPerRow()), width, height};
        std::size_t byteCount = frame.byteCount();
        if (straightAlpha) {
            unpremultiply(frame, straightPixels, width, height);
            pixels = {straightPixels.data(), std::ptrdiff_t(width) * 4, width, height};
            byteCount = straightPixels.size();
        }
        ff::FramePtr out = pooledVideoFrame();
        if (direct) {
            convertBgraToYuv420(pixels, {out->data[0], out->linesize[0], out->data[1], out->linesize[1],
                                         out->data[2], out->linesize[2]});
        } else {
            ff::FramePtr source = borrowedBgraFrame(pixels.pixels, byteCount, width, height,
                                                    static_cast<int>(pixels.bytesPerRow));
            const int rc = sws_scale_frame(scaler.get(), out.get(), source.get());
            if (rc < 0)
                throw ffmpegWriterError(WriterErrorCode::EncodeFailed, "The frame could not be converted",
                                        rc);
        }
        out->pts = pts;
        lastVideoPts = pts;
        // Frames may come slower than the rate (a camera in low light, a still screen): a keyframe
        // at least each second of media lets every crash-safe fragment start on one.
        if (settings.fragmented &&
            (lastForcedKeyPts == AV_NOPTS_VALUE ||
             pts - lastForcedKeyPts >= av_rescale_q(1, AVRational{1, 1}, videoCodec->time_base))) {
            out->pict_type = AV_PICTURE_TYPE_I;
            lastForcedKeyPts = pts;
        }
        return out;
    }

    void encodeAudio(const std::vector<float>& samples, int frameCount, const MediaTime& time,
                     std::vector<ff::PacketPtr>* kept) {
        const int channels = settings.audio->channelCount;
        const int rate = settings.audio->sampleRate;
        const MediaTime relative = time - sessionStart;
        if (!relative.isNumeric()) return;
        std::int64_t start = toAVTimestamp(relative, AVRational{1, rate});
        int skip = 0;
        if (start < 0) {
            if (-start >= frameCount) return;
            skip = static_cast<int>(-start);
            start = 0;
        }
        if (nextInputSample == AV_NOPTS_VALUE) {
            nextInputSample = start;
            nextFifoPts = start;
        } else if (start - nextInputSample > static_cast<std::int64_t>(kAudioGapToleranceSeconds * rate)) {
            writeSilence(start - nextInputSample, kept);
        }
        const int count = frameCount - skip;
        for (auto& plane : planes) plane.resize(static_cast<std::size_t>(count));
        const float* in = samples.data() + static_cast<std::size_t>(skip) * channels;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c)
                planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = *in++;
        }
        pushPlanes(count);
        drainFifo(false, kept);
    }

    void pushPlanes(int count) {
        std::vector<void*> pointers;
        for (auto& plane : planes) pointers.push_back(plane.data());
        if (av_audio_fifo_write(fifo.get(), pointers.data(), count) < count) throw std::bad_alloc();
        nextInputSample += count;
    }

    void writeSilence(std::int64_t count, std::vector<ff::PacketPtr>* kept) {
        const int chunk = audioCodec->frame_size * 16;
        while (count > 0) {
            const int n = static_cast<int>(std::min<std::int64_t>(count, chunk));
            for (auto& plane : planes) plane.assign(static_cast<std::size_t>(n), 0.0f);
            pushPlanes(n);
            drainFifo(false, kept);
            count -= n;
        }
    }

    void drainFifo(bool flush, std::vector<ff::PacketPtr>* kept = nullptr) {
        const int frameSize = audioCodec->frame_size;
        while (av_audio_fifo_size(fifo.get()) >= frameSize || (flush && av_audio_fifo_size(fifo.get()) > 0)) {
            const int n = std::min(frameSize, av_audio_fifo_size(fifo.get()));
            av_frame_unref(audioFrame.get());
            audioFrame->nb_samples = n;
            audioFrame->format = AV_SAMPLE_FMT_FLTP;
            audioFrame->sample_rate = audioCodec->sample_rate;
            int rc = av_channel_layout_copy(&audioFrame->ch_layout, &audioCodec->ch_layout);
            if (rc >= 0) rc = av_frame_get_buffer(audioFrame.get(), 0);
            if (rc < 0) throw std::bad_alloc();
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(audioFrame->data), n);
            audioFrame->pts = nextFifoPts;
            nextFifoPts += n;
            writePackets(audioCodec.get(), audioStream, audioFrame.get(), kept);
        }
    }

    // Copies the fragmented partial file into a new one in the ordinary layout (one index at the
    // end), returned unsaved: the fragmented file stays until the copy is saved in its place.
    PartialFile rewriteOrdinary() {
        avio_flush(file->io());
        if (file->io()->error < 0)
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The movie " + quotedName() + " could not be finished",
                                    file->io()->error);
        const auto input = MediaInput::open(file->temporaryPath());
        AVFormatContext* in = input->format();
        PartialFile ordinary = PartialFile::create(destination, PartialFile::IfKilled::keep);
        AVFormatContext* raw = nullptr;
        int rc =
            avformat_alloc_output_context2(&raw, nullptr, containerInfo(settings.container).muxer, nullptr);
        if (rc < 0 || raw == nullptr)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "No muxer", rc);
        OutputContextPtr out(raw);
        out->pb = ordinary.io();
        out->flags |= AVFMT_FLAG_CUSTOM_IO;
        for (const auto& item : settings.metadata)
            av_dict_set(&out->metadata, item.key.c_str(), item.value.c_str(), 0);
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            AVStream* stream = avformat_new_stream(out.get(), nullptr);
            if (stream == nullptr) throw std::bad_alloc();
            rc = avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
            if (rc < 0) throw std::bad_alloc();
            stream->codecpar->codec_tag = 0;
            // The fragments do not carry the sound encoder's priming; the ordinary index trims it.
            stream->codecpar->initial_padding = output->streams[i]->codecpar->initial_padding;
            stream->codecpar->trailing_padding = output->streams[i]->codecpar->trailing_padding;
            stream->time_base = output->streams[i]->time_base;
            stream->avg_frame_rate = output->streams[i]->avg_frame_rate;
        }
        AVDictionary* options = nullptr;
        if (!settings.metadata.empty()) av_dict_set(&options, "movflags", "use_metadata_tags", 0);
        rc = avformat_write_header(out.get(), &options);
        av_dict_free(&options);
        auto failed = [&](int averror) {
            return ffmpegWriterError(WriterErrorCode::WriteFailed,
                                     "The movie " + quotedName() + " could not be finished", averror);
        };
        if (rc < 0) throw failed(rc);
        // Fragments start each track at zero: the muxer moves every stamp by one offset and stretches
        // a track's first packet back to zero. The stamps the encoders gave come back, so the copy
        // starts, trims and keeps its sound in step exactly as a movie written in one piece.
        std::vector<int> seen(in->nb_streams, 0);
        std::vector<std::int64_t> shift(in->nb_streams, 0);
        ff::PacketPtr copy = ff::makePacket();
        while ((rc = av_read_frame(in, copy.get())) >= 0) {
            const auto index = static_cast<std::size_t>(copy->stream_index);
            if (index >= firstStamps.size()) continue;
            const AVStream* from = in->streams[index];
            AVStream* to = out->streams[index];
            const GivenStamps& given = firstStamps[index];
            const AVRational ours = output->streams[index]->time_base;
            auto asGiven = [&](std::int64_t stamp) { return av_rescale_q(stamp, ours, from->time_base); };
            const int k = seen[index]++;
            if (k == 0 && given.count > 0) {
                copy->pts = asGiven(given.pts[0]);
                copy->dts = asGiven(given.dts[0]);
                copy->duration = asGiven(given.duration[0]);
            } else {
                if (k == 1 && given.count > 1 && copy->pts != AV_NOPTS_VALUE)
                    shift[index] = copy->pts - asGiven(given.pts[1]);
                if (copy->pts != AV_NOPTS_VALUE) copy->pts -= shift[index];
                if (copy->dts != AV_NOPTS_VALUE) copy->dts -= shift[index];
            }
            av_packet_rescale_ts(copy.get(), from->time_base, to->time_base);
            copy->pos = -1;
            rc = av_interleaved_write_frame(out.get(), copy.get());
            if (rc < 0) throw failed(rc);
        }
        if (rc != AVERROR_EOF) throw failed(rc);
        rc = av_write_trailer(out.get());
        if (rc < 0) throw failed(rc);
        out.reset();
        return ordinary;
    }

    void finish() {
        try {
            if (audioCodec) {
                if (fifo) drainFifo(true);
                writePackets(audioCodec.get(), audioStream, nullptr);
            }
            if (videoCodec) writePackets(videoCodec.get(), videoStream, nullptr);
            const int rc = av_write_trailer(output.get());
            if (rc < 0)
                throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                        "The movie " + quotedName() + " could not be finished", rc);
        } catch (const Error& e) {
            settle(Status::Failed, e);
            return;
        }
        {
            std::unique_lock lock(mutex);
            if (cancelRequested) {
                lock.unlock();
                settle(Status::Cancelled, std::nullopt);
                return;
            }
            committing = true;
        }
        // The fragments play: a copy that cannot be made or saved (a disk too full for it) costs
        // the take only its faster seeking, never the take.
        std::optional<PartialFile> ordinary;
        try {
            if (settings.fragmented) ordinary.emplace(rewriteOrdinary());
        } catch (const Error& e) {
            log("[MovieWriter] ", quotedName(), " stays in fragments: ", e.description());
        }
        releaseEncoders();
        if (ordinary) {
            try {
                ordinary->commit();
                file->discard();
                settle(Status::Completed, std::nullopt);
                return;
            } catch (const Error& e) {
                log("[MovieWriter] ", quotedName(), " stays in fragments: ", e.description());
            }
        }
        if (settings.fragmented) {
            // The last fragment may not have reached the disk (a disk that filled as it finished):
            // the movie fails and keeps the fragments that were whole.
            avio_flush(file->io());
            if (const int ioError = file->io()->error; ioError < 0) {
                settle(Status::Failed, ffmpegWriterError(WriterErrorCode::WriteFailed,
                                                         "The movie " + quotedName() + " could not be finished",
                                                         ioError));
                return;
            }
        }
        try {
            file->commit();
        } catch (const Error& e) {
            settle(Status::Failed, e);
            return;
        }
        settle(Status::Completed, std::nullopt);
    }
};

MovieWriter::MovieWriter(std::filesystem::path destination, MovieWriterSettings settings) : impl_(new Impl) {
    validate(settings);
    impl_->destination = std::move(destination);
    impl_->settings = std::move(settings);
    if (impl_->settings.video) {
        impl_->encodedWidth = evenDown(impl_->settings.video->width);
        impl_->encodedHeight = evenDown(impl_->settings.video->height);
    }
}

MovieWriter::~MovieWriter() {
    cancelWriting();
    if (impl_->worker.joinable()) impl_->worker.join();
    if (impl_->converter.joinable()) impl_->converter.join();
    if (impl_->sound.joinable()) impl_->sound.join();
}

const std::filesystem::path& MovieWriter::destination() const { return impl_->destination; }
const MovieWriterSettings& MovieWriter::settings() const { return impl_->settings; }
int MovieWriter::encodedWidth() const { return impl_->encodedWidth; }
int MovieWriter::encodedHeight() const { return impl_->encodedHeight; }

bool MovieWriter::startWriting() {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        if (d.status != Status::Unknown) return false;
    }
    try {
        d.open();
    } catch (const Error& e) {
        d.releaseEncoders();
        if (d.file) d.file->discard();
        std::lock_guard lock(d.mutex);
        d.status = Status::Failed;
        d.error = e;
        d.done = true;
        d.wakeEveryone();
        return false;
    }
    std::lock_guard lock(d.mutex);
    if (d.status != Status::Unknown) {  // cancelled meanwhile
        d.releaseEncoders();
        d.file->discard();
        return false;
    }
    d.status = Status::Writing;
    if (d.settings.audio) d.sound = std::thread([&d] { d.encodeSound(); });
    d.converter = std::thread([&d] { d.convert(); });
    d.worker = std::thread([&d] { d.run(); });
    return true;
}

void MovieWriter::startSession(const MediaTime& sourceTime) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->sessionStarted || !sourceTime.isNumeric()) return;
    impl_->sessionStarted = true;
    impl_->sessionStart = sourceTime;
}

bool MovieWriter::isReadyForMoreMediaData(MediaKind kind) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->canAppend(kind);
}

bool MovieWriter::waitUntilReady(MediaKind kind) const {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait(lock, [&] { return impl_->canAppend(kind) || !impl_->canEverAppend(kind); });
    return impl_->canAppend(kind);
}

bool MovieWriter::appendVideo(PixelBufferRef frame, const MediaTime& presentationTime) {
    if (!frame) return false;
    Command command{Command::Type::Video, std::move(frame), {},           0,
                    presentationTime,     nullptr,          std::nullopt, {}};
    return impl_->enqueue(std::move(command), MediaKind::Video);
}

bool MovieWriter::appendAudio(const float* interleaved, int frameCount, const MediaTime& presentationTime) {
    if (interleaved == nullptr || frameCount <= 0 || !impl_->settings.audio) return false;
    if (!isReadyForMoreMediaData(MediaKind::Audio)) return false;
    const std::size_t count = static_cast<std::size_t>(frameCount) * impl_->settings.audio->channelCount;
    Command command{Command::Type::Audio,
                    nullptr,
                    std::vector<float>(interleaved, interleaved + count),
                    frameCount,
                    presentationTime,
                    nullptr,
                    std::nullopt,
                    {}};
    return impl_->enqueue(std::move(command), MediaKind::Audio);
}

bool MovieWriter::appendAudio(const std::int16_t* interleaved, int frameCount,
                              const MediaTime& presentationTime) {
    if (interleaved == nullptr || frameCount <= 0 || !impl_->settings.audio) return false;
    if (!isReadyForMoreMediaData(MediaKind::Audio)) return false;
    const std::size_t count = static_cast<std::size_t>(frameCount) * impl_->settings.audio->channelCount;
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(interleaved[i]) / 32768.0f;
    Command command{Command::Type::Audio, nullptr, std::move(samples), frameCount,
                    presentationTime,     nullptr, std::nullopt,       {}};
    return impl_->enqueue(std::move(command), MediaKind::Audio);
}

void MovieWriter::markAsFinished(MediaKind kind) {
    std::lock_guard lock(impl_->mutex);
    (kind == MediaKind::Video ? impl_->videoFinished : impl_->audioFinished) = true;
    impl_->wakeEveryone();
}

void MovieWriter::finishWriting(Completion completion) {
    Status current;
    {
        std::lock_guard lock(impl_->mutex);
        current = impl_->status;
        if (current == Status::Writing && !impl_->finishRequested) {
            impl_->finishRequested = true;
            impl_->completion = std::move(completion);
            impl_->queue.push_back(Command{
                Command::Type::Finish, nullptr, {}, 0, MediaTime::invalid(), nullptr, std::nullopt, {}});
            impl_->wakeEveryone();
            return;
        }
    }
    if (completion && current != Status::Writing) completion(current);
}

void MovieWriter::cancelWriting() {
    std::lock_guard lock(impl_->mutex);
    Impl& d = *impl_;
    if (d.committing || d.done) return;
    if (d.status == Status::Unknown) {
        d.status = Status::Cancelled;
        d.done = true;
    } else if (d.status == Status::Writing) {
        d.status = Status::Cancelled;
        d.cancelRequested = true;
        d.queue.clear();
        d.videoPending = d.audioPending = 0;
    }
    d.wakeEveryone();
}

MovieWriter::Status MovieWriter::waitUntilDone() const {
    std::unique_lock lock(impl_->mutex);
    if (impl_->status == Status::Unknown) return Status::Unknown;
    impl_->changed.wait(lock, [&] { return impl_->done; });
    return impl_->status;
}

MovieWriter::Status MovieWriter::status() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->status;
}

std::optional<Error> MovieWriter::error() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->error;
}

void MovieWriter::setFailureHandler(FailureHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->failureHandler = std::move(handler);
}

bool MovieWriter::keptWhatWasWritten() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->kept;
}

}  // namespace zelvo
