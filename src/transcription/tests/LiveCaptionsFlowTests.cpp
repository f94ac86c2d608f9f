// Live captions through the recording coordinator: the take's microphone buffers reach the live
// transcriber from the capture thread without waiting for recognition, and the captions heard
// come with the recorded session, at their times in the take.

#include <gtest/gtest.h>

#include "CoordinatorHarness.h"
#include "platform/speech/testing/FakeSpeechRecognizer.h"
#include "transcription/SpeechLiveTranscriber.h"
#include "transcription/testing/SpeechBuffers.h"

namespace zelvo {
namespace {

using testing::FakeSpeechModel;
using testing::FakeSpeechModels;

TEST(LiveCaptions, ATakesMicrophoneIsHeardWhileItRecordsAndItsCaptionsComeWithTheSession) {
    auto model = std::make_shared<FakeSpeechModel>();
    test::CoordinatorHarness h;
    h.liveTranscriber =
        makeLiveTranscriberFactory({.models = std::make_shared<FakeSpeechModels>(model), .timers = &h.timers});
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    h.run(c.startRecording());
    ASSERT_EQ(h.audio->streams.size(), 1u);
    auto mic = h.audio->streams[0];

    // Recognition is held: every buffer still goes through the capture thread at once. The sound
    // comes as captured sound does, after its time.
    model->hold();
    const auto sound = model->speak({{"hello", 0.5, 0.4}, {"again", 2.0, 0.4}, {"bye", 4.1, 0.3}}, 5);
    h.clock.advance(std::chrono::milliseconds(5100));
    for (const AudioBuffer& buffer : testing::speechBuffers(sound, 100)) ASSERT_TRUE(mic->deliver(buffer));
    EXPECT_TRUE(h.spinUntil([&] { return model->waitingAtHold.load() == 1; }));
    model->release();

    const RecordingSession session = h.run(c.stopRecording());
    std::vector<std::string> words;
    for (const auto& segment : session.liveTranscriptionSegments) words.push_back(segment.text);
    EXPECT_EQ(words, (std::vector<std::string>{"hello", "again", "bye"}));
    ASSERT_EQ(session.liveTranscriptionSegments.size(), 3u);
    EXPECT_NEAR(session.liveTranscriptionSegments[1].startTime, 2.0, 1e-3);
    EXPECT_NEAR(session.liveTranscriptionSegments[2].duration, 0.3, 1e-3);
    EXPECT_EQ(h.tracked.back(), "Live Transcription Completed");
}

TEST(LiveCaptions, ATakeInALanguageWithoutAModelRecordsWithoutThem) {
    test::CoordinatorHarness h;
    h.liveTranscriber = makeLiveTranscriberFactory(
        {.models = std::make_shared<FakeSpeechModels>(std::make_shared<FakeSpeechModel>(), std::vector<std::string>{"ko-KR"}),
         .timers = &h.timers});
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    h.run(c.startRecording());
    EXPECT_TRUE(c.audioRecordingURL());
    const RecordingSession session = h.run(c.stopRecording());
    EXPECT_TRUE(session.liveTranscriptionSegments.empty());
    EXPECT_TRUE(std::find(h.tracked.begin(), h.tracked.end(), "Live Transcription Started") == h.tracked.end());
}

}  // namespace
}  // namespace zelvo
