// An Instant take with the real live compositor over scripted capture: its start (x264 and the movie
// opened, the model built and a frame drawn aside) and its stop (the movie finished) leave the main
// thread answering; and the compositor's awaited start replies with the take's frames accepted, or
// with the writer's own words.

#include "editor/shell/tests/ShellTestSupport.h"
#include "instant/InstantLiveCompositor.h"
#include "instant/LiveCompositeWriter.h"
#include "platform/core/ThreadReaper.h"
#include "platform/media/tests/DecodedMedia.h"
#include "recording/InstantCompositionBuilder.h"
#include "recording/tests/CoordinatorHarness.h"

#include "InstantTestMovie.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace zelvo {
namespace {

namespace fs = std::filesystem;

TEST(InstantTakeStalls, AnInstantTakesStartAndStopKeepTheMainThreadAnswering) {
    testing::application();  // the views' tests in this program need a widget application
    test::CoordinatorHarness h;
    h.liveCompositor = instantLiveCompositorFactory();
    auto& c = h.make();
    h.prepare();
    ASSERT_EQ(c.recordingMode(), RecordingMode::instant);

    // Each run fails the test when the main thread stops for more than 50 ms meanwhile.
    h.run(c.startRecording());
    EXPECT_EQ(c.instantStartFailureWarning(), std::nullopt);
    const auto compositor = std::dynamic_pointer_cast<InstantLiveCompositor>(c.liveCompositor());
    ASSERT_TRUE(compositor);
    // Frames stamped from the take's start on reach the compositor.
    const MediaTime started = h.clock.now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h.spinUntil([&] { return compositor->drawnFrames() + compositor->droppedFrames() >= i; }));
        h.screen->streams[0]->deliver(ScreenFrame{test::solidFrame(320, 180, 0xff0000ffu),
                                                  started + MediaTime::fromSeconds(i / 30.0, 90000),
                                                  FrameStatus::Complete});
    }
    ASSERT_TRUE(h.spinUntil([&] { return compositor->drawnFrames() + compositor->droppedFrames() >= 3; }));
    EXPECT_GE(compositor->drawnFrames(), 1);
    const RecordingSession session = h.run(c.stopRecording());
    ASSERT_TRUE(session.instantCompositeURL);
    EXPECT_TRUE(fs::exists(*session.instantCompositeURL));
    awaitEndings();
}

InstantComposition smallComposition() {
    InstantPreferences prefs;
    prefs.background.type = BackgroundSettings::BackgroundType::color;
    prefs.background.color = {1, 0, 0, 1};
    InstantComposition composition = buildInstantComposition(prefs, {1920, 1080}, false);
    composition.renderSize = {320, 180};
    composition.fps = 30;
    return composition;
}

TEST(InstantTakeStalls, TheAwaitedStartTakesFramesOnceItRepliesOrSaysWhyTheWriterFailed) {
    testing::application();
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "instant.mov";
    auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition());
    QCoro::waitFor(compositor->open(movie, {}));
    const auto frame = test::solidFrame(320, 180, 0xff0000ffu);
    for (int i = 0; i < 3; ++i) {
        while (compositor->writtenFrames() + compositor->droppedFrames() < i) QCoreApplication::processEvents();
        compositor->ingestScreenFrame({frame, MediaTime::fromSeconds(5 + i / 30.0)});
    }
    while (compositor->drawnFrames() < 3) QCoreApplication::processEvents();
    EXPECT_EQ(compositor->finishNow(), movie);
    EXPECT_EQ(decoded::decode(movie).pictures.size(), 3u);

    auto refused = std::make_shared<InstantLiveCompositor>(smallComposition());
    const fs::path nowhere = "/proc/zelvo-no-such-folder/instant.mov";
    std::optional<Error> failure;
    // QCoro's waitFor never returns from a task that throws: the throw is caught in a coroutine.
    const auto attempt = [&]() -> QCoro::Task<void> {
        try {
            auto opening = refused->open(nowhere, {});
            co_await std::move(opening);
        } catch (const Error& e) {
            failure = e;
        }
    };
    QCoro::waitFor(attempt());
    ASSERT_TRUE(failure) << "the writer started";
    EXPECT_EQ(failure->domain(), LiveCompositeWriter::kErrorDomain);
    EXPECT_NE(failure->description().find("startWriting() failed for H.264"), std::string::npos)
        << failure->description();
    EXPECT_FALSE(fs::exists(nowhere));
    refused->ingestScreenFrame({frame, MediaTime::fromSeconds(5)});
    EXPECT_EQ(refused->drawnFrames(), 0);
    EXPECT_EQ(refused->finishNow(), std::nullopt);
    awaitEndings();
}

}  // namespace
}  // namespace zelvo
