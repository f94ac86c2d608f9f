#include "platform/media/GifWriter.h"

#include "platform/media/FFmpegHandles.h"
#include "platform/media/PartialFile.h"
#include "platform/media/WriterError.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <libimagequant.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <optional>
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

}  // namespace

struct GifWriter::Impl {
    GifWriterSettings settings;
    std::string destinationName;
    mutable std::mutex mutex;
    bool cancelled = false;
    bool finished = false;
    std::optional<PartialFile> file;
    OutputContextPtr output;
    ff::CodecContextPtr codec;
    AVStream* stream = nullptr;
    ff::PacketPtr packet;
    ff::FramePtr indexed;
    std::vector<std::uint8_t> rgba;
    LiqAttrPtr attr;
    int width = 0;
    int height = 0;
    int frames = 0;
    double elapsedSeconds = 0;   // exact sum of the delays so far
    std::int64_t elapsedCs = 0;  // where the next frame starts, in hundredths
    std::int64_t lastDurationCs = 0;

    std::string quotedName() const { return "\"" + destinationName + "\""; }

    void fail() noexcept {
        codec.reset();
        output.reset();
        if (file) file->discard();
        file.reset();
    }

    void checkUsable() const {
        if (cancelled) throw writerError(WriterErrorCode::Cancelled, "The GIF was cancelled.");
        if (finished || !file)
            throw writerError(WriterErrorCode::WriteFailed, "The GIF is no longer being written.");
    }

    void open(int frameWidth, int frameHeight) {
        width = frameWidth;
        height = frameHeight;
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "gif", nullptr);
        if (rc < 0 || raw == nullptr)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "No GIF muxer", rc);
        output.reset(raw);
        output->pb = file->io();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (encoder == nullptr)
            throw writerError(WriterErrorCode::EncoderUnavailable, "The GIF encoder is not available.");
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
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::EncoderUnavailable, "The GIF stream could not be set up",
                                    rc);
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "loop", settings.loopCount, 0);
        rc = avformat_write_header(output.get(), &options);
        av_dict_free(&options);
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The GIF " + quotedName() + " could not be started", rc);
        packet = ff::makePacket();
        indexed = ff::makeFrame();
        indexed->format = AV_PIX_FMT_PAL8;
        indexed->width = width;
        indexed->height = height;
        if (av_frame_get_buffer(indexed.get(), 0) < 0) throw std::bad_alloc();
        attr.reset(liq_attr_create());
        if (!attr) throw std::bad_alloc();
        liq_set_speed(attr.get(), settings.speed);
        liq_set_quality(attr.get(), settings.minimumQuality, settings.maximumQuality);
    }

    // Chooses this frame's palette and maps its pixels to it.
    void quantize(const PixelBuffer& frame) {
        toStraightRgba(frame, rgba);
        LiqImagePtr image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
        if (!image) throw writerError(WriterErrorCode::EncodeFailed, "The GIF frame could not be prepared.");
        liq_result* rawResult = nullptr;
        if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK || rawResult == nullptr) {
            throw writerError(WriterErrorCode::EncodeFailed, "No palette could be chosen for the GIF frame.");
        }
        LiqResultPtr result(rawResult);
        liq_set_dithering_level(result.get(), settings.dithering);
        if (av_frame_make_writable(indexed.get()) < 0) throw std::bad_alloc();
        std::vector<unsigned char*> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] = indexed->data[0] + y * indexed->linesize[0];
        if (liq_write_remapped_image_rows(result.get(), image.get(), rows.data()) != LIQ_OK) {
            throw writerError(WriterErrorCode::EncodeFailed,
                              "The GIF frame could not be mapped to its palette.");
        }
        const liq_palette* palette = liq_get_palette(result.get());
        auto* entries = reinterpret_cast<std::uint32_t*>(indexed->data[1]);
        for (unsigned i = 0; i < 256; ++i) {
            if (i < palette->count) {
                const liq_color& c = palette->entries[i];
                entries[i] =
                    std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
            } else {
                entries[i] = 0xff000000u;  // unused, opaque so it is never taken for transparency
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
            if (rc < 0)
                throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                        "The GIF " + quotedName() + " could not be written", rc);
        }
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
        quantize(frame);
        // The frame ends at the rounded exact end time; what rounding took from one frame the next gets.
        elapsedSeconds += delaySeconds;
        const std::int64_t endCs =
            std::max(elapsedCs + 1, static_cast<std::int64_t>(std::llround(elapsedSeconds * kCentiseconds)));
        indexed->pts = elapsedCs;
        lastDurationCs = endCs - elapsedCs;
        elapsedCs = endCs;
        write(indexed.get());
        ++frames;
    }

    void end() {
        if (frames == 0) throw writerError(WriterErrorCode::WriteFailed, "A GIF needs at least one frame.");
        write(nullptr);
        // The muxer holds the last frame back until the trailer; give it that frame's own delay.
        av_opt_set_int(output->priv_data, "final_delay", lastDurationCs, 0);
        const int rc = av_write_trailer(output.get());
        if (rc < 0)
            throw ffmpegWriterError(WriterErrorCode::WriteFailed,
                                    "The GIF " + quotedName() + " could not be finished", rc);
        codec.reset();
        output.reset();
        file->commit();
        file.reset();
        finished = true;
    }
};

GifWriter::GifWriter(std::filesystem::path destination, GifWriterSettings settings) : impl_(new Impl) {
    if (settings.loopCount < 0 || settings.loopCount > 65535 || settings.speed < 1 || settings.speed > 10 ||
        !(settings.dithering >= 0 && settings.dithering <= 1) || settings.minimumQuality < 0 ||
        settings.maximumQuality > 100 || settings.minimumQuality > settings.maximumQuality) {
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
