// The camera and device services and their movie writers over scripted devices, and the synthetic
// camera end to end.

#include "capture/AtomicPauseFlag.h"
#include "capture/CameraService.h"
#include "capture/CameraStreamWriter.h"
#include "capture/DeviceService.h"
#include "capture/DeviceStreamWriter.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/Clock.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/media/FolderSpaceLimit.h"
#include "platform/media/WriterError.h"

#include "AudioFixtures.h"
#include "DecodedMedia.h"
#include "FixtureMedia.h"

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zelvo {
namespace {

VideoDevice device(std::string id, std::string name, std::vector<VideoMode> modes = {{1280, 720, 30}},
                   bool muxed = false) {
    VideoDevice d;
    d.uniqueID = std::move(id);
    d.name = std::move(name);
    d.modes = std::move(modes);
    d.offersMuxedMedia = muxed;
    return d;
}

CameraFrame frame(int width, int height, int index, std::uint32_t colour = 0xff3366cc) {
    auto pixels = PixelBuffer::create(width, height);
    pixels->fill(colour);
    CameraFrame f;
    f.image = pixels;
    f.presentationTime = MediaTime(100 * 30 + index, 30);
    f.duration = MediaTime(1, 30);
    return f;
}

// The frames a writer appended, from its finishing line; the encoder may skip frames it cannot
// take in time, so the movie is checked against what was appended.
int appendedFrames(const std::string& text) {
    const auto at = text.find("finishing ");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 10);
}

void drainMain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(CameraSessionMode, PresetsInOrderThenTheDevicesBest) {
    struct Case {
        std::vector<VideoMode> modes;
        std::optional<VideoMode> expected;
    };
    const Case cases[] = {
        {{{3840, 2160, 30}, {1920, 1080, 30}, {1280, 720, 60}}, VideoMode{1920, 1080, 30}},
        {{{1280, 720, 60}, {640, 480, 30}}, VideoMode{1280, 720, 60}},
        {{{640, 480, 30}, {480, 360, 30}}, VideoMode{480, 360, 30}},
        {{{640, 480, 30}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cameraSessionMode(c.modes), c.expected);
}

class Writers : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    fixture::TestFolder folder;
};

TEST_F(Writers, CameraMovieTakesItsFirstFramesSize) {
    const std::filesystem::path url = folder.file("camera_1.mov");
    ::testing::internal::CaptureStdout();
    CameraStreamWriter writer(url);
    for (int i = 0; i < 10; ++i) {
        writer.append(frame(1280, 720, i));
        // Three in flight at most: give the encoder its time, as a camera's frame interval does.
        while (writer.backpressure().inFlight() > 0) std::this_thread::yield();
    }
    const auto file = test::await(writer.finish());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, url);
    EXPECT_NE(printed.find("[CameraStreamWriter] ready → camera_1.mov"), std::string::npos);
    EXPECT_NE(printed.find("[CameraStreamWriter] session started at 100s"), std::string::npos);
    EXPECT_NE(printed.find(" frames → camera_1.mov"), std::string::npos);
    const decoded::Media media = decoded::decode(*file);
    ASSERT_EQ(media.streams.size(), 1u);
    EXPECT_EQ(media.streams[0].width, 1280);
    EXPECT_EQ(media.streams[0].height, 720);
    const int appended = appendedFrames(printed);
    EXPECT_GE(appended, 1);
    EXPECT_EQ(static_cast<int>(media.pictures.size()), appended);
}

TEST_F(Writers, FinishWithoutFramesGivesNothing) {
    ::testing::internal::CaptureStdout();
    CameraStreamWriter camera(folder.file("camera_2.mov"));
    EXPECT_FALSE(test::await(camera.finish()));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                  "[CameraStreamWriter] ⚠️ no frames received, cancelling"),
              std::string::npos);

    testing::LogCapture logs;
    DeviceStreamWriter device(folder.file("device_2.mov"));
    EXPECT_FALSE(test::await(device.finish()));
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_EQ(device.detectedSize(), Size{});
    EXPECT_FALSE(std::filesystem::exists(folder.file("camera_2.mov")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("device_2.mov")));

    EXPECT_THROW(CameraStreamWriter(folder.file("missing/camera.mov")), Error);
    EXPECT_THROW(DeviceStreamWriter(folder.file("missing/device.mov")), Error);
}

