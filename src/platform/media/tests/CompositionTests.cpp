#include "platform/media/Composition.h"
#include "platform/media/MediaError.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

namespace zelvo {
namespace {

MediaTime s(double seconds) { return MediaTime::fromSeconds(seconds, 600); }
MediaTimeRange r(double start, double duration) { return {s(start), s(duration)}; }

// One ten-second video asset and one ten-second sound, shared by every case.
class CompositionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fixture::TestFolder();
        fixture::MovieSpec spec;
        spec.fps = 10;
        spec.frameCount = 100;
        fixture::writeMovie(folder_->file("ten.mov"), spec);
        fixture::writeWav(folder_->file("ten.wav"), 48000, 1, 10);
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override {
        video = Asset::open(folder_->file("ten.mov"));
        sound = Asset::open(folder_->file("ten.wav"));
        track = composition.addMutableTrack(MediaType::Video);
    }

    void insert(double srcStart, double srcDuration, double at) {
        track->insertTimeRange(r(srcStart, srcDuration), video, 1, s(at));
    }

    struct Expected {
        double targetStart, targetDuration;
        double sourceStart, sourceDuration;  // negative for an empty edit
    };
    void expectSegments(const std::vector<Expected>& expected) const {
        const auto& segments = track->segments();
        ASSERT_EQ(segments.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const CompositionSegment& seg = segments[i];
            EXPECT_NEAR(seg.target.start.seconds(), expected[i].targetStart, 1e-6);
            EXPECT_NEAR(seg.target.duration.seconds(), expected[i].targetDuration, 1e-6);
            if (expected[i].sourceStart < 0) {
                EXPECT_TRUE(seg.isEmpty());
            } else {
                ASSERT_FALSE(seg.isEmpty());
                EXPECT_NEAR(seg.source.start.seconds(), expected[i].sourceStart, 1e-6);
                EXPECT_NEAR(seg.source.duration.seconds(), expected[i].sourceDuration, 1e-6);
            }
        }
    }

