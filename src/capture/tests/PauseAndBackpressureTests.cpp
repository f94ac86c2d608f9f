#include "capture/AtomicPauseFlag.h"
#include "capture/FrameBackpressure.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

MediaTime seconds(double s) { return MediaTime::fromSeconds(s, 1000); }

ScreenFrame frameAt(double s) {
    return ScreenFrame{PixelBuffer::create(4, 4), seconds(s), FrameStatus::Complete};
}

TEST(AtomicPauseFlagTest, NewOrResetFlagPassesTheBufferThroughUnchanged) {
    AtomicPauseFlag flag;
    const ScreenFrame frame = frameAt(15);
    EXPECT_FALSE(flag.isPaused());
    EXPECT_EQ(flag.totalPauseOffset(), MediaTime::zero());
    ScreenFrame same = flag.adjustedBuffer(frame);
    EXPECT_EQ(same.image, frame.image);
    EXPECT_EQ(same.presentationTime, frame.presentationTime);

    flag.markPaused(seconds(1));
    flag.markResume(seconds(4));
    flag.reset();
    EXPECT_FALSE(flag.isPaused());
    EXPECT_EQ(flag.totalPauseOffset(), MediaTime::zero());
    EXPECT_EQ(flag.adjustedBuffer(frame).presentationTime, seconds(15));
}

struct PauseStep {
    enum Kind { Pause, Resume } kind;
    double at;
};

struct PauseCase {
    const char* name;
    std::vector<PauseStep> steps;
    double expectedOffset;
    bool expectedPaused;
};

