#include <gtest/gtest.h>

#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using testing::AppFixture;
using Word = TranscriptionService::RecognizedWord;

TEST(GroupedSegments, AGapOfMoreThanHalfASecondStartsANewSegment) {
    const auto segments = TranscriptionService::groupedSegments(
        {Word{"Hello", 0.0, 0.4}, Word{"there", 0.9, 0.3}, Word{"again", 1.71, 0.2}}, 10);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, "Hello there");
    EXPECT_DOUBLE_EQ(segments[0].startTime, 10.0);
    EXPECT_NEAR(segments[0].duration, 1.2, 1e-9);
    ASSERT_EQ(segments[0].words.size(), 2u);
    EXPECT_DOUBLE_EQ(segments[0].words[1].startTime, 10.9);
    EXPECT_EQ(segments[1].text, "again");
    EXPECT_DOUBLE_EQ(segments[1].startTime, 11.71);
    EXPECT_TRUE(TranscriptionService::groupedSegments({}, 0).empty());
}

struct TranscriptionFixture : AppFixture {
    TranscriptionSegment segment(std::string text) {
        TranscriptionSegment s;
        s.text = std::move(text);
        return s;
    }
};

TEST(BackgroundTranscription, TranscribesTheMicrophoneAndFillsHiddenCaptions) {
    TranscriptionFixture f;
    f.transcription.nextResult = {f.segment("one"), f.segment("two")};
    f.transcription.holdNext = true;
    f.editor().loadSession(f.screenSession());
    f.editor().startBackgroundTranscription();
    ASSERT_EQ(f.transcription.made.size(), 1u);
    EXPECT_EQ(f.editor().backgroundTranscriptionService(), f.transcription.made[0].get());
    EXPECT_FALSE(f.editor().showCaptions());
    EXPECT_EQ(f.transcription.made[0]->file.filename(), "mic.m4a");
    f.transcription.made[0]->latch.release();
    EXPECT_EQ(f.editor().transcriptionSegments().size(), 2u);
    EXPECT_FALSE(f.editor().showCaptions());
    EXPECT_EQ(f.editor().backgroundTranscriptionService(), nullptr);
}

TEST(BackgroundTranscription, WithoutAMicrophoneTheFirstLayersMovieIsUsed) {
    TranscriptionFixture f;
    RecordingSession s = f.screenSession();
    s.microphoneAudioURL.reset();
    f.editor().loadSession(s);
    f.editor().startBackgroundTranscription();
    ASSERT_EQ(f.transcription.made.size(), 1u);
    EXPECT_EQ(f.transcription.made[0]->file.filename(), "screen.mov");
}

TEST(BackgroundTranscription, AnEmptyOrMissingFileStartsNothing) {
    TranscriptionFixture f;
    RecordingSession s = f.screenSession();
    s.microphoneAudioURL = f.fileURL("empty.m4a", "");
    f.editor().loadSession(s);
    f.editor().startBackgroundTranscription();
    EXPECT_TRUE(f.transcription.made.empty());
    EXPECT_EQ(f.editor().backgroundTranscriptionService(), nullptr);
    EXPECT_TRUE(f.analyticsClient.named("Auto Transcription Started").empty());
}

TEST(BackgroundTranscription, AFailureKeepsTheCaptionsAndEndsTheRun) {
    TranscriptionFixture f;
    f.editor().loadSession(f.screenSession());
    f.editor().setTranscriptionSegments({f.segment("kept")});
    f.transcription.nextError = "Speech recognizer is unavailable.";
    f.editor().startBackgroundTranscription();
    ASSERT_EQ(f.editor().transcriptionSegments().size(), 1u);
    EXPECT_EQ(f.editor().transcriptionSegments()[0].text, "kept");
    EXPECT_EQ(f.editor().backgroundTranscriptionService(), nullptr);
}

TEST(BackgroundTranscription, AnOlderRunFinishingLastDoesNotOverwriteTheNewerOne) {
    TranscriptionFixture f;
    f.editor().loadSession(f.screenSession());
    f.transcription.holdNext = true;
    f.transcription.nextResult = {f.segment("old")};
    f.editor().startBackgroundTranscription();
    f.transcription.nextResult = {f.segment("new")};
    f.editor().startBackgroundTranscription();
    ASSERT_EQ(f.transcription.made.size(), 2u);
    f.transcription.made[1]->latch.release();
    f.transcription.made[0]->latch.release();
    ASSERT_EQ(f.editor().transcriptionSegments().size(), 1u);
    EXPECT_EQ(f.editor().transcriptionSegments()[0].text, "new");
    EXPECT_EQ(f.editor().backgroundTranscriptionService(), nullptr);
}

TEST(BackgroundTranscription, OptedOutUsersSendNoEvent) {
    TranscriptionFixture f;
    f.store->setBool(AnalyticsService::kOptOutKey, true);
    f.editor().loadSession(f.screenSession());
    f.editor().startBackgroundTranscription();
    EXPECT_EQ(f.transcription.made.size(), 1u);
    EXPECT_TRUE(f.analyticsClient.named("Auto Transcription Started").empty());
}

}  // namespace
}  // namespace zelvo
