#include "capture/AudioProcessingStages.h"

#include "platform/core/Log.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace zelvo {
namespace {

constexpr int kFrameSize = 2048;
constexpr int kHop = 1024;
constexpr int kBins = kFrameSize / 2 + 1;  // DC and Nyquist are bins of their own
constexpr double kOverSubtraction = 1.5;
constexpr float kMagnitudeFloor = 0.001f;
constexpr double kWindowPowerThreshold = 1e-8;

struct TxDeleter {
    void operator()(AVTXContext* context) const { av_tx_uninit(&context); }
};
using TxContextPtr = std::unique_ptr<AVTXContext, TxDeleter>;

struct AvFreeDeleter {
    void operator()(void* memory) const { av_free(memory); }
};
template <typename T>
using AvArray = std::unique_ptr<T[], AvFreeDeleter>;

template <typename T>
AvArray<T> avArray(std::size_t count) {
    return AvArray<T>(static_cast<T*>(av_malloc(count * sizeof(T))));
}

// Magnitudes are kept at twice the plain transform, the scale the noise floor was chosen for.
class SpectralFrame {
public:
    bool valid() const { return forward_ && inverse_ && time_ && spectrum_; }

    SpectralFrame() : time_(avArray<float>(kFrameSize + 2)), spectrum_(avArray<AVComplexFloat>(kBins)) {
        AVTXContext* context = nullptr;
        float scale = 1.0f;
        if (av_tx_init(&context, &forwardFn_, AV_TX_FLOAT_RDFT, 0, kFrameSize, &scale, 0) == 0)
            forward_.reset(context);
        context = nullptr;
        if (av_tx_init(&context, &inverseFn_, AV_TX_FLOAT_RDFT, 1, kFrameSize, &scale, 0) == 0)
            inverse_.reset(context);
    }

    float* time() { return time_.get(); }

    void forward(std::vector<float>& magnitudes, std::vector<float>* phases) {
        forwardFn_(forward_.get(), spectrum_.get(), time_.get(), sizeof(float));
        for (int k = 0; k < kBins; ++k) {
            const AVComplexFloat bin = spectrum_[k];
            magnitudes[k] = 2.0f * std::hypot(bin.re, bin.im);
            if (phases) (*phases)[k] = std::atan2(bin.im, bin.re);
        }
    }

    // Back to samples at the scale of the input frame.
    void inverse(const std::vector<float>& magnitudes, const std::vector<float>& phases) {
        for (int k = 0; k < kBins; ++k) {
            spectrum_[k].re = magnitudes[k] * std::cos(phases[k]);
            spectrum_[k].im = (k == 0 || k == kBins - 1) ? 0.0f : magnitudes[k] * std::sin(phases[k]);
        }
        inverseFn_(inverse_.get(), time_.get(), spectrum_.get(), sizeof(AVComplexFloat));
    }

private:
    TxContextPtr forward_;
    TxContextPtr inverse_;
    av_tx_fn forwardFn_ = nullptr;
    av_tx_fn inverseFn_ = nullptr;
    AvArray<float> time_;
    AvArray<AVComplexFloat> spectrum_;
};

std::vector<float> hannWindow() {
    std::vector<float> w(kFrameSize);
    const double norm = std::sqrt(2.0 / 3.0);
    for (int n = 0; n < kFrameSize; ++n)
        w[n] = static_cast<float>(norm * (1.0 - std::cos(2.0 * std::numbers::pi * n / kFrameSize)));
    return w;
}

void reduceChannel(std::vector<float>& x, double sampleRate, SpectralFrame& frame,
                   const std::vector<float>& w) {
    const std::int64_t count = static_cast<std::int64_t>(x.size());
    std::vector<float> magnitudes(kBins), phases(kBins), noise(kBins, 0.0f);

    const std::int64_t profileLength =
        std::min<std::int64_t>(count, static_cast<std::int64_t>(0.5 * sampleRate));
    const std::int64_t profileFrames = std::max<std::int64_t>(1, (profileLength - kFrameSize) / kHop + 1);
    for (std::int64_t k = 0; k < profileFrames; ++k) {
        const std::int64_t start = k * kHop;
        if (start + kFrameSize > count) break;
        for (int i = 0; i < kFrameSize; ++i) frame.time()[i] = x[start + i] * w[i];
        frame.forward(magnitudes, nullptr);
        for (int b = 0; b < kBins; ++b) noise[b] += magnitudes[b];
    }
    for (float& n : noise) n = static_cast<float>(n / profileFrames * kOverSubtraction);

    std::vector<float> sum(x.size(), 0.0f), weight(x.size(), 0.0f);
    for (std::int64_t start = 0; start + kFrameSize <= count; start += kHop) {
        for (int i = 0; i < kFrameSize; ++i) frame.time()[i] = x[start + i] * w[i];
        frame.forward(magnitudes, &phases);
        for (int b = 0; b < kBins; ++b) magnitudes[b] = std::max(magnitudes[b] - noise[b], kMagnitudeFloor);
        frame.inverse(magnitudes, phases);
        for (int i = 0; i < kFrameSize; ++i) {
            // The inverse returns twice the frame times its length.
            sum[start + i] += frame.time()[i] / (2.0f * kFrameSize) * w[i];
            weight[start + i] += w[i] * w[i];
        }
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (weight[i] > kWindowPowerThreshold) x[i] = sum[i] / weight[i];
    }
}

}  // namespace

