// Screen capture against the test display. Each case works in its own strip of the screen, since
// the cases run in parallel on one display.

#include "platform/capture/CaptureError.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/X11ScreenContent.h"
#include "platform/core/SerialQueue.h"

#include "FrameCollector.h"
#include "IntegrationEnvironment.h"
#include "X11TestWindows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace zelvo {
namespace {

using test::Collector;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

class ScreenCaptureX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ZELVO_REQUIRE_ENV("DISPLAY");
        windows_ = std::make_unique<test::X11TestWindows>();
        capture_ = makeScreenCaptureX11();
    }

    CaptureDisplay primaryDisplay() {
        const ShareableContent content = capture_->shareableContent();
        EXPECT_FALSE(content.displays.empty());
        return content.displays.front();
    }

    // The frames of a short stream, once `count` have arrived.
    std::vector<ScreenFrame> record(const ScreenContentFilter& filter,
                                    const ScreenStreamConfiguration& configuration, std::size_t count = 3) {
        Collector<ScreenFrame> frames;
        auto queue = std::make_shared<SerialQueue>("screen.test");
        auto stream = capture_->startStream(filter, configuration, queue,
                                            {[&](const ScreenFrame& f) { frames.add(f); }, nullptr});
        EXPECT_TRUE(frames.waitFor(count));
        stream->stop();
        return frames.items();
    }

    std::unique_ptr<test::X11TestWindows> windows_;
    std::unique_ptr<ScreenCapture> capture_;
};

// An EDID block of 128 bytes with display descriptors of `tags` and texts in slots 1 to 4.
std::vector<std::uint8_t> edid(std::vector<std::pair<std::uint8_t, std::string>> descriptors, bool header = true) {
    std::vector<std::uint8_t> block(128, 0);
    if (header) std::fill(block.begin() + 1, block.begin() + 7, 0xff);
    std::size_t at = 54;
    for (const auto& [tag, text] : descriptors) {
        block[at + 3] = tag;
        std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(at + 5));
        at += 18;
    }
    return block;
}

TEST(X11DisplayNames, TheMonitorsNameIsReadFromItsEdid) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        std::optional<std::string> name;
    };
    std::vector<std::uint8_t> timing = edid({{0xfc, "DELL U2720Q\n "}});
    timing[54] = 0x02;  // a timing descriptor (non-zero pixel clock) is no name
    std::vector<std::uint8_t> cut = edid({{0xfc, "DELL\n"}});
    cut.resize(100);
    const Case cases[] = {
        {"name in the first slot", edid({{0xfc, "DELL U2720Q\n "}}), "DELL U2720Q"},
        {"after the serial number", edid({{0xff, "CN0ABC123\n   "}, {0xfd, "x"}, {0xfc, "LG ULTRAFINE\n"}}),
         "LG ULTRAFINE"},
        {"thirteen characters, no line feed", edid({{0xfc, "ABCDEFGHIJKLM"}}), "ABCDEFGHIJKLM"},
        {"only a serial number", edid({{0xff, "CN0ABC123\n   "}}), std::nullopt},
        {"a blank name", edid({{0xfc, "  \n"}}), std::nullopt},
        {"timing data", timing, std::nullopt},
        {"not EDID", edid({{0xfc, "DELL U2720Q\n"}}, false), std::nullopt},
        {"cut short", cut, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(x11::edidMonitorName(c.block), c.name) << c.what;
}

TEST_F(ScreenCaptureX11Test, DisplayFramesShowTheWindowsPixelsWithRisingHostStamps) {
    windows_->create(test::square(40, 140, 120, 90, 0xFF0000).withTitle("Red square"));
    const CaptureDisplay display = primaryDisplay();
    EXPECT_EQ(capture_->accessStatus(), CapturePermission::Authorized);

    const auto frames = record(ScreenContentFilter::display(display.displayID), {});
    ASSERT_GE(frames.size(), 3u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LT(frames[i - 1].presentationTime, frames[i].presentationTime);
    }
    const PixelBuffer& image = *frames.back().image;
    ASSERT_EQ(image.width(), display.pixelWidth);
    ASSERT_EQ(image.height(), display.pixelHeight);
    EXPECT_EQ(image.pixel(40, 140), kRed);
    EXPECT_EQ(image.pixel(159, 229), kRed);
    EXPECT_NE(image.pixel(100, 231), kRed);
}

TEST_F(ScreenCaptureX11Test, OwnWindowsAreLeftOutOfDisplayFrames) {
    windows_->create(test::square(420, 140, 200, 160, 0x00FF00).withPid(1));
    windows_->create(test::square(470, 180, 80, 60, 0x0000FF).withPid(static_cast<std::uint32_t>(getpid())));
    const CaptureDisplay display = primaryDisplay();

    const auto plain = record(ScreenContentFilter::display(display.displayID), {}, 1);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back().image->pixel(500, 200), kBlue);

    const auto filtered = record(ScreenContentFilter::display(display.displayID, {getpid()}), {}, 2);
    ASSERT_FALSE(filtered.empty());
    EXPECT_EQ(filtered.back().image->pixel(500, 200), kGreen);
    EXPECT_EQ(filtered.back().image->pixel(470, 180), kGreen);
    EXPECT_EQ(filtered.back().image->pixel(430, 150), kGreen);
}

