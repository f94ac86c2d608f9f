// The Wayland backend in the headless session of scripts/test: the PipeWire stream reader against a
// video source of the test's own (known pictures and cursor metadata), and the desktop portal's
// screen cast of the headless output showing our drawing client.

#include "platform/capture/CaptureError.h"
#include "platform/capture/PipeWireStream.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/UserDefaults.h"

#include "FrameCollector.h"
#include "WaylandTestSession.h"

#include <gtest/gtest.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "zelvo_platform_capture_wayland_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// A PipeWire video source of known frames: 640 x 360 BGRx, a dark background with a red square
// of 40 pixels at x = 8 * n (wrapping at 600), y = 100, and the pointer reported at (4 * n, 200)
// for frame n. It drives its own graph at 60 frames a second.
class TestVideoSource {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    TestVideoSource() {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("zelvo-test-source", nullptr);
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        pw_thread_loop_start(loop_);
        pw_thread_loop_lock(loop_);
        core_ = pw_context_connect(context_, nullptr, 0);
        if (!core_) {
            pw_thread_loop_unlock(loop_);
            return;
        }
        stream_ = pw_stream_new(core_, "zelvo-test-source",
                                pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                  PW_KEY_MEDIA_CATEGORY, "Source", PW_KEY_MEDIA_ROLE, "Screen",
                                                  nullptr));
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
                if (id == SPA_PARAM_Format && param) static_cast<TestVideoSource*>(data)->negotiated();
            };
            e.process = [](void* data) { static_cast<TestVideoSource*>(data)->produce(); };
            return e;
        }();
        pw_stream_add_listener(stream_, &listener_, &events, this);
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_rectangle size = SPA_RECTANGLE(kWidth, kHeight);
        const spa_fraction rate = SPA_FRACTION(60, 1);
        const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size,
            SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
        pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                          params, 1);
        timer_ = pw_loop_add_timer(
            pw_thread_loop_get_loop(loop_),
            [](void* data, std::uint64_t) {
                auto* self = static_cast<TestVideoSource*>(data);
                if (pw_stream_get_state(self->stream_, nullptr) == PW_STREAM_STATE_STREAMING)
                    pw_stream_trigger_process(self->stream_);
            },
            this);
        timespec value{0, 16'666'667}, interval{0, 16'666'667};
        pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &value, &interval, false);
        pw_thread_loop_unlock(loop_);
    }

    ~TestVideoSource() {
        pw_thread_loop_stop(loop_);
        if (stream_) pw_stream_destroy(stream_);
        if (core_) pw_core_disconnect(core_);
        pw_context_destroy(context_);
        pw_thread_loop_destroy(loop_);
    }

    // The node's id once PipeWire made it (waits up to 5 s); 0 when it did not.
    std::uint32_t nodeID() {
        for (int i = 0; i < 250; ++i) {
            pw_thread_loop_lock(loop_);
            const std::uint32_t id = stream_ ? pw_stream_get_node_id(stream_) : SPA_ID_INVALID;
            pw_thread_loop_unlock(loop_);
            if (id != SPA_ID_INVALID) return id;
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    // The pointer position (in the source's pixels) reported with frame n.
    static Point pointerAt(long n) { return {static_cast<double>((4 * n) % kWidth), 200}; }
    static int squareX(long n) { return static_cast<int>((8 * n) % 600); }

private:
    void negotiated() {
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const int stride = kWidth * 4;
        const spa_pod* params[2] = {
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
                SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * kHeight), SPA_PARAM_BUFFERS_stride,
                SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
                SPA_POD_Int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 64 * 64 * 4))),
        };
        pw_stream_update_params(stream_, params, 2);
    }

    void produce() {
        pw_buffer* b = pw_stream_dequeue_buffer(stream_);
        if (!b) return;
        spa_data& data = b->buffer->datas[0];
        if (data.data) {
            auto* pixels = static_cast<std::uint32_t*>(data.data);
            const int x0 = squareX(frame_);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    pixels[y * kWidth + x] =
                        (x >= x0 && x < x0 + 40 && y >= 100 && y < 140) ? 0x00FF0000u : 0x00202020u;
            data.chunk->offset = 0;
            data.chunk->size = kWidth * kHeight * 4;
            data.chunk->stride = kWidth * 4;
        }
        if (auto* cursor = static_cast<spa_meta_cursor*>(
                spa_buffer_find_meta_data(b->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
            const Point at = pointerAt(frame_);
            cursor->id = 1;
            cursor->flags = 0;
            cursor->position.x = static_cast<std::int32_t>(at.x);
            cursor->position.y = static_cast<std::int32_t>(at.y);
            cursor->hotspot.x = 0;
            cursor->hotspot.y = 0;
            cursor->bitmap_offset = 0;
        }
        ++frame_;
        pw_stream_queue_buffer(stream_, b);
    }

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    spa_source* timer_ = nullptr;
    long frame_ = 0;
};

// The x of the first pixel of a colour in row y, -1 when there is none.
int firstX(const PixelBuffer& image, int y, std::uint32_t rgb) {
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == rgb) return x;
    return -1;
}

class WaylandCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZELVO_REQUIRE_WAYLAND_SESSION();
        // PipeWire is found in the session's runtime folder; the portal on the session's bus.
        setenv("PIPEWIRE_RUNTIME_DIR", test::waylandVariable("ZELVO_TEST_WAYLAND_RUNTIME").c_str(), 1);
    }

    std::shared_ptr<SerialQueue> queue_ = std::make_shared<SerialQueue>("screen.test");
    test::Collector<ScreenFrame> frames_;
};

TEST_F(WaylandCaptureTest, PipeWireStreamReadsPicturesAndCursorMetadataOfAVideoSource) {
    TestVideoSource source;
    const std::uint32_t node = source.nodeID();
    ASSERT_NE(node, 0u);
    auto cursor = std::make_shared<ScreenCursorFeed>();
    // The source lies at (100, 50) in global points, two pixels to the point.
    wayland::PipeWireSource input;
    input.nodeID = node;
    input.logicalFrame = Rect{100, 50, 320, 180};
    ScreenStreamConfiguration configuration;
    wayland::PipeWireStream stream(input, configuration, cursor, queue_,
                                   {[this](const ScreenFrame& f) { frames_.add(f); },
                                    [this](const Error& e) { frames_.fail(e); }});
    ASSERT_TRUE(frames_.waitFor(10)) << (frames_.failure() ? frames_.failure()->description() : "no frames");
    stream.stop();
    const auto frames = frames_.items();
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].presentationTime.seconds(), frames[i - 1].presentationTime.seconds());
    const auto& last = *frames.back().image;
    ASSERT_EQ(last.width(), TestVideoSource::kWidth);
    ASSERT_EQ(last.height(), TestVideoSource::kHeight);
    EXPECT_EQ(last.pixel(5, 5), 0xFF202020u);  // opaque BGRA
    const int x = firstX(last, 120, 0xFF0000);
    ASSERT_GE(x, 0);
    EXPECT_EQ(x % 8, 0);  // one of the source's square positions
    // The pointer: the source's pixels at half scale, moved to where the source lies.
    const auto pointer = cursor->latest();
    ASSERT_TRUE(pointer.has_value());
    EXPECT_EQ(pointer->location.y, 50 + 200 / 2.0);
    const double sourceX = (pointer->location.x - 100) * 2;
    EXPECT_GE(sourceX, 0);
    EXPECT_LT(sourceX, TestVideoSource::kWidth);
    EXPECT_EQ(std::fmod(sourceX, 4), 0);
}

