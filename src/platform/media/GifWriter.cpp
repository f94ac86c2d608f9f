#include "platform/media/GifWriter.h"

#include "platform/media/FFmpegHandles.h"
#include "platform/media/PartialFile.h"
#include "platform/media/WriterError.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelvo {

namespace {

struct LiqAttrDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageDeleter {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultDeleter {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
using LiqAttrPtr = std::unique_ptr<liq_attr, LiqAttrDeleter>;
using LiqImagePtr = std::unique_ptr<liq_image, LiqImageDeleter>;
using LiqResultPtr = std::unique_ptr<liq_result, LiqResultDeleter>;

constexpr int kCentiseconds = 100;
constexpr int kMaxDimension = 65535;  // the format's 16-bit sizes
constexpr int kMaxThreads = 4;

using Palette = std::array<std::uint32_t, 256>;  // 0xAARRGGBB, as FFmpeg's PAL8 frames hold it

// Straight RGBA, the order libimagequant reads.
void toStraightRgba(const PixelBuffer& frame, std::vector<std::uint8_t>& out) {
    const int width = frame.width();
    out.resize(static_cast<std::size_t>(width) * frame.height() * 4);
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* in = frame.row(y);
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4, o += 4) {
            const unsigned a = in[3];
            if (a == 255 || a == 0) {
                o[0] = in[2];
                o[1] = in[1];
                o[2] = in[0];
            } else {
                o[0] = static_cast<std::uint8_t>(std::min(255u, (in[2] * 255u + a / 2) / a));
                o[1] = static_cast<std::uint8_t>(std::min(255u, (in[1] * 255u + a / 2) / a));
                o[2] = static_cast<std::uint8_t>(std::min(255u, (in[0] * 255u + a / 2) / a));
            }
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
}

// One frame on its way through the writer: pixels in, palette and indices out.
struct Job {
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> indices;
    Palette palette{};
    std::int64_t pts = 0;
    bool done = false;
    std::optional<Error> error;
};

}  // namespace

struct GifWriter::Impl {
    GifWriterSettings settings;
    std::string destinationName;
    mutable std::mutex mutex;  // the owner's calls and cancel()
    bool cancelled = false;
    bool finished = false;
    std::optional<PartialFile> file;
    OutputContextPtr output;
    ff::CodecContextPtr codec;
    AVStream* stream = nullptr;
    ff::PacketPtr packet;
    ff::FramePtr indexed;
    int width = 0;
    int height = 0;
    int frames = 0;
    double elapsedSeconds = 0;   // exact sum of the delays so far
    std::int64_t elapsedCs = 0;  // where the next frame starts, in hundredths
    std::int64_t lastDurationCs = 0;
    Palette firstPalette{};
    bool previousOnFirstPalette = false;
    int encoded = 0;

    // The quantizing pool; `jobs` holds the frames in order, the oldest first.
    std::mutex poolMutex;
    std::condition_variable poolChanged;
    std::deque<std::shared_ptr<Job>> jobs;
    std::deque<std::shared_ptr<Job>> waiting;  // not yet taken by a worker
    bool stopping = false;
    std::vector<std::thread> workers;
    int threadCount = 1;

    ~Impl() { stopWorkers(); }

    std::string quotedName() const { return "\"" + destinationName + "\""; }

    void stopWorkers() {
        {
            std::lock_guard lock(poolMutex);
            stopping = true;
            waiting.clear();
        }
        poolChanged.notify_all();
        for (auto& worker : workers) worker.join();
        workers.clear();
    }

    void fail() noexcept {
        stopWorkers();
        jobs.clear();
        codec.reset();
        output.reset();
        if (file) file->discard();
        file.reset();
    }

    void checkUsable() const {
        if (cancelled) throw writerError(WriterErrorCode::Cancelled, "The GIF was cancelled.");
        if (finished || !file) {
            throw writerError(WriterErrorCode::WriteFailed, "The GIF is no longer being written.");
        }
    }