TEST_F(Writers, DeviceMovieIsConfiguredByTheFirstUsableFrame) {
    const std::filesystem::path url = folder.file("device_1.mov");
    testing::LogCapture logs;
    DeviceStreamWriter writer(url);
    CameraFrame empty = frame(2, 2, 0);
    empty.image = nullptr;
    writer.append(empty);  // no image: the next frame configures
    for (int i = 1; i < 6; ++i) {
        writer.append(i < 3 ? frame(390, 844, i) : frame(844, 390, i));
        while (writer.backpressure().inFlight() > 0) std::this_thread::yield();
    }
    EXPECT_EQ(writer.detectedSize(), (Size{390, 844}));
    const auto file = test::await(writer.finish());
    ASSERT_TRUE(file);
    EXPECT_TRUE(logs.contains("[DeviceStreamWriter] Configured: 390x844 → device_1.mov"));
    const decoded::Media media = decoded::decode(*file);
    EXPECT_EQ(media.streams[0].width, 390);
    EXPECT_EQ(media.streams[0].height, 844);
    std::string lines;
    for (const std::string& line : logs.lines()) lines += line + "\n";
    EXPECT_EQ(static_cast<int>(media.pictures.size()), appendedFrames(lines));
}

// A camera's or a device's movie on a disk that fills up: the writer says so once, with the disk's
// reason, and its finish still gives the movie, which plays up to its last whole fragment.
TEST_F(Writers, CameraAndDeviceMoviesOnAFullDiskKeepWhatWasWhole) {
    for (const bool camera : {true, false}) {
        SCOPED_TRACE(camera ? "camera" : "device");
        fixture::TestFolder disk;
        FolderSpaceLimit limit(disk.path(), std::uint64_t{1} << 30);
        std::mutex toldLock;
        std::vector<Error> told;
        const WriterFailureHandler onFailure = [&](const Error& e) {
            std::lock_guard guard(toldLock);
            told.push_back(e);
        };
        const std::filesystem::path url = disk.file(camera ? "camera_9.mov" : "device_9.mov");
        std::unique_ptr<CameraStreamWriter> cameraWriter;
        std::unique_ptr<DeviceStreamWriter> deviceWriter;
        if (camera) {
            cameraWriter = std::make_unique<CameraStreamWriter>(url, onFailure);
        } else {
            deviceWriter = std::make_unique<DeviceStreamWriter>(url, onFailure);
        }
        const FrameBackpressure& gate = camera ? cameraWriter->backpressure() : deviceWriter->backpressure();
        const auto offer = [&](int k) {
            const CameraFrame next = frame(320, 180, k, fixture::frameColour(k));
            camera ? cameraWriter->append(next) : deviceWriter->append(next);
            while (gate.inFlight() > 0) std::this_thread::yield();
        };
        // Frames until the first fragment is on the disk (the movie's start is there with the
        // first frame), then the disk is full.
        offer(0);
        const std::uint64_t start = limit.used();
        int offered = 1;
        for (; offered < 30 * 30 && limit.used() <= start; ++offered) offer(offered);
        ASSERT_GT(limit.used(), start);
        limit.fill();
        const auto file = test::await(camera ? cameraWriter->finish() : deviceWriter->finish());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(isDiskFull(told[0])) << told[0].descriptionWithDomain();
        ASSERT_EQ(file, url);
        const decoded::Media media = decoded::decode(url);
        ASSERT_GT(media.pictures.size(), 0u);
        EXPECT_LT(static_cast<int>(media.pictures.size()), offered);
        // In order; the encoder may have skipped a frame it could not take in time.
        int previous = -1;
        for (const auto& picture : media.pictures) {
            const int index = fixture::frameIndexOfColour(picture.pixels->pixel(160, 90));
            ASSERT_GT(index, previous);
            previous = index;
        }
    }
}

class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        capture->deviceList = {device("cam-a", "Camera A"), device("cam-b", "Camera B"),
                               device("phone", "Phone screen", {{1179, 2556, 60}}, true)};
        service = std::make_unique<CameraService>(capture);
    }
    fixture::TestFolder folder;
    std::shared_ptr<test::FakeVideoCapture> capture = std::make_shared<test::FakeVideoCapture>();
    std::unique_ptr<CameraService> service;
};

TEST_F(Camera, DiscoveryListsCamerasAndKeepsASelection) {
    test::await(service->requestPermission());
    EXPECT_EQ(service->authorizationStatus(), CapturePermission::Authorized);
    ASSERT_EQ(service->availableCameras().size(), 2u);  // the phone screen is no camera
    EXPECT_EQ(service->selectedCamera()->uniqueID, "cam-a");
    service->setSelectedCamera(capture->deviceList[1]);
    capture->deviceList.clear();
    test::await(service->discoverCameras());
    EXPECT_TRUE(service->availableCameras().empty());
    EXPECT_EQ(service->selectedCamera()->uniqueID, "cam-b");

    CameraService refused(capture);
    capture->access = CapturePermission::Denied;
    test::await(refused.requestPermission());
    EXPECT_EQ(refused.authorizationStatus(), CapturePermission::Denied);
    EXPECT_FALSE(refused.selectedCamera());
}