TEST_F(WaylandCaptureTest, ARegionIsACropOfItsStreamScaledToTheOutput) {
    TestVideoSource source;
    const std::uint32_t node = source.nodeID();
    ASSERT_NE(node, 0u);
    wayland::PipeWireSource input;
    input.nodeID = node;
    input.logicalFrame = Rect{0, 0, 320, 180};
    // Points 0..300 x 40..80 of the stream: pixels 0..600 x 80..160, which hold the square's rows.
    ScreenStreamConfiguration configuration;
    configuration.sourceRect = Rect{0, 40, 300, 40};
    configuration.width = 300;
    configuration.height = 40;
    configuration.scalesToFit = true;
    wayland::PipeWireStream stream(input, configuration, nullptr, queue_,
                                   {[this](const ScreenFrame& f) { frames_.add(f); },
                                    [this](const Error& e) { frames_.fail(e); }});
    ASSERT_TRUE(frames_.waitFor(5)) << (frames_.failure() ? frames_.failure()->description() : "no frames");
    stream.stop();
    const auto& image = *frames_.items().back().image;
    ASSERT_EQ(image.width(), 300);
    ASSERT_EQ(image.height(), 40);
    // The square's rows 100..140 are rows 10..30 of the half-size crop.
    bool red = false;
    for (int x = 0; x < image.width(); ++x) {
        const std::uint32_t p = image.pixel(x, 20);
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60) red = true;
    }
    EXPECT_TRUE(red);
    EXPECT_EQ(image.pixel(5, 2) & 0xFF000000u, 0xFF000000u);
}

TEST_F(WaylandCaptureTest, APipeWireNodeThatDoesNotExistEndsTheStreamWithAnError) {
    wayland::PipeWireSource input;
    input.nodeID = 999999;
    input.logicalFrame = Rect{0, 0, 100, 100};
    try {
        wayland::PipeWireStream stream(input, {}, nullptr, queue_,
                                       {[this](const ScreenFrame& f) { frames_.add(f); },
                                        [this](const Error& e) { frames_.fail(e); }});
        // The connect did not fail at once: the stream reports that it ended, with no frame.
        ASSERT_TRUE(frames_.waitForFailure(10s));
        EXPECT_EQ(frames_.failure()->domain(), kCaptureErrorDomain);
        EXPECT_TRUE(frames_.items().empty());
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), kCaptureErrorDomain);
    }
}

class WaylandPortalTest : public WaylandCaptureTest {
protected:
    void SetUp() override {
        WaylandCaptureTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ZELVO_REQUIRE_ENV("DISPLAY");
        settings_ = std::make_unique<UserDefaults>(std::filesystem::path(folder_.path().toStdString()) / "z.conf");
        screen_ = test::makeTestWaylandCapture(settings_.get(), std::make_shared<ScreenCursorFeed>());
    }

    QTemporaryDir folder_;
    std::unique_ptr<UserDefaults> settings_;
    std::unique_ptr<ScreenCapture> screen_;
};

TEST_F(WaylandPortalTest, TheHeadlessOutputIsCastWithTheClientsMovingSquare) {
    test::WaylandSquareClient client;
    ASSERT_TRUE(client.ready());
    EXPECT_EQ(screen_->accessStatus(), CapturePermission::Authorized);
    const ShareableContent content = screen_->shareableContent();
    ASSERT_FALSE(content.displays.empty());
    const auto filter = ScreenContentFilter::display(content.displays.front().displayID);
    ScreenStreamConfiguration configuration;
    configuration.width = 960;
    configuration.height = 540;
    configuration = screen_->prepareStream(filter, configuration);
    EXPECT_EQ(configuration.width, 960);
    auto stream = screen_->startStream(filter, configuration, queue_,
                                       {[this](const ScreenFrame& f) { frames_.add(f); },
                                        [this](const Error& e) { frames_.fail(e); }});
    ASSERT_TRUE(frames_.waitFor(30, 15s)) << (frames_.failure() ? frames_.failure()->description() : "few frames");
    stream->stop();
    const auto frames = frames_.items();
    // The client's square (160 pixels, top at 460 of 1080) at half size: rows 230..310.
    const int first = firstX(*frames[2].image, 270, 0x00FF00);
    const int last = firstX(*frames.back().image, 270, 0x00FF00);
    ASSERT_GE(first, 0);
    ASSERT_GE(last, 0);
    EXPECT_NE(first, last);
}

}  // namespace
}  // namespace zelvo