    void open(int frameWidth, int frameHeight) {
        width = frameWidth;
        height = frameHeight;
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "gif", nullptr);
        if (rc < 0 || raw == nullptr) {
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "No GIF muxer", rc);
        }
        output.reset(raw);
        output->pb = file->io();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (encoder == nullptr) {
            throw writerError(WriterErrorCode::EncoderUnavailable, "The GIF encoder is not available.");
        }
        codec.reset(avcodec_alloc_context3(encoder));
        if (!codec) throw std::bad_alloc();
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = AV_PIX_FMT_PAL8;
        codec->time_base = AVRational{1, kCentiseconds};
        rc = avcodec_open2(codec.get(), encoder, nullptr);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "The GIF encoder could not start",
                                    rc);
        stream = avformat_new_stream(output.get(), nullptr);
        if (stream == nullptr) throw std::bad_alloc();
        stream->time_base = codec->time_base;
        rc = avcodec_parameters_from_context(stream->codecpar, codec.get());
        if (rc < 0) {
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "The GIF stream could not be set up",
                                    rc);
        }
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "loop", settings.loopCount, 0);
        rc = avformat_write_header(output.get(), &options);
        av_dict_free(&options);
        if (rc < 0) {
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The GIF " + quotedName() + " could not be started", rc);
        }
        packet = ff::makePacket();
        indexed = ff::makeFrame();
        indexed->format = AV_PIX_FMT_PAL8;
        indexed->width = width;
        indexed->height = height;
        if (av_frame_get_buffer(indexed.get(), 0) < 0) throw std::bad_alloc();
        startWorkers();
    }

    void startWorkers() {
        threadCount = settings.quantizingThreads > 0
                          ? settings.quantizingThreads
                          : static_cast<int>(
                                std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxThreads)));
        for (int i = 0; i < threadCount; ++i) workers.emplace_back([this] { work(); });
    }

    // A worker: takes the oldest waiting frame and chooses its palette.
    void work() {
        // Parallel over frames already; libimagequant's own OpenMP teams would only oversubscribe.
        omp_set_num_threads(1);
        LiqAttrPtr attr(liq_attr_create());
        if (attr) {
            liq_set_speed(attr.get(), settings.speed);
            liq_set_max_colors(attr.get(), settings.maximumColours);
        }
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(poolMutex);
                poolChanged.wait(lock, [&] { return stopping || !waiting.empty(); });
                if (stopping) return;
                job = waiting.front();
                waiting.pop_front();
            }
            std::optional<Error> failure;
            try {
                if (!attr) throw std::bad_alloc();
                quantize(attr.get(), *job);
            } catch (const Error& e) {
                failure = e;
            } catch (const std::bad_alloc&) {
                failure = writerError(WriterErrorCode::EncodeFailed, "Out of memory while writing the GIF.");
            }
            {
                std::lock_guard lock(poolMutex);
                job->error = std::move(failure);
                job->done = true;
                job->rgba = {};
            }
            poolChanged.notify_all();
        }
    }

    void quantize(liq_attr* attr, Job& job) const {
        LiqImagePtr image(liq_image_create_rgba(attr, job.rgba.data(), width, height, 0));
        if (!image) throw writerError(WriterErrorCode::EncodeFailed, "The GIF frame could not be prepared.");
        liq_result* raw = nullptr;
        if (liq_image_quantize(image.get(), attr, &raw) != LIQ_OK || raw == nullptr) {
            throw writerError(WriterErrorCode::EncodeFailed, "No palette could be chosen for a GIF frame.");
        }
        LiqResultPtr result(raw);
        liq_set_dithering_level(result.get(), settings.dithering);
        job.indices.resize(static_cast<std::size_t>(width) * height);
        if (liq_write_remapped_image(result.get(), image.get(), job.indices.data(), job.indices.size()) !=
            LIQ_OK) {
            throw writerError(WriterErrorCode::EncodeFailed,
                              "A GIF frame could not be mapped to its palette.");
        }
        const liq_palette* palette = liq_get_palette(result.get());
        for (unsigned i = 0; i < 256; ++i) {
            if (i < palette->count) {
                const liq_color& c = palette->entries[i];
                job.palette[i] =
                    std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
            } else {
                job.palette[i] = 0xff000000u;  // unused, opaque so it is never taken for transparency
            }
        }
    }

    void write(const AVFrame* frame) {
        int rc = avcodec_send_frame(codec.get(), frame);
        if (rc < 0) throw ffmpegWriterError(WriterErrorCode::EncodeFailed, "GIF encoding failed", rc);
        for (;;) {
            rc = avcodec_receive_packet(codec.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) throw ffmpegWriterError(WriterErrorCode::EncodeFailed, "GIF encoding failed", rc);
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            rc = av_interleaved_write_frame(output.get(), packet.get());
            if (rc < 0) {
                throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                        "The GIF " + quotedName() + " could not be written", rc);
            }
        }
    }

    // Encodes the finished frames in order, waiting while more than `limit` frames are in flight.
    void encodeReady(std::size_t limit) {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(poolMutex);
                if (jobs.empty()) return;
                if (!jobs.front()->done) {
                    if (jobs.size() <= limit) return;
                    poolChanged.wait(lock, [&] { return jobs.front()->done; });
                }
                job = jobs.front();
                jobs.pop_front();
            }
            if (job->error) throw *job->error;
            encode(*job);
        }
    }

    void encode(Job& job) {
        if (encoded == 0) firstPalette = job.palette;
        const bool onFirstPalette = job.palette == firstPalette;
        if (onFirstPalette && !previousOnFirstPalette && encoded > 0) {
            // A frame whose palette equals the file's global one (the first frame's) is compared by
            // index with the frame before; after a frame on another palette that would mix colours
            // up. An alpha of 254 keeps the colours but makes the palette a local one.
            job.palette[0] = (job.palette[0] & 0x00ffffffu) | 0xfe000000u;
        }
        previousOnFirstPalette = onFirstPalette;
        if (av_frame_make_writable(indexed.get()) < 0) throw std::bad_alloc();
        for (int y = 0; y < height; ++y) {
            std::copy_n(job.indices.data() + static_cast<std::size_t>(y) * width, width,
                        indexed->data[0] + y * indexed->linesize[0]);
        }
        std::copy(job.palette.begin(), job.palette.end(), reinterpret_cast<std::uint32_t*>(indexed->data[1]));
        indexed->pts = job.pts;
        write(indexed.get());
        ++encoded;
    }

    void add(const PixelBuffer& frame, double delaySeconds) {
        if (!(delaySeconds > 0) || !std::isfinite(delaySeconds)) {
            throw writerError(WriterErrorCode::InvalidSettings, "A GIF frame needs a delay above zero.");
        }
        if (frames == 0) {
            if (frame.width() > kMaxDimension || frame.height() > kMaxDimension) {
                throw writerError(WriterErrorCode::InvalidSettings, "The frame is too large for a GIF.");
            }
            open(frame.width(), frame.height());
        } else if (frame.width() != width || frame.height() != height) {
            throw writerError(WriterErrorCode::InvalidSettings,
                              "A GIF frame of " + std::to_string(frame.width()) + "x" +
                                  std::to_string(frame.height()) + " does not match the first frame's " +
                                  std::to_string(width) + "x" + std::to_string(height) + ".");
        }
        auto job = std::make_shared<Job>();
        toStraightRgba(frame, job->rgba);
        // The frame ends at the rounded exact end time; what rounding took from one frame the next gets.
        elapsedSeconds += delaySeconds;
        const std::int64_t endCs =
            std::max(elapsedCs + 1, static_cast<std::int64_t>(std::llround(elapsedSeconds * kCentiseconds)));
        job->pts = elapsedCs;
        lastDurationCs = endCs - elapsedCs;
        elapsedCs = endCs;
        {
            std::lock_guard lock(poolMutex);
            jobs.push_back(job);
            waiting.push_back(job);
        }
        poolChanged.notify_all();
        ++frames;
        encodeReady(static_cast<std::size_t>(2 * threadCount));
    }

    void end() {
        if (frames == 0) throw writerError(WriterErrorCode::WriteFailed, "A GIF needs at least one frame.");
        encodeReady(0);
        stopWorkers();
        write(nullptr);
        // The muxer holds the last frame back until the trailer; give it that frame's own delay.
        av_opt_set_int(output->priv_data, "final_delay", lastDurationCs, 0);
        const int rc = av_write_trailer(output.get());
        if (rc < 0) {
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The GIF " + quotedName() + " could not be finished", rc);
        }
        codec.reset();
        output.reset();
        file->commit();
        file.reset();
        finished = true;
    }
};