TEST_F(Camera, RecordingTakesOverThePreviewOfTheSameCamera) {
    const VideoDevice a = capture->deviceList[0];
    test::await(service->startPreview(a));
    ASSERT_EQ(capture->streams.size(), 1u);
    EXPECT_EQ(capture->streams[0]->request().mode, (VideoMode{1280, 720, 30}));
    capture->streams[0]->deliver(frame(1280, 720, 0));
    drainMain();
    EXPECT_TRUE(service->previewImage());

    auto flag = std::make_shared<AtomicPauseFlag>();
    service->setPauseFlag(flag);
    std::vector<MediaTime> sunk;
    service->setLiveCameraSink([&](const CameraFrame& f) { sunk.push_back(f.presentationTime); });
    testing::LogCapture logs;
    test::await(service->startRecording(a, folder.file("camera_1.mov"), Uuid::random()));
    EXPECT_EQ(capture->streams.size(), 1u);  // the same session goes on
    EXPECT_TRUE(service->isRunning());
    auto stream = capture->streams[0];
    for (int i = 1; i <= 30; ++i) stream->deliver(frame(1280, 720, i));
    EXPECT_TRUE(logs.contains("[CameraService] recording frame #30"));

    // While paused nothing reaches the sink, the writer or the preview.
    drainMain();
    const PixelBufferRef shown = service->previewImage();
    flag->markPaused(MediaTime(100 * 30 + 31, 30));
    stream->deliver(frame(1280, 720, 31, 0xffff0000));
    drainMain();
    EXPECT_EQ(service->previewImage(), shown);
    EXPECT_EQ(sunk.size(), 30u);

    const auto file = test::await(service->stopRecording());
    ASSERT_TRUE(file);
    EXPECT_FALSE(service->isRunning());
    EXPECT_TRUE(stream->isStopped());
    EXPECT_FALSE(test::await(service->stopRecording()));
}

TEST_F(Camera, AnotherCameraRestartsTheSessionAndAFailureIsACameraError) {
    test::await(service->startPreview(capture->deviceList[0]));
    test::await(service->startRecording(capture->deviceList[1], folder.file("camera_b.mov"), Uuid::random()));
    ASSERT_EQ(capture->streams.size(), 2u);
    EXPECT_TRUE(capture->streams[0]->isStopped());
    EXPECT_EQ(capture->streams[1]->request().uniqueID, "cam-b");
    test::await(service->stopRecording());

    capture->startFailure = captureError(CaptureErrorCode::VideoDeviceNotFound, "cam-a");
    try {
        test::await(service->startPreview(capture->deviceList[0]));
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), kCameraErrorDomain);
        EXPECT_EQ(error.code(), static_cast<int>(CameraErrorCode::cannotAddInput));
    }
    EXPECT_FALSE(service->isRunning());
}

TEST_F(Camera, AVanishedCameraIsReportedAndItsMovieFinished) {
    int lost = 0;
    QObject::connect(service.get(), &CameraService::cameraLost, [&] { ++lost; });
    test::await(service->startRecording(capture->deviceList[0], folder.file("camera_lost.mov"), Uuid::random()));
    auto stream = capture->streams.back();
    for (int i = 0; i < 5; ++i) stream->deliver(frame(640, 480, i));
    stream->endWithError(captureError(CaptureErrorCode::VideoDeviceLost, "unplugged"));
    drainMain();
    EXPECT_EQ(lost, 1);
    ASSERT_TRUE(service->streamError());
    const auto file = test::await(service->stopRecording());
    ASSERT_TRUE(file);
    EXPECT_GE(decoded::decode(*file).pictures.size(), 1u);
}

class Device : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        service = std::make_unique<DeviceService>(capture);
    }
    fixture::TestFolder folder;
    std::shared_ptr<test::FakeVideoCapture> capture = std::make_shared<test::FakeVideoCapture>();
    std::unique_ptr<DeviceService> service;
};

TEST_F(Device, DiscoveryKeepsScreensOfPhonesOnceEach) {
    capture->deviceList = {
        device("ABCDEF0123456789", "USB Camera"), device("1111222233334444", "Mirror", {}, true),
        device("5555666677778888", "Sam's iPad Pro"), device("1111222233334444", "Mirror again")};
    testing::LogCapture logs;
    service->discoverDevices();
    ASSERT_EQ(service->availableDevices().size(), 2u);
    EXPECT_EQ(service->availableDevices()[0].name, "Mirror");
    EXPECT_EQ(service->availableDevices()[1].name, "Sam's iPad Pro");
    EXPECT_EQ(service->selectedDevice()->uniqueID, "1111222233334444");
    EXPECT_TRUE(
        logs.contains("[DeviceService] Found 2 device(s): Mirror [11112222], Sam's iPad Pro [55556666]"));

    service->setSelectedDevice(service->availableDevices()[1]);
    service->discoverDevices();
    EXPECT_EQ(service->selectedDevice()->name, "Sam's iPad Pro");
    capture->deviceList.erase(capture->deviceList.begin() + 2);
    service->discoverDevices();
    EXPECT_EQ(service->selectedDevice()->name, "Mirror");
    capture->deviceList.clear();
    service->discoverDevices();
    EXPECT_FALSE(service->selectedDevice());

    for (const char* name : {"iPhone 15", "IPOD touch", "my ipad"})
        EXPECT_TRUE(DeviceService::isLikelyIOSDevice(name));
    EXPECT_FALSE(DeviceService::isLikelyIOSDevice("Logitech BRIO"));
}

