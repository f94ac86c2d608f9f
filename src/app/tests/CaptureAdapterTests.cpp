#include "app/CaptureAdapters.h"
#include "platform/core/Error.h"
#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace zelvo {
namespace {

// Whether the task failed. QCoro's waitFor never returns from a task that throws, so the error is
// caught in a coroutine of its own.
template <class T>
QCoro::Task<bool> failed(QCoro::Task<T>& task) {
    try {
        co_await task;
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

TEST(CaptureAudioProcessing, VoiceAnalysisGivesTwentyMillisecondWindowsAndFailuresThrow) {
    QTemporaryDir dir;
    const std::filesystem::path tone = dir.filePath("tone.wav").toStdString();
    fixture::writeWav(tone, 48000, 1, 0.1, 440, 0.5);
    CaptureAudioProcessing processing(AudioProcessingService(dir.path().toStdString()));

    auto loud = processing.analyzeVoiceLevels(tone, -20);
    const std::vector<VoiceActivityWindow> windows = QCoro::waitFor(loud);
    ASSERT_EQ(windows.size(), 5u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_NEAR(windows[i].time, 0.02 * double(i), 1e-9);
        EXPECT_TRUE(windows[i].isVoice) << i;
    }
    auto quiet = processing.analyzeVoiceLevels(tone, 0);
    for (const VoiceActivityWindow& window : QCoro::waitFor(quiet)) EXPECT_FALSE(window.isVoice);

    // A missing input is an error of the awaiting side, whichever thread did the work.
    const std::filesystem::path missing = dir.filePath("missing.wav").toStdString();
    auto analysis = processing.analyzeVoiceLevels(missing, -20);
    auto analysisFailed = failed(analysis);
    EXPECT_TRUE(QCoro::waitFor(analysisFailed));
    auto improvement = processing.improveAudio(missing);
    auto improvementFailed = failed(improvement);
    EXPECT_TRUE(QCoro::waitFor(improvementFailed));

    CaptureWaveformSource waveforms;
    auto peaks = waveforms.extract(tone, 10, 0, std::nullopt);
    const WaveformData data = QCoro::waitFor(peaks);
    EXPECT_EQ(data.sampleCount, 10);
    auto none = waveforms.extract(missing, 10, 0, std::nullopt);
    EXPECT_EQ(QCoro::waitFor(none), WaveformData::empty());
}

class CountingFactory final : public AudioPlayerFactory {
public:
    explicit CountingFactory(int* players) : players_(players) {}
    std::unique_ptr<AudioPlayer> makeAudioPlayer(const std::filesystem::path&) override {
        ++*players_;
        throw Error("Zelvo.Test", 1, "Undecodable.");
    }

private:
    int* players_;
};

TEST(DeferredAudioPlayers, TheEngineIsMadeOnceAtTheFirstPlayerAndAFailedOneIsNotRetried) {
    int engines = 0;
    int players = 0;
    DeferredAudioPlayers deferred([&]() -> std::unique_ptr<AudioPlayerFactory> {
        ++engines;
        return std::make_unique<CountingFactory>(&players);
    });
    EXPECT_EQ(engines, 0);
    EXPECT_THROW(deferred.makeAudioPlayer("a.m4a"), Error);
    EXPECT_THROW(deferred.makeAudioPlayer("b.m4a"), Error);
    EXPECT_EQ(engines, 1);
    EXPECT_EQ(players, 2);

    DeferredAudioPlayers failing([&]() -> std::unique_ptr<AudioPlayerFactory> {
        ++engines;
        throw Error("Zelvo.AudioEngine", 2, "No sound server.");
    });
    EXPECT_THROW(failing.makeAudioPlayer("a.m4a"), Error);
    try {
        failing.makeAudioPlayer("b.m4a");
        ADD_FAILURE() << "a player without an engine";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "No audio output.");
    }
    EXPECT_EQ(engines, 2);
}

}  // namespace
}  // namespace zelvo