GifWriter::GifWriter(std::filesystem::path destination, GifWriterSettings settings) : impl_(new Impl) {
    if (settings.loopCount < 0 || settings.loopCount > 65535 || settings.speed < 1 || settings.speed > 10 ||
        !(settings.dithering >= 0 && settings.dithering <= 1) || settings.maximumColours < 2 ||
        settings.maximumColours > 256 || settings.quantizingThreads < 0) {
        throw writerError(WriterErrorCode::InvalidSettings, "The GIF settings are out of range.");
    }
    impl_->settings = settings;
    impl_->destinationName = destination.filename().string();
    impl_->file.emplace(PartialFile::create(destination));
}

GifWriter::~GifWriter() { cancel(); }

void GifWriter::addFrame(const PixelBuffer& frame, double delaySeconds) {
    std::lock_guard lock(impl_->mutex);
    impl_->checkUsable();
    try {
        impl_->add(frame, delaySeconds);
    } catch (const Error& e) {
        // A bad argument leaves the file usable; anything else ends it.
        if (e.code() != static_cast<int>(WriterErrorCode::InvalidSettings)) impl_->fail();
        throw;
    } catch (const std::bad_alloc&) {
        impl_->fail();
        throw;
    }
}

void GifWriter::finish() {
    std::lock_guard lock(impl_->mutex);
    impl_->checkUsable();
    try {
        impl_->end();
    } catch (...) {
        impl_->fail();
        throw;
    }
}

void GifWriter::cancel() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->finished) return;
    impl_->cancelled = true;
    impl_->fail();
}

int GifWriter::frameCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frames;
}

}  // namespace zelvo