    static fixture::TestFolder* folder_;
    AssetRef video;
    AssetRef sound;
    Composition composition;
    CompositionTrack* track = nullptr;
};

fixture::TestFolder* CompositionTest::folder_ = nullptr;

TEST_F(CompositionTest, InsertionInsideMediaSplitsItAndShiftsTheRest) {
    insert(0, 4, 0);
    insert(6, 2, 2);
    expectSegments({{0, 2, 0, 2}, {2, 2, 6, 2}, {4, 2, 2, 2}});
    EXPECT_NEAR(track->timeRange().duration.seconds(), 6, 1e-9);
}

TEST_F(CompositionTest, InsertionPastTheEndLeavesAnEmptyEdit) {
    insert(0, 1, 3);
    expectSegments({{0, 3, -1, 0}, {3, 1, 0, 1}});
    EXPECT_EQ(track->segmentAt(s(1))->isEmpty(), true);
    EXPECT_NEAR(track->segmentAt(s(3.5))->sourceTime(s(3.5)).seconds(), 0.5, 1e-9);
}

TEST_F(CompositionTest, InsertionIsCutToTheSourceEnd) {
    insert(8, 4, 0);
    expectSegments({{0, 2, 8, 2}});
}

TEST_F(CompositionTest, ScalingARangeMapsCompositionTimeToSourceTime) {
    insert(0, 4, 0);
    insert(4, 2, 4);
    track->scaleTimeRange(r(0, 4), s(2));  // double speed
    expectSegments({{0, 2, 0, 4}, {2, 2, 4, 2}});
    const CompositionSegment* first = track->segmentAt(s(1));
    EXPECT_NEAR(first->sourceTime(s(1)).seconds(), 2, 1e-9);
    EXPECT_EQ(first->sourceTime(s(1)).timescale(),
              std::max(video->track(1)->timeRange.start.timescale(), first->source.start.timescale()));
}

TEST_F(CompositionTest, RangeInWholeSecondsKeepsTheFramesBetween) {
    // A range that starts at a zero of timescale 1 still maps composition time to every frame.
    track->insertTimeRange({MediaTime::zero(), MediaTime(4, 1)}, video, 1, MediaTime::zero());
    const CompositionSegment* segment = track->segmentAt(MediaTime(13, 10));
    ASSERT_NE(segment, nullptr);
    EXPECT_NEAR(segment->sourceTime(MediaTime(13, 10)).seconds(), 1.3, 1e-9);
}

TEST_F(CompositionTest, ScalingPartOfASegmentSplitsIt) {
    insert(0, 4, 0);
    track->scaleTimeRange(r(1, 2), s(4));  // half speed in the middle
    expectSegments({{0, 1, 0, 1}, {1, 4, 1, 2}, {5, 1, 3, 1}});
    EXPECT_NEAR(track->segmentAt(s(2))->sourceTime(s(2)).seconds(), 1.5, 1e-9);
}

TEST_F(CompositionTest, ClipByClipPlacementWithSpeed) {
    // Each clip inserted at its own start, then its range scaled, before the next one.
    insert(2, 2, 0);
    track->scaleTimeRange(r(0, 2), s(1));
    insert(0, 1, 4);
    expectSegments({{0, 1, 2, 2}, {1, 3, -1, 0}, {4, 1, 0, 1}});
}

TEST_F(CompositionTest, RemovalClosesTheGap) {
    insert(0, 4, 0);
    track->removeTimeRange(r(1, 1));
    expectSegments({{0, 1, 0, 1}, {1, 2, 2, 2}});
    track->removeTimeRange(r(2.5, 10));
    expectSegments({{0, 1, 0, 1}, {1, 1.5, 2, 1.5}});
}

TEST_F(CompositionTest, EmptyRangesShiftMedia) {
    insert(0, 2, 0);
    track->insertEmptyTimeRange(r(1, 3));
    expectSegments({{0, 1, 0, 1}, {1, 3, -1, 0}, {4, 1, 1, 1}});
}

TEST_F(CompositionTest, ZeroLengthInsertionChangesNothing) {
    insert(3, 0, 0);
    EXPECT_TRUE(track->segments().empty());
    EXPECT_TRUE(track->timeRange().isEmpty());
}

TEST_F(CompositionTest, RefusedInsertions) {
    const auto codeOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.code();
        }
        return 0;
    };
    EXPECT_EQ(codeOf([&] { track->insertTimeRange(r(0, 1), video, 7, s(0)); }),
              static_cast<int>(MediaErrorCode::NoSuchTrack));
    EXPECT_EQ(codeOf([&] { track->insertTimeRange(r(0, 1), sound, 1, s(0)); }),
              static_cast<int>(MediaErrorCode::InvalidArgument));
    EXPECT_EQ(codeOf([&] { insert(10, 1, 0); }), static_cast<int>(MediaErrorCode::InvalidArgument));
    EXPECT_EQ(codeOf([&] { insert(0, -1, 0); }), static_cast<int>(MediaErrorCode::InvalidArgument));
    EXPECT_EQ(codeOf([&] { track->insertTimeRange(r(0, 1), video, 1, MediaTime::invalid()); }),
              static_cast<int>(MediaErrorCode::InvalidArgument));
    EXPECT_EQ(codeOf([&] { track->scaleTimeRange(r(0, 1), s(0)); }),
              static_cast<int>(MediaErrorCode::InvalidArgument));
    EXPECT_TRUE(track->segments().empty());
}

TEST_F(CompositionTest, TrackIdsAndCopies) {
    CompositionTrack* audio = composition.addMutableTrack(MediaType::Audio);
    EXPECT_EQ(track->trackID(), 1);
    EXPECT_EQ(audio->trackID(), 2);
    EXPECT_EQ(composition.addMutableTrack(MediaType::Audio, 2), nullptr);
    EXPECT_EQ(composition.addMutableTrack(MediaType::Audio, 9)->trackID(), 9);
    composition.removeTrack(9);
    EXPECT_EQ(composition.addMutableTrack(MediaType::Video)->trackID(), 10);  // ids are not reused
    EXPECT_EQ(composition.tracks(MediaType::Audio).size(), 1u);

    audio->insertTimeRange(r(0, 3), sound, 1, s(0));
    insert(0, 5, 0);
    const Composition copy = composition;
    track->removeTimeRange(r(0, 5));
    EXPECT_NEAR(copy.track(1)->timeRange().duration.seconds(), 5, 1e-9);
    EXPECT_NEAR(copy.duration().seconds(), 5, 1e-9);
    EXPECT_NEAR(composition.duration().seconds(), 3, 1e-9);
}

TEST_F(CompositionTest, MixedTimescalesStayContiguous) {
    // Source ranges in the stream's timescale, targets at 600, speeds that do not divide evenly.
    const AssetTrack& source = *video->track(1);
    track->insertTimeRange({MediaTime(0, source.timeRange.start.timescale()), s(3)}, video, 1, s(0));
    track->scaleTimeRange(r(0, 3), MediaTime::fromSeconds(3 / 1.3, 600));
    insert(5, 1, 1);
    const auto& segments = track->segments();
    for (std::size_t i = 1; i < segments.size(); ++i)
        EXPECT_EQ(segments[i].target.start, segments[i - 1].target.end()) << i;
}

}  // namespace
}  // namespace zelvo
