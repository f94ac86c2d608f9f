// The scripted seams behave as the real ones do where services rely on it.

#include "platform/capture/CaptureError.h"
#include "platform/capture/testing/FakeCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace zelvo {
namespace {

TEST(FakeScreenCapture, ScriptedFailuresThenContentAndStreamsDeliverOnTheirQueueUntilStopped) {
    test::FakeScreenCapture capture;
    capture.content.displays.push_back({7, "screen", Rect(0, 0, 100, 50), 200, 100, 2, true});
    capture.failingContentRequests = 1;
    EXPECT_THROW(capture.shareableContent(), Error);
    EXPECT_EQ(capture.shareableContent().displays.size(), 1u);
    EXPECT_EQ(capture.contentRequests, 2);

    auto queue = std::make_shared<SerialQueue>("screen.fake");
    std::thread::id deliveredOn;
    int frames = 0;
    auto stream = capture.startStream(ScreenContentFilter::display(7), {}, queue,
                                      {[&](const ScreenFrame&) {
                                           deliveredOn = std::this_thread::get_id();
                                           ++frames;
                                       },
                                       nullptr});
    ASSERT_EQ(capture.streams.size(), 1u);
    EXPECT_EQ(capture.streams[0]->request().filter.displayID, 7u);
    EXPECT_TRUE(
        capture.streams[0]->deliver({PixelBuffer::create(2, 2), MediaTime(1, 60), FrameStatus::Complete}));
    EXPECT_EQ(frames, 1);
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
    stream->stop();
    EXPECT_TRUE(capture.streams[0]->isStopped());
    EXPECT_FALSE(
        capture.streams[0]->deliver({PixelBuffer::create(2, 2), MediaTime(2, 60), FrameStatus::Complete}));
    EXPECT_EQ(frames, 1);

    capture.startFailure = captureError(CaptureErrorCode::WindowNotFound);
    EXPECT_THROW(capture.startStream(ScreenContentFilter::window(1), {}, queue, {}), Error);
    EXPECT_NO_THROW(capture.startStream(ScreenContentFilter::window(1), {}, queue, {}));
}

TEST(FakeAudioCapture, BuffersOfTheGivenFormatAndLength) {
    const AudioBuffer buffer = test::makeAudioBuffer(480, MediaTime(5, 1), 0.25f);
    EXPECT_EQ(buffer.duration, MediaTime(480, 48000));
    EXPECT_EQ(buffer.data->size(), 480u * 8);
    EXPECT_EQ(buffer.floats()[959], 0.25f);
}

}  // namespace
}  // namespace zelvo