void applyNoiseReduction(PlanarAudio& channels, double sampleRate) {
    if (channels.empty() || channels.front().empty()) return;
    SpectralFrame frame;
    if (!frame.valid()) return;
    const std::vector<float> w = hannWindow();
    for (std::vector<float>& channel : channels) reduceChannel(channel, sampleRate, frame, w);
    log("[AudioProcessing] Spectral noise reduction applied (", channels.front().size(), " frames, ",
        channels.size(), " channels)");
}

namespace {

Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    return Biquad{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// Plain high- and low-pass bands do not resonate: Butterworth Q.
constexpr double kButterworthQ = 0.7071067811865476;

}  // namespace

Biquad Biquad::highPass(double frequency, double sampleRate) {
    const double w0 = 2 * std::numbers::pi * frequency / sampleRate;
    const double alpha = std::sin(w0) / (2 * kButterworthQ);
    const double c = std::cos(w0);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::lowPass(double frequency, double sampleRate) {
    const double w0 = 2 * std::numbers::pi * frequency / sampleRate;
    const double alpha = std::sin(w0) / (2 * kButterworthQ);
    const double c = std::cos(w0);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::peaking(double frequency, double bandwidthOctaves, double gainDB, double sampleRate) {
    const double a = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2 * std::numbers::pi * frequency / sampleRate;
    const double alpha =
        std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * bandwidthOctaves * w0 / std::sin(w0));
    const double c = std::cos(w0);
    return normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

void Biquad::process(std::vector<float>& samples) const {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& sample : samples) {
        const double x0 = sample;
        const double y0 = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = y0;
        sample = static_cast<float>(y0);
    }
}

void applyVoiceEqualizer(PlanarAudio& channels, double sampleRate) {
    struct Band {
        enum class Kind { HighPass, Parametric, LowPass } kind;
        double frequency;
        double bandwidthOctaves;
        double gainDB;
    };
    static constexpr Band kBands[] = {
        {Band::Kind::HighPass, 80, 1.0, 0},
        {Band::Kind::Parametric, 3000, 1.5, 2},
        {Band::Kind::LowPass, 12000, 1.0, 0},
    };
    for (const Band& band : kBands) {
        if (band.frequency >= sampleRate / 2) continue;
        Biquad filter;
        switch (band.kind) {
            case Band::Kind::HighPass:
                filter = Biquad::highPass(band.frequency, sampleRate);
                break;
            case Band::Kind::Parametric:
                filter = Biquad::peaking(band.frequency, band.bandwidthOctaves, band.gainDB, sampleRate);
                break;
            case Band::Kind::LowPass:
                filter = Biquad::lowPass(band.frequency, sampleRate);
                break;
        }
        for (std::vector<float>& channel : channels) filter.process(channel);
    }
}

void applyDynamics(PlanarAudio& channels, double sampleRate, const DynamicsParameters& p) {
    if (channels.empty()) return;
    const std::size_t count = channels.front().size();
    const double attack = std::exp(-1.0 / std::max(1.0, p.attackSeconds * sampleRate));
    const double release = std::exp(-1.0 / std::max(1.0, p.releaseSeconds * sampleRate));
    const double ratio = p.headRoomDB > 0 ? std::max(1.0, -p.thresholdDB / p.headRoomDB) : 1.0;
    const double makeup = std::pow(10.0, p.overallGainDB / 20.0);
    double envelope = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double peak = 0;
        for (const std::vector<float>& channel : channels)
            peak = std::max(peak, std::fabs(double(channel[i])));
        const double coefficient = peak > envelope ? attack : release;
        envelope = coefficient * envelope + (1 - coefficient) * peak;
        double gainDB = 0;
        if (envelope > 0) {
            const double level = 20 * std::log10(envelope);
            if (level > p.thresholdDB) {
                gainDB = (p.thresholdDB + (level - p.thresholdDB) / ratio) - level;
            } else if (level < p.expansionThresholdDB) {
                gainDB = (level - p.expansionThresholdDB) * (p.expansionRatio - 1);
            }
        }
        const double gain = std::pow(10.0, gainDB / 20.0) * makeup;
        for (std::vector<float>& channel : channels) channel[i] = static_cast<float>(channel[i] * gain);
    }
}

PlanarAudio widenToStereo(const std::vector<float>& mono, double sampleRate) {
    const std::size_t delay = static_cast<std::size_t>(std::floor(sampleRate * 0.008));
    PlanarAudio out(2);
    out[0] = mono;
    out[1].assign(mono.size(), 0.0f);
    for (std::size_t i = delay; i < mono.size(); ++i) out[1][i] = 0.92f * mono[i - delay];
    return out;
}

std::vector<VoiceLevel> voiceLevels(const float* samples, std::int64_t count, double sampleRate,
                                    double thresholdDB) {
    // Below 50 Hz a 20 ms window would hold no sample and the walk would never end.
    const std::int64_t window =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(sampleRate * 0.02)));
    const float threshold = static_cast<float>(std::pow(10.0, thresholdDB / 20.0));
    std::vector<VoiceLevel> levels;
    levels.reserve(static_cast<std::size_t>((count + window - 1) / window));
    for (std::int64_t start = 0; start < count; start += window) {
        const std::int64_t end = std::min(start + window, count);
        float peak = 0;
        for (std::int64_t i = start; i < end; ++i) peak = std::max(peak, std::fabs(samples[i]));
        levels.push_back({static_cast<double>(start) / sampleRate, peak > threshold});
    }
    return levels;
}

}  // namespace zelvo
