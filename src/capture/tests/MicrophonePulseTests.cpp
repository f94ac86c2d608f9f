// The microphone service against the test sound server: a generated sine input recorded with a
// pause, checked for level, length and the missing gap.

#include "capture/AtomicPauseFlag.h"
#include "capture/AudioService.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/core/Clock.h"

#include "AudioFixtures.h"
#include "DecodedMedia.h"
#include "FixtureMedia.h"
#include "IntegrationEnvironment.h"

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace zelvo {
namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// A sine input of the sound server for as long as it lives.
class SineSource {
public:
    explicit SineSource(std::string name) : name_(std::move(name)) {
        module_ =
            run("pactl load-module module-sine-source source_name=" + name_ + " rate=48000 frequency=440");
        while (!module_.empty() && (module_.back() == '\n')) module_.pop_back();
    }
    ~SineSource() {
        if (!module_.empty()) run("pactl unload-module " + module_);
    }
    bool loaded() const { return !module_.empty(); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string module_;
};

// Real time: the sound server's input runs on its own clock.
void runFor(double seconds) {
    const double until = hostTimeSeconds() + seconds;
    while (hostTimeSeconds() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(MicrophonePulse, RecordsATestInputWithAPauseLeftOut) {
    ZELVO_REQUIRE_ENV("PULSE_SERVER");
    test::ensureApplication();
    const SineSource sine("zelvo_sine_" + std::to_string(::getpid()));
    ASSERT_TRUE(sine.loaded());
    fixture::TestFolder folder;

    AudioServiceOptions options;
    options.diagnosticsFolder = folder.path();
    AudioService service(makeAudioCapturePulse(), options);
    service.discoverInputs(false);
    for (const AudioSource& input : service.availableInputs()) {
        if (input.name == sine.name()) service.setSelectedInput(input);
    }
    ASSERT_TRUE(service.selectedInput());
    auto flag = std::make_shared<AtomicPauseFlag>();
    service.setPauseFlag(flag);
    struct Tapped {
        double time;
        int frames;
    };
    std::mutex tappedLock;
    std::vector<Tapped> tapped;
    service.setLiveAudioTap([&](const AudioBuffer& buffer) {
        std::lock_guard lock(tappedLock);
        tapped.push_back({buffer.presentationTime.seconds(), buffer.frameCount});
    });

    test::await(service.startRecording(folder.file("audio_sine.m4a")));
    ASSERT_TRUE(service.isRecording());
    runFor(1.0);
    EXPECT_GT(service.audioLevel(), 0.05f);
    // While paused the level goes on.
    int levels = 0;
    QObject::connect(&service, &AudioService::audioLevelChanged, [&] { ++levels; });
    const auto tappedCount = [&] {
        std::lock_guard lock(tappedLock);
        return tapped.size();
    };
    const MediaTime pausedAt = hostTime();
    flag->markPaused(pausedAt);
    const double deadline = hostTimeSeconds() + 5;
    while (levels < 3 && hostTimeSeconds() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(levels, 3);
    const MediaTime resumedAt = hostTime();
    flag->markResume(resumedAt);
    const int levelsAtResume = levels;
    const std::size_t tappedAtResume = tappedCount();
    const double resumeDeadline = hostTimeSeconds() + 5;
    while ((levels < levelsAtResume + 3 || tappedCount() == tappedAtResume) &&
           hostTimeSeconds() < resumeDeadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(tappedCount(), tappedAtResume);
    const auto file = test::await(service.stopRecording());
    ASSERT_TRUE(file);
    EXPECT_GT(service.firstSampleHostTime(), service.recordingRequestHostTime());

    const decoded::Media media = decoded::decode(*file);
    ASSERT_EQ(media.audioChannels, 2);
    const double seconds = double(media.audio.size()) / 2 / media.audioSampleRate;
    // The live tap heard what the file holds: this test input hands over its sound in bursts
    // stamped ahead of the host clock, and both are cut by the stamps, not by when a burst came.
    // (The file may end with the encoder's padding of its last frame.)
    double letThrough = 0;
    {
        std::lock_guard lock(tappedLock);
        for (const Tapped& buffer : tapped) letThrough += double(buffer.frames) / 48000;
    }
    EXPECT_NEAR(seconds, letThrough, 2048.0 / 48000);
    std::vector<float> left;
    for (std::size_t i = 0; i < media.audio.size(); i += 2) left.push_back(media.audio[i]);
    const std::int64_t from = media.audioSampleRate / 4;  // the first second, before the pause
    const std::int64_t count =
        std::min<std::int64_t>(static_cast<std::int64_t>(left.size()) - from, media.audioSampleRate * 3 / 4);
    ASSERT_GT(count, 0);
    const double total = test::rms(left.data() + from, count);
    EXPECT_GT(total, 0.05);
    // The tone is what was recorded: nearly all the energy sits at 440 Hz.
    const double at440 =
        test::toneAmplitude(left.data() + from, count, 440, media.audioSampleRate) / std::sqrt(2.0);
    EXPECT_GT(at440 / total, 0.8);
}

}  // namespace
}  // namespace zelvo