TEST_F(Device, RecordingPublishesTheDetectedResolution) {
    const VideoDevice phone = device("phone-1", "iPhone", {{390, 844, 60}}, true);
    capture->deviceList = {phone};
    auto flag = std::make_shared<AtomicPauseFlag>();
    service->setPauseFlag(flag);

    // A recording that sees no frame leaves the resolution as it was.
    test::await(service->startRecording(phone, folder.file("device_0.mov")));
    EXPECT_FALSE(test::await(service->stopRecording()));
    EXPECT_EQ(service->detectedResolution(), Size{});

    auto writer = test::await(service->startRecording(phone, folder.file("device_1.mov")));
    auto stream = capture->streams.back();
    EXPECT_FALSE(stream->request().mode);  // the device's own best mode
    // The take starts between pictures: the one before stands in for its start.
    const MediaTime start(100 * 30 - 6, 30);
    flag->markStarted(start);
    stream->deliver(frame(390, 844, -10));
    for (int i = 0; i < 4; ++i) {
        stream->deliver(frame(390, 844, i));
        while (writer->backpressure().inFlight() > 0) std::this_thread::yield();
    }
    flag->markPaused(MediaTime(100 * 30 + 4, 30));
    for (int i = 4; i < 34; ++i) stream->deliver(frame(390, 844, i));  // a paused second
    flag->markResume(MediaTime(100 * 30 + 34, 30));
    for (int i = 34; i < 38; ++i) {
        stream->deliver(frame(390, 844, i));
        while (writer->backpressure().inFlight() > 0) std::this_thread::yield();
    }
    flag->markStopped(MediaTime(100 * 30 + 50, 30));
    const auto file = test::await(service->stopRecording());
    ASSERT_TRUE(file);
    EXPECT_EQ(service->detectedResolution(), (Size{390, 844}));
    EXPECT_EQ(service->recordedStartTime(), start);
    const decoded::Media media = decoded::decode(*file);
    ASSERT_GE(media.pictures.size(), 3u);
    // The movie runs from the start to the stop without the paused second, its last picture held:
    // 56 frames less 30, the last one shown from 25/30 s.
    EXPECT_NEAR(media.pictures.front().time, 0, 1e-3);
    EXPECT_NEAR(media.pictures.back().time, 25.0 / 30, 0.01);
}

// The synthetic camera of the capture layer, in real time, into a movie.
TEST(SyntheticCamera, RecordsItsPatternIntoAMovie) {
    test::ensureApplication();
    fixture::TestFolder folder;
    std::shared_ptr<VideoCapture> capture = makeVideoCaptureSynthetic();
    CameraService service(capture);
    test::await(service.requestPermission());
    ASSERT_TRUE(service.selectedCamera());
    EXPECT_EQ(service.selectedCamera()->uniqueID, kSyntheticCameraID);
    std::atomic<int> frames{0};
    service.setLiveCameraSink([&](const CameraFrame&) { ++frames; });
    test::await(service.startRecording(*service.selectedCamera(), folder.file("camera_synthetic.mov"), Uuid::random()));
    // Real time: the synthetic camera runs on the host clock. A busy machine gets more of it.
    const MediaTime deadline = hostTime() + MediaTime(20, 1);
    while (frames < 15 && hostTime() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    drainMain();
    ASSERT_TRUE(service.previewImage());
    const auto file = test::await(service.stopRecording());
    ASSERT_TRUE(file);
    const decoded::Media media = decoded::decode(*file);
    ASSERT_GE(media.pictures.size(), 2u);
    const auto& first = *media.pictures.front().pixels;
    EXPECT_EQ(first.width(), service.previewImage()->width());
    // The pattern's white square has moved between the first and the last frame.
    const auto& last = *media.pictures.back().pixels;
    int changed = 0;
    for (int y = 0; y < first.height(); y += 4) {
        for (int x = 0; x < first.width(); x += 4) {
            const auto a = first.pixel(x, y), b = last.pixel(x, y);
            if (std::abs(int(a & 0xff) - int(b & 0xff)) > 64) ++changed;
        }
    }
    EXPECT_GT(changed, 10);
}

}  // namespace
}  // namespace zelvo