TEST_F(ScreenCaptureX11Test, RegionIsCutFromTheDisplayAndScaledToTheOutput) {
    windows_->create(test::square(820, 140, 100, 100, 0x0000FF));
    const CaptureDisplay display = primaryDisplay();
    ScreenStreamConfiguration configuration;
    configuration.sourceRect =
        Rect(820 / display.scale, 140 / display.scale, 50 / display.scale, 50 / display.scale);
    configuration.width = 100;
    configuration.height = 100;
    configuration.scalesToFit = true;

    const auto frames = record(ScreenContentFilter::display(display.displayID), configuration, 1);
    ASSERT_FALSE(frames.empty());
    const PixelBuffer& image = *frames.back().image;
    ASSERT_EQ(image.width(), 100);
    ASSERT_EQ(image.height(), 100);
    for (auto [x, y] : {std::pair{0, 0}, {50, 50}, {99, 99}, {0, 99}})
        EXPECT_EQ(image.pixel(x, y), kBlue) << x << "," << y;
}

TEST_F(ScreenCaptureX11Test, WindowStreamShowsTheWholeWindowEvenWhenCovered) {
    const std::uint32_t target =
        windows_->create(test::square(1220, 140, 160, 120, 0x00FF00).withTitle("Target"));
    windows_->create(test::square(1260, 160, 60, 60, 0xFF0000));

    const auto frames = record(ScreenContentFilter::window(target), {}, 2);
    ASSERT_FALSE(frames.empty());
    const PixelBuffer& image = *frames.back().image;
    ASSERT_EQ(image.width(), 160);
    ASSERT_EQ(image.height(), 120);
    EXPECT_EQ(image.pixel(0, 0), kGreen);
    EXPECT_EQ(image.pixel(60, 40), kGreen);  // under the red window
    EXPECT_EQ(image.pixel(159, 119), kGreen);
}

TEST_F(ScreenCaptureX11Test, WindowStreamEndsWithAnErrorWhenTheWindowCloses) {
    const std::uint32_t target = windows_->create(test::square(1620, 140, 80, 60, 0x00FF00));
    Collector<ScreenFrame> frames;
    auto queue = std::make_shared<SerialQueue>("screen.test");
    auto stream = capture_->startStream(
        ScreenContentFilter::window(target), {}, queue,
        {[&](const ScreenFrame& f) { frames.add(f); }, [&](const Error& e) { frames.fail(e); }});
    ASSERT_TRUE(frames.waitFor(1));
    windows_->destroy(target);
    ASSERT_TRUE(frames.waitForFailure());
    EXPECT_EQ(frames.failure()->domain(), kCaptureErrorDomain);
    EXPECT_EQ(frames.failure()->code(), static_cast<int>(CaptureErrorCode::WindowNotFound));
    stream->stop();
}

