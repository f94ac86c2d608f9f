#include "AudioFixtures.h"

#include <QtCore/QCoreApplication>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>

namespace zelvo::test {

void writeFloatWav(const std::filesystem::path& path, int sampleRate,
                   const std::vector<std::vector<float>>& channels) {
    const std::uint32_t frames = channels.empty() ? 0 : static_cast<std::uint32_t>(channels.front().size());
    const std::uint16_t count = static_cast<std::uint16_t>(channels.size());
    const std::uint32_t dataBytes = frames * count * 4;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(3);  // IEEE float
    put16(count);
    put32(static_cast<std::uint32_t>(sampleRate));
    put32(static_cast<std::uint32_t>(sampleRate) * count * 4);
    put16(static_cast<std::uint16_t>(count * 4));
    put16(32);
    tag("data");
    put32(dataBytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (const auto& channel : channels) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &channel[f], 4);
            put32(bits);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<float> tone(double frequency, double amplitude, int sampleRate, std::int64_t frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (std::int64_t i = 0; i < frames; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / sampleRate));
    return out;
}

std::vector<float> noise(double amplitude, std::int64_t frames, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(static_cast<float>(-amplitude),
                                                       static_cast<float>(amplitude));
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (float& v : out) v = distribution(generator);
    return out;
}

double rms(const float* samples, std::int64_t count) {
    double sum = 0;
    for (std::int64_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / count) : 0;
}

double toneAmplitude(const float* samples, std::int64_t count, double frequency, int sampleRate) {
    double re = 0, im = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * i / sampleRate;
        re += samples[i] * std::cos(phase);
        im += samples[i] * std::sin(phase);
    }
    return count > 0 ? 2 * std::hypot(re, im) / count : 0;
}

AudioStreamInfo probeAudio(const std::filesystem::path& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open");
    AudioStreamInfo info;
    bool found = false;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVCodecParameters* p = context->streams[i]->codecpar;
            if (p->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            info.codec = avcodec_get_name(p->codec_id);
            info.sampleRate = p->sample_rate;
            info.channels = p->ch_layout.nb_channels;
            info.bitRate = p->bit_rate;
            info.durationSeconds = context->duration > 0 ? double(context->duration) / AV_TIME_BASE : 0;
            found = true;
            break;
        }
    }
    avformat_close_input(&context);
    if (!found) throw std::runtime_error("no audio stream");
    return info;
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "zelvo-capture-tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

}  // namespace zelvo::test