TEST(AtomicPauseFlagTest, PauseArithmetic) {
    using enum PauseStep::Kind;
    const std::vector<PauseCase> cases = {
        {"one pause of 2 s", {{Pause, 10}, {Resume, 12}}, 2, false},
        {"two pauses add up", {{Pause, 10}, {Resume, 12}, {Pause, 20}, {Resume, 23}}, 5, false},
        {"resume without a pause", {{Resume, 7}}, 0, false},
        {"resume before the pause start", {{Pause, 10}, {Resume, 9}}, 0, false},
        {"resume at the pause start", {{Pause, 10}, {Resume, 10}}, 0, false},
        {"second resume adds nothing", {{Pause, 10}, {Resume, 12}, {Resume, 20}}, 2, false},
        {"open pause counts nothing yet", {{Pause, 10}, {Resume, 12}, {Pause, 15}}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicPauseFlag flag;
        for (const auto& step : c.steps) {
            if (step.kind == Pause) {
                flag.markPaused(seconds(step.at));
            } else {
                flag.markResume(seconds(step.at));
            }
        }
        EXPECT_EQ(flag.totalPauseOffset(), seconds(c.expectedOffset));
        EXPECT_EQ(flag.isPaused(), c.expectedPaused);
    }
}

TEST(AtomicPauseFlagTest, RetimedCopySharesTheMediaAndKeepsTheDuration) {
    AtomicPauseFlag flag;
    flag.markPaused(seconds(10));
    flag.markResume(seconds(12));

    const ScreenFrame frame = frameAt(15);
    const ScreenFrame adjusted = flag.adjustedBuffer(frame);
    EXPECT_EQ(adjusted.presentationTime, seconds(13));
    EXPECT_EQ(adjusted.image, frame.image);
    EXPECT_EQ(frame.presentationTime, seconds(15));

    const CameraFrame video{frame.image, seconds(15), seconds(1.0 / 60)};
    const CameraFrame shifted = flag.adjustedBuffer(video);
    EXPECT_EQ(shifted.presentationTime, seconds(13));
    EXPECT_EQ(shifted.duration, video.duration);

    // Between two pauses buffers move by the first; nothing is clamped at zero.
    EXPECT_EQ(flag.adjustedBuffer(frameAt(1)).presentationTime, seconds(-1));
}

// A take started at 10 s, paused from 12 to 13 s and from 14 to 14.5 s, stopped at 16 s.
void markTake(AtomicPauseFlag& flag) {
    flag.awaitStart();
    flag.markStarted(seconds(10));
    flag.markPaused(seconds(12));
    flag.markResume(seconds(13));
    flag.markPaused(seconds(14));
    flag.markResume(seconds(14.5));
    flag.markStopped(seconds(16));
}

TEST(AtomicPauseFlagTest, PicturesAreJudgedByTheirStampsAgainstStartPausesAndStop) {
    AtomicPauseFlag flag;
    markTake(flag);
    struct Case {
        double stamp;
        std::optional<double> kept;  // the time in the files
    };
    const Case cases[] = {
        {9.99, std::nullopt}, {10, 10},      {11.5, 11.5},        {12, std::nullopt},
        {12.9, std::nullopt}, {13, 12},      {13.5, 12.5},        {14.2, std::nullopt},
        {14.5, 13},           {15.9, 14.4},  {16, std::nullopt},  {17.1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        const std::optional<ScreenFrame> kept = flag.keptBuffer(frameAt(c.stamp));
        ASSERT_EQ(kept.has_value(), c.kept.has_value());
        if (kept) {
            EXPECT_NEAR(kept->presentationTime.seconds(), *c.kept, 1e-9);
        }
    }
    // The files end at the stop less the paused 1.5 s: 4.5 s after the start.
    ASSERT_TRUE(flag.adjustedStopTime());
    EXPECT_NEAR(flag.adjustedStopTime()->seconds(), 14.5, 1e-9);
    EXPECT_EQ(flag.startTime(), seconds(10));
}

TEST(AtomicPauseFlagTest, MarksDecideWhatCountsAndWhenItIsSettled) {
    AtomicPauseFlag flag;
    // Without marks every stamp counts as it is.
    EXPECT_EQ(flag.keptTime(seconds(3)), seconds(3));
    EXPECT_FALSE(flag.startTime());
    // A take being set up keeps nothing yet.
    flag.awaitStart();
    EXPECT_FALSE(flag.keptTime(seconds(3)));
    flag.markStarted(seconds(2));
    EXPECT_EQ(flag.keptTime(seconds(3)), seconds(3));
    // An open pause cuts from its start; a stop during it ends the take where the pause began.
    flag.markPaused(seconds(5));
    EXPECT_FALSE(flag.keptTime(seconds(6)));
    EXPECT_FALSE(flag.isSettled(seconds(8), seconds(7)));
    EXPECT_TRUE(flag.isSettled(seconds(7), seconds(7)));
    flag.markStopped(seconds(9));
    EXPECT_TRUE(flag.isSettled(seconds(100), seconds(7)));
    EXPECT_EQ(flag.adjustedStopTime(), seconds(5));
    const auto spans = flag.keptSpans(seconds(4), seconds(10));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].to, seconds(5));
    flag.reset();
    EXPECT_FALSE(flag.adjustedStopTime());
    EXPECT_EQ(flag.keptTime(seconds(6)), seconds(6));
}