TEST_F(ScreenCaptureX11Test, ShareableContentListsWindowsWithTitleOwnerAndFrame) {
    const std::uint32_t id = windows_->create(test::square(1620, 400, 90, 70, 0x123456)
                                                  .withTitle("Notes – Übersicht")
                                                  .withClass("notes", "Notes")
                                                  .withPid(4242));
    const ShareableContent content = capture_->shareableContent();
    const auto it = std::find_if(content.windows.begin(), content.windows.end(),
                                 [&](const CaptureWindow& w) { return w.windowID == id; });
    ASSERT_NE(it, content.windows.end());
    EXPECT_EQ(it->title, "Notes – Übersicht");
    ASSERT_TRUE(it->owningApplication.has_value());
    EXPECT_EQ(it->owningApplication->applicationName, "Notes");
    EXPECT_EQ(it->owningApplication->applicationID, "notes");
    EXPECT_EQ(it->owningApplication->processID, 4242);
    EXPECT_TRUE(it->isOnScreen);
    EXPECT_EQ(it->layer, WindowLayer::Normal);
    const double scale = content.displays.front().scale;
    EXPECT_EQ(it->frame, Rect(1620 / scale, 400 / scale, 90 / scale, 70 / scale));

    const PixelBufferRef snapshot = capture_->windowImage(id);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->width(), 90);
    EXPECT_EQ(snapshot->pixel(45, 35), 0xFF123456u);
    EXPECT_EQ(capture_->windowImage(0x7FFFFFFF), nullptr);
}

// A window manager that ended leaves its lists on the root; they name none of the windows made since.
TEST_F(ScreenCaptureX11Test, WindowListsAreBelievedOnlyWhileTheirWindowManagerRuns) {
    const std::uint32_t listed = windows_->create(test::square(1620, 600, 40, 40, 0x00FF00));
    const std::uint32_t unlisted = windows_->create(test::square(1680, 600, 40, 40, 0x0000FF));
    const std::uint32_t manager = windows_->create(test::square(1740, 600, 10, 10, 0x000000));
    const char* properties[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"};
    struct Restore {
        test::X11TestWindows& windows;
        const char* const (&names)[3];
        ~Restore() {
            for (const char* name : names) windows.setWindowList(0, name, {});
        }
    } restore{*windows_, properties};
    const auto listedNow = [&](std::uint32_t id) {
        const ShareableContent content = capture_->shareableContent();
        return std::any_of(content.windows.begin(), content.windows.end(),
                           [&](const CaptureWindow& w) { return w.windowID == id; });
    };

    windows_->setWindowList(0, "_NET_CLIENT_LIST_STACKING", {0x7FFFFFF1});
    windows_->setWindowList(0, "_NET_CLIENT_LIST", {0x7FFFFFF1});
    windows_->setWindowList(0, "_NET_SUPPORTING_WM_CHECK", {0x7FFFFFF0});  // long gone
    EXPECT_TRUE(listedNow(listed));
    EXPECT_TRUE(listedNow(unlisted));

    // A running manager's own window names itself; then its list is the answer.
    windows_->setWindowList(manager, "_NET_SUPPORTING_WM_CHECK", {manager});
    windows_->setWindowList(0, "_NET_SUPPORTING_WM_CHECK", {manager});
    windows_->setWindowList(0, "_NET_CLIENT_LIST_STACKING", {listed});
    EXPECT_TRUE(listedNow(listed));
    EXPECT_FALSE(listedNow(unlisted));
}

TEST_F(ScreenCaptureX11Test, UnknownSourcesAreRefusedAtStart) {
    auto queue = std::make_shared<SerialQueue>("screen.test");
    const auto codeOf = [&](const ScreenContentFilter& filter,
                            const ScreenStreamConfiguration& configuration) {
        try {
            capture_->startStream(filter, configuration, queue, {});
        } catch (const Error& error) {
            return error.code();
        }
        return 0;
    };
    EXPECT_EQ(codeOf(ScreenContentFilter::display(0xDEAD), {}),
              static_cast<int>(CaptureErrorCode::DisplayNotFound));
    EXPECT_EQ(codeOf(ScreenContentFilter::window(0x7FFFFFFF), {}),
              static_cast<int>(CaptureErrorCode::WindowNotFound));
    ScreenStreamConfiguration outside;
    outside.sourceRect = Rect(-500, -500, 100, 100);
    EXPECT_EQ(codeOf(ScreenContentFilter::display(primaryDisplay().displayID), outside),
              static_cast<int>(CaptureErrorCode::InvalidConfiguration));
}

}  // namespace
}  // namespace zelvo
