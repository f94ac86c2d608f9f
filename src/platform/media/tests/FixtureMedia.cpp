#include "FixtureMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace zelvo::fixture {

namespace {

void check(int rc, const char* what) {
    if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        throw std::runtime_error(std::string("fixture: ") + what + ": " + text);
    }
}

struct CodecFree {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFree {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct OutputFree {
    void operator()(AVFormatContext* p) const {
        if (p->pb != nullptr && !(p->oformat->flags & AVFMT_NOFILE)) avio_closep(&p->pb);
        avformat_free_context(p);
    }
};

using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

struct Encoder {
    CodecPtr codec;
    AVStream* stream = nullptr;
};

void drain(AVFormatContext* out, Encoder& enc, AVFrame* frame) {
    check(avcodec_send_frame(enc.codec.get(), frame), "send frame");
    PacketPtr packet(av_packet_alloc());
    for (;;) {
        const int rc = avcodec_receive_packet(enc.codec.get(), packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        check(rc, "receive packet");
        av_packet_rescale_ts(packet.get(), enc.codec->time_base, enc.stream->time_base);
        packet->stream_index = enc.stream->index;
        check(av_interleaved_write_frame(out, packet.get()), "write packet");
    }
}

struct VideoChoice {
    VideoCodec codec;
    const char* encoder;
    AVPixelFormat format;
};

constexpr VideoChoice kVideoChoices[] = {
    {VideoCodec::Mjpeg, "mjpeg", AV_PIX_FMT_YUVJ444P},
    {VideoCodec::H264, "libx264", AV_PIX_FMT_YUV420P},
    {VideoCodec::Png, "png", AV_PIX_FMT_RGBA},
};

}  // namespace

TestFolder::TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("fixture: mkdtemp failed");
    path_ = pattern;
}

TestFolder::~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("fixture: cannot write " + path.string());
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void cutMediaData(const std::filesystem::path& path, double fraction) {
    std::vector<std::uint8_t> bytes = readBytes(path);
    const std::string tag = "mdat";
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    if (at == bytes.end()) throw std::runtime_error("no media data in " + path.string());
    const auto data = static_cast<std::size_t>(at - bytes.begin()) + tag.size();
    bytes.resize(data + static_cast<std::size_t>(static_cast<double>(bytes.size() - data) * fraction));
    writeBytes(path, bytes);
}

std::uint32_t frameColour(int index) {
    const auto level = [](int nibble) { return static_cast<std::uint32_t>(nibble * 16 + 8); };
    return 0xff000000u | level((index >> 8) & 15) << 16 | level((index >> 4) & 15) << 8 | level(index & 15);
}

int frameIndexOfColour(std::uint32_t argb) {
    const auto nibble = [](std::uint32_t c) { return static_cast<int>(std::min<std::uint32_t>(c / 16, 15)); };
    return nibble((argb >> 16) & 0xff) << 8 | nibble((argb >> 8) & 0xff) << 4 | nibble(argb & 0xff);
}

void writeMovie(const std::filesystem::path& path, const MovieSpec& spec) {
    av_log_set_level(AV_LOG_ERROR);  // encoders' statistics would bury the test output
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, spec.container.c_str(), path.c_str()), "output");
    std::unique_ptr<AVFormatContext, OutputFree> out(raw);

    Encoder video;
    const VideoChoice* choice = nullptr;
    for (const VideoChoice& c : kVideoChoices)
        if (c.codec == spec.video) choice = &c;
    if (choice != nullptr) {
        const AVCodec* codec = avcodec_find_encoder_by_name(choice->encoder);
        if (codec == nullptr) throw std::runtime_error("fixture: no encoder");
        video.codec.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = video.codec.get();
        c->width = spec.width;
        c->height = spec.height;
        c->pix_fmt = choice->format;
        c->time_base = AVRational{1, spec.fps};
        c->framerate = AVRational{spec.fps, 1};
        c->gop_size = spec.keyInterval;
        c->max_b_frames = spec.bFrames;
        if (spec.video == VideoCodec::Mjpeg) {
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = FF_QP2LAMBDA * 2;
            c->color_range = AVCOL_RANGE_JPEG;
        }
        if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* opts = nullptr;
        if (spec.video == VideoCodec::H264) {
            av_dict_set(&opts, "preset", "ultrafast", 0);
            // Lossless coding predicts from one side only; pictures from both sides need a (fine) quantiser.
            av_dict_set(&opts, "qp", spec.bFrames > 0 ? "10" : "0", 0);
        }
        const int rc = avcodec_open2(c, codec, &opts);
        av_dict_free(&opts);
        check(rc, "open video encoder");
        video.stream = avformat_new_stream(out.get(), nullptr);
        check(avcodec_parameters_from_context(video.stream->codecpar, c), "video parameters");
        video.stream->time_base = c->time_base;
        video.stream->avg_frame_rate = c->framerate;
        if (spec.rotationDegrees != 0) {
            auto* matrix = reinterpret_cast<std::int32_t*>(
                av_stream_new_side_data(video.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
            // FFmpeg counts the angle the other way round from the clockwise turn a phone records.
            av_display_rotation_set(matrix, spec.rotationDegrees);
        }
    }

    std::vector<Encoder> audio;
    for (std::size_t i = 0; i < spec.audio.size(); ++i) {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        Encoder enc;
        enc.codec.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = enc.codec.get();
        c->sample_rate = 48000;
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = 128000;
        c->time_base = AVRational{1, 48000};
        if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(c, codec, nullptr), "open audio encoder");
        enc.stream = avformat_new_stream(out.get(), nullptr);
        check(avcodec_parameters_from_context(enc.stream->codecpar, c), "audio parameters");
        enc.stream->time_base = c->time_base;
        audio.push_back(std::move(enc));
    }

    check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), "open file");
    AVDictionary* muxerOptions = nullptr;
    if (spec.indexFirst) av_dict_set(&muxerOptions, "movflags", "faststart", 0);
    const int header = avformat_write_header(out.get(), &muxerOptions);
    av_dict_free(&muxerOptions);
    check(header, "header");

    const double seconds = spec.audioSeconds >= 0 ? spec.audioSeconds
                           : choice != nullptr    ? static_cast<double>(spec.frameCount) / spec.fps
                                                  : 0.0;
    const std::int64_t totalSamples = std::llround(seconds * 48000);
    std::vector<std::int64_t> samplesDone(audio.size(), 0);
    int framesDone = choice != nullptr ? 0 : spec.frameCount;

    FramePtr bgra(av_frame_alloc());
    std::unique_ptr<SwsContext, SwsFree> sws;
    if (choice != nullptr) {
        bgra->format = AV_PIX_FMT_BGRA;
        bgra->width = spec.width;
        bgra->height = spec.height;
        check(av_frame_get_buffer(bgra.get(), 0), "bgra buffer");
        sws.reset(sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGRA, spec.width, spec.height,
                                 choice->format, SWS_POINT, nullptr, nullptr, nullptr));
    }

    for (;;) {
        // Next packet in time order: video frame k at k/fps, audio chunk at its first sample.
        double nextVideo =
            framesDone < spec.frameCount ? static_cast<double>(framesDone) / spec.fps : INFINITY;
        std::size_t nextTrack = audio.size();
        double nextAudio = INFINITY;
        for (std::size_t i = 0; i < audio.size(); ++i) {
            if (samplesDone[i] >= totalSamples) continue;
            const double t = static_cast<double>(samplesDone[i]) / 48000;
            if (t < nextAudio) nextAudio = t, nextTrack = i;
        }
        if (std::isinf(nextVideo) && std::isinf(nextAudio)) break;
        if (nextVideo <= nextAudio) {
            check(av_frame_make_writable(bgra.get()), "writable");
            const std::uint32_t colour = (frameColour(spec.firstIndex + framesDone) & 0x00ffffffu) |
                                         static_cast<std::uint32_t>(spec.alpha & 0xff) << 24;
            for (int y = 0; y < spec.height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(bgra->data[0] + y * bgra->linesize[0]);
                for (int x = 0; x < spec.width; ++x)
                    row[x] = spec.markCorner && x < 8 && y < 8 ? 0xffffffffu : colour;
            }
            FramePtr frame(av_frame_alloc());
            frame->format = choice->format;
            frame->width = spec.width;
            frame->height = spec.height;
            check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
            sws_scale(sws.get(), bgra->data, bgra->linesize, 0, spec.height, frame->data, frame->linesize);
            frame->pts = framesDone;
            drain(out.get(), video, frame.get());
            ++framesDone;
        } else {
            Encoder& enc = audio[nextTrack];
            const ToneTrack& tone = spec.audio[nextTrack];
            const int n = static_cast<int>(
                std::min<std::int64_t>(enc.codec->frame_size, totalSamples - samplesDone[nextTrack]));
            FramePtr frame(av_frame_alloc());
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = 48000;
            frame->nb_samples = n;
            av_channel_layout_default(&frame->ch_layout, 2);
            check(av_frame_get_buffer(frame.get(), 0), "audio buffer");
            for (int s = 0; s < n; ++s) {
                const double t = static_cast<double>(samplesDone[nextTrack] + s) / 48000;
                const float v = static_cast<float>(tone.amplitude * std::sin(2 * M_PI * tone.frequency * t));
                reinterpret_cast<float*>(frame->data[0])[s] = v;
                reinterpret_cast<float*>(frame->data[1])[s] = v;
            }
            frame->pts = samplesDone[nextTrack];
            drain(out.get(), enc, frame.get());
            samplesDone[nextTrack] += n;
        }
    }
    if (choice != nullptr) drain(out.get(), video, nullptr);
    for (Encoder& enc : audio) drain(out.get(), enc, nullptr);
    check(av_write_trailer(out.get()), "trailer");
}

void writeWav(const std::filesystem::path& path, int sampleRate, int channels, double seconds,
              double frequency, double amplitude) {
    const auto frames = static_cast<std::uint32_t>(std::llround(seconds * sampleRate));
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double v = amplitude * std::sin(2 * M_PI * frequency * f / sampleRate);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
        for (int c = 0; c < channels; ++c) samples.push_back(s);
    }
    writeWav(path, sampleRate, channels, samples);
}

void writeWav(const std::filesystem::path& path, int sampleRate, int channels,
              std::span<const std::int16_t> samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> bytes;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(sampleRate));
    put32(static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (const std::int16_t s : samples) put16(static_cast<std::uint16_t>(s));
    writeBytes(path, bytes);
}

}  // namespace zelvo::fixture