TEST(AtomicPauseFlagTest, TheLastPictureBeforeTheStartOpensTheTake) {
    AtomicPauseFlag flag;
    flag.awaitStart();
    OpeningPicture<ScreenFrame> opening;
    const ScreenFrame early = frameAt(9.9);
    const ScreenFrame last = frameAt(9.98);
    EXPECT_TRUE(opening.admit(early, flag).empty());
    EXPECT_TRUE(opening.admit(last, flag).empty());
    flag.markStarted(seconds(10));
    EXPECT_TRUE(opening.admit(frameAt(9.99), flag).empty());  // late, still before the start
    const std::vector<ScreenFrame> first = opening.admit(frameAt(10.03), flag);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].presentationTime, seconds(10));
    EXPECT_NE(first[0].image, early.image);
    EXPECT_EQ(first[1].presentationTime, seconds(10.03));
    // Once open, each picture stands alone; one inside a pause is dropped, not held.
    EXPECT_EQ(opening.admit(frameAt(10.05), flag).size(), 1u);
    flag.markPaused(seconds(10.1));
    EXPECT_TRUE(opening.admit(frameAt(10.2), flag).empty());

    // A picture exactly at the start needs none before it.
    OpeningPicture<ScreenFrame> exact;
    AtomicPauseFlag started;
    started.awaitStart();
    EXPECT_TRUE(exact.admit(frameAt(9.9), started).empty());
    started.markStarted(seconds(10));
    EXPECT_EQ(exact.admit(frameAt(10), started).size(), 1u);

    // With nothing from before, a first picture soon after the start moves to the start, once; a
    // much later one keeps its place.
    for (const double at : {10.0001, 10.2}) {
        OpeningPicture<ScreenFrame> waking;
        const ScreenFrame soon = frameAt(at);
        const std::vector<ScreenFrame> opened = waking.admit(soon, started);
        ASSERT_EQ(opened.size(), 1u) << at;
        EXPECT_EQ(opened[0].presentationTime, seconds(10));
        EXPECT_EQ(opened[0].image, soon.image);
        EXPECT_EQ(waking.admit(frameAt(at + 0.05), started).size(), 1u);
    }
    OpeningPicture<ScreenFrame> late;
    const std::vector<ScreenFrame> kept = late.admit(frameAt(12), started);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].presentationTime, seconds(12));
}

TEST(AtomicPauseFlagTest, ReadersOnOtherThreadsSeeWholeOffsets) {
    AtomicPauseFlag flag;
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            const double offset = flag.adjustedTime(seconds(1000)).seconds();
            // Offsets only ever grow by whole seconds in this script.
            if (offset > 1000 || offset != static_cast<int>(offset)) ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        flag.markPaused(seconds(i * 10));
        flag.markResume(seconds(i * 10 + 1));
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(flag.totalPauseOffset(), seconds(2000));
}

TEST(FrameBackpressureTest, AdmitsUpToTheLimitThenRefusesAndLogsEvery120thDrop) {
    testing::LogCapture logs;
    FrameBackpressure gate(3, "screen_A.mov");
    EXPECT_TRUE(gate.acquire());
    EXPECT_TRUE(gate.acquire());
    EXPECT_TRUE(gate.acquire());
    EXPECT_FALSE(gate.acquire());
    EXPECT_EQ(gate.dropped(), 1);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0],
              "[FrameBackpressure] ⚠️ encoder behind — dropping frames (1 dropped) → screen_A.mov");

    for (int i = 2; i <= 120; ++i) EXPECT_FALSE(gate.acquire());
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_FALSE(gate.acquire());  // 121
    ASSERT_EQ(logs.lines().size(), 2u);
    EXPECT_TRUE(logs.contains("(121 dropped)"));
    for (int i = 122; i <= 241; ++i) EXPECT_FALSE(gate.acquire());
    ASSERT_EQ(logs.lines().size(), 3u);
    EXPECT_TRUE(logs.contains("(241 dropped)"));
    EXPECT_EQ(gate.inFlight(), 3);
}

TEST(FrameBackpressureTest, RefusalsAndReleasesAsATable) {
    // '+' acquire expected admitted, '-' acquire expected refused, 'r' release.
    struct Case {
        const char* name;
        int limit;
        const char* script;
        std::int64_t inFlight;
        std::int64_t dropped;
    };
    const std::vector<Case> cases = {
        {"release after a refusal admits again", 3, "+++-r+-", 3, 2},
        {"release at zero stays at zero", 3, "rr+++-", 3, 1},
        {"limit 2 refuses a third frame", 2, "++-", 2, 1},
        {"every frame released in turn", 2, "+r+r+r", 0, 0},
        {"limit 0 admits nothing", 0, "--r-", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture logs;
        FrameBackpressure gate(c.limit, "x");
        for (const char* p = c.script; *p; ++p) {
            if (*p == 'r') {
                gate.release();
            } else {
                EXPECT_EQ(gate.acquire(), *p == '+') << "at " << (p - c.script);
            }
        }
        EXPECT_EQ(gate.inFlight(), c.inFlight);
        EXPECT_EQ(gate.dropped(), c.dropped);
    }
}

}  // namespace
}  // namespace zelvo
