#include "DecodedMedia.h"

#include "platform/media/FFmpegHandles.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <stdexcept>

namespace zelvo::decoded {

namespace {

void check(int rc, const char* what) {
    if (rc < 0) throw std::runtime_error(std::string("decode: ") + what + ": " + ff::errorText(rc));
}

struct InputDeleter {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};

std::string fourcc(std::uint32_t tag) {
    if (tag == 0) return {};
    std::string text;
    for (int i = 0; i < 4; ++i) text += static_cast<char>((tag >> (8 * i)) & 0xff);
    return text;
}

// Encoders' and decoders' statistics would bury the test output.
const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);

}  // namespace

Media decode(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    check(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), "open");
    std::unique_ptr<AVFormatContext, InputDeleter> input(raw);
    check(avformat_find_stream_info(input.get(), nullptr), "stream info");

    Media media;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(input->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        media.metadata[entry->key] = entry->value;
    }
    if (media.metadata.count("major_brand")) media.majorBrand = media.metadata["major_brand"];
    if (input->duration != AV_NOPTS_VALUE) media.durationSeconds = input->duration / double(AV_TIME_BASE);

    std::vector<ff::CodecContextPtr> decoders(input->nb_streams);
    int audioIndex = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const AVCodecParameters* par = st->codecpar;
        Stream s;
        s.video = par->codec_type == AVMEDIA_TYPE_VIDEO;
        s.codec = avcodec_get_name(par->codec_id);
        s.tag = fourcc(par->codec_tag);
        s.profile = par->profile;
        s.width = par->width;
        s.height = par->height;
        s.frameRateNumerator = st->avg_frame_rate.num;
        s.frameRateDenominator = st->avg_frame_rate.den;
        s.sampleRate = par->sample_rate;
        s.channels = par->ch_layout.nb_channels;
        if (s.video) {
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
            s.pixelFormat = name ? name : "";
        }
        media.streams.push_back(s);
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (audioIndex >= 0) continue;
            audioIndex = static_cast<int>(i);
        }
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (codec == nullptr) throw std::runtime_error("decode: no decoder");
        decoders[i].reset(avcodec_alloc_context3(codec));
        check(avcodec_parameters_to_context(decoders[i].get(), par), "parameters");
        decoders[i]->pkt_timebase = st->time_base;
        check(avcodec_open2(decoders[i].get(), codec, nullptr), "open decoder");
    }
    if (audioIndex >= 0) {
        media.audioChannels = input->streams[audioIndex]->codecpar->ch_layout.nb_channels;
        media.audioSampleRate = input->streams[audioIndex]->codecpar->sample_rate;
    }

    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    bool firstAudio = true;
    auto receive = [&](unsigned index) {
        AVCodecContext* dec = decoders[index].get();
        const AVRational tb = input->streams[index]->time_base;
        for (;;) {
            const int rc = avcodec_receive_frame(dec, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            check(rc, "receive");
            if (dec->codec_type == AVMEDIA_TYPE_VIDEO) {
                auto pixels = PixelBuffer::create(frame->width, frame->height);
                SwsContext* sws = sws_getContext(
                    frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
                const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
                if (frame->colorspace == AVCOL_SPC_BT709) {
                    sws_setColorspaceDetails(sws, bt709, frame->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0,
                                             1 << 16, 1 << 16);
                }
                std::uint8_t* dst[4] = {pixels->data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {static_cast<int>(pixels->bytesPerRow()), 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                sws_freeContext(sws);
                Picture picture;
                picture.pixels = pixels;
                picture.time = frame->best_effort_timestamp * av_q2d(tb);
                picture.duration = frame->pkt_duration * av_q2d(tb);
                picture.keyFrame = frame->key_frame != 0;
                media.pictures.push_back(picture);
            } else {
                if (firstAudio && frame->pts != AV_NOPTS_VALUE) media.audioStart = frame->pts * av_q2d(tb);
                firstAudio = false;
                const int channels = frame->ch_layout.nb_channels;
                for (int i = 0; i < frame->nb_samples; ++i) {
                    for (int c = 0; c < channels; ++c) {
                        float v = 0;
                        if (frame->format == AV_SAMPLE_FMT_FLTP)
                            v = reinterpret_cast<const float*>(frame->data[c])[i];
                        else if (frame->format == AV_SAMPLE_FMT_FLT)
                            v = reinterpret_cast<const float*>(frame->data[0])[i * channels + c];
                        else if (frame->format == AV_SAMPLE_FMT_S16P)
                            v = reinterpret_cast<const std::int16_t*>(frame->data[c])[i] / 32768.0f;
                        else if (frame->format == AV_SAMPLE_FMT_S16)
                            v = reinterpret_cast<const std::int16_t*>(frame->data[0])[i * channels + c] /
                                32768.0f;
                        media.audio.push_back(v);
                    }
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const unsigned index = static_cast<unsigned>(packet->stream_index);
        if (index < decoders.size() && decoders[index]) {
            check(avcodec_send_packet(decoders[index].get(), packet.get()), "send");
            receive(index);
        }
        av_packet_unref(packet.get());
    }
    for (unsigned i = 0; i < decoders.size(); ++i) {
        if (!decoders[i]) continue;
        avcodec_send_packet(decoders[i].get(), nullptr);
        receive(i);
    }
    return media;
}

double rms(const std::vector<float>& samples, int channels, int channel, std::size_t first,
           std::size_t count) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const std::size_t at = i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel);
        if (at >= samples.size()) break;
        sum += double(samples[at]) * samples[at];
        ++n;
    }
    return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

}  // namespace zelvo::decoded
