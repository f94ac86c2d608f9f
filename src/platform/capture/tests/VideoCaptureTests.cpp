// The synthetic camera and device, mode choice, backend selection, and the V4L2 scan of a folder
// without cameras (machines under test have none).

#include "platform/capture/CaptureError.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/capture/VideoCaptureV4L2.h"
#include "platform/capture/VideoModeChoice.h"
#include "platform/core/SerialQueue.h"

#include "FrameCollector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zelvo {
namespace {

using test::Collector;

TEST(SyntheticVideoCapture, CameraDeliversTheMovingPatternWithRisingStamps) {
    auto capture = makeVideoCaptureSynthetic();
    EXPECT_EQ(capture->accessStatus(), CapturePermission::Authorized);
    auto queue = std::make_shared<SerialQueue>("camera.test");
    Collector<CameraFrame> frames;
    auto stream = capture->startStream(kSyntheticCameraID, VideoMode{640, 480, 30}, queue,
                                       {[&](const CameraFrame& f) { frames.add(f); }, nullptr});
    EXPECT_EQ(stream->mode(), (VideoMode{640, 480, 30}));
    ASSERT_TRUE(frames.waitFor(4));
    stream->stop();
    const auto all = frames.items();
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_LT(all[i - 1].presentationTime, all[i].presentationTime);
    }
    EXPECT_EQ(all.front().duration, MediaTime(1, 30));
    // Frame n shows the square where the pattern puts it for n; the square moves between frames.
    for (std::int64_t index : {0, 3}) {
        const PixelBuffer& image = *all[static_cast<std::size_t>(index)].image;
        ASSERT_EQ(image.width(), 640);
        for (auto [x, y] : {std::pair{0, 0}, {index * 8 + 5, 240}, {320, 240}, {639, 479}}) {
            EXPECT_EQ(image.pixel(static_cast<int>(x), y),
                      syntheticPatternPixel(static_cast<int>(x), y, index, 640, 480));
        }
    }
    EXPECT_NE(all[0].image->pixel(5, 240), all[3].image->pixel(5, 240));
}

TEST(SyntheticVideoCapture, ListsACameraAndAMuxedDeviceAndRefusesUnknownIDs) {
    auto capture = makeVideoCaptureSynthetic();
    const auto devices = capture->devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].uniqueID, kSyntheticCameraID);
    EXPECT_FALSE(devices[0].offersMuxedMedia);
    EXPECT_EQ(devices[1].uniqueID, kSyntheticDeviceID);
    EXPECT_TRUE(devices[1].offersMuxedMedia);
    auto queue = std::make_shared<SerialQueue>("camera.test");
    try {
        capture->startStream("synthetic:none", std::nullopt, queue, {});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), static_cast<int>(CaptureErrorCode::VideoDeviceNotFound));
    }
}

TEST(VideoModeChoice, ExactSizeElseNearestAreaElseLargest) {
    const std::vector<VideoMode> modes{{1920, 1080, 30}, {1280, 720, 60}, {640, 480, 30}};
    struct Case {
        std::optional<VideoMode> request;
        VideoMode expected;
    };
    const Case cases[] = {
        {std::nullopt, {1920, 1080, 30}},
        {VideoMode{1280, 720, 0}, {1280, 720, 60}},
        {VideoMode{1024, 768, 30}, {1280, 720, 60}},
        {VideoMode{320, 240, 30}, {640, 480, 30}},
        {VideoMode{3840, 2160, 30}, {1920, 1080, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseVideoMode(modes, c.request), c.expected);
    EXPECT_EQ(chooseVideoMode({}, std::nullopt), std::nullopt);
}

TEST(VideoCaptureSelection, EnvironmentChoosesTheBackend) {
    const char* saved = std::getenv("ZELVO_VIDEO_CAPTURE");
    const std::string previous = saved ? saved : "";
    setenv("ZELVO_VIDEO_CAPTURE", "synthetic", 1);
    EXPECT_EQ(makeVideoCapture()->devices().size(), 2u);
    setenv("ZELVO_VIDEO_CAPTURE", "all", 1);
    const auto all = makeVideoCapture()->devices();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.back().uniqueID, kSyntheticDeviceID);
    if (saved) {
        setenv("ZELVO_VIDEO_CAPTURE", previous.c_str(), 1);
    } else {
        unsetenv("ZELVO_VIDEO_CAPTURE");
    }
}

TEST(VideoCaptureV4L2, NodesThatAreNotCapturersAreSkipped) {
    const auto folder = std::filesystem::temp_directory_path() / ("zelvo-v4l2-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "video0") << "not a device";
    std::ofstream(folder / "videoX") << "not a node name";
    auto capture = makeVideoCaptureV4L2(folder.string());
    EXPECT_TRUE(capture->devices().empty());
    EXPECT_EQ(capture->accessStatus(), CapturePermission::Authorized);
    auto queue = std::make_shared<SerialQueue>("camera.test");
    EXPECT_THROW(capture->startStream("v4l2:usb-0000:00:14.0-1", std::nullopt, queue, {}), Error);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zelvo
