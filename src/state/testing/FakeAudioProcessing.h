#pragma once
// Audio processing and waveform reading whose results the test sets; each call is written down,
// and a latch can hold the processing. Thread: the test's thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "state/AudioProcessing.h"
#include "state/WaveformSource.h"
#include "state/testing/Latch.h"

namespace zelvo::testing {

class FakeAudioProcessing final : public AudioProcessing {
public:
    // Results are named after the input: "<input>.improved", "<input>.stereo".
    QCoro::Task<std::filesystem::path> improveAudio(std::filesystem::path input) override {
        calls.push_back("improve " + input.filename().string());
        co_await latch.wait();
        if (failImprove) throw Error("Zelvo.AudioProcessing", 1, "Render failed.");
        co_return input.string() + ".improved";
    }
    QCoro::Task<std::filesystem::path> applyStereoWidening(std::filesystem::path input) override {
        calls.push_back("stereo " + input.filename().string());
        co_await latch.wait();
        co_return input.string() + ".stereo";
    }
    QCoro::Task<std::vector<VoiceActivityWindow>> analyzeVoiceLevels(std::filesystem::path input,
                                                                     double thresholdDb) override {
        calls.push_back("analyze " + input.filename().string() + " " + std::to_string(int(thresholdDb)));
        if (failAnalysis) throw Error("Zelvo.AudioProcessing", 2, "Cannot read.");
        std::vector<VoiceActivityWindow> copy = activity;  // QCoro moves from what it is given
        co_return copy;
    }

    std::vector<VoiceActivityWindow> activity;
    bool failImprove = false;
    bool failAnalysis = false;
    std::vector<std::string> calls;
    Latch latch;
};

class FakeWaveformSource final : public WaveformSource {
public:
    QCoro::Task<WaveformData> extract(std::filesystem::path file, int targetSamples, double startTime,
                                      std::optional<double> clipDuration) override {
        requests.push_back({file, targetSamples, startTime, clipDuration});
        WaveformData data;
        data.samples.assign(static_cast<std::size_t>(targetSamples), 0.5f);
        data.sampleCount = targetSamples;
        co_return data;
    }
    struct Request {
        std::filesystem::path file;
        int targetSamples;
        double startTime;
        std::optional<double> clipDuration;
    };
    std::vector<Request> requests;
};

}  // namespace zelvo::testing
