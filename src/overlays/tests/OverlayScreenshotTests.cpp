// Each overlay on the X server of the test run (Xvfb), laid over a drawn desktop as a user would see
// it, written to the test output folder as "screenshots/overlay-<name>.png" ($ZELVO_TEST_OUTPUT_DIR,
// else the build's "test-output").
#include "Screenshots.h"
#include "capture/CameraService.h"
#include "overlays/CameraBubble.h"
#include "overlays/CountdownPanel.h"
#include "overlays/DrawingOverlay.h"
#include "overlays/LayerSurface.h"
#include "overlays/RegionSelector.h"
#include "overlays/RegionToolbar.h"
#include "overlays/WindowPicker.h"
#include "platform/capture/X11Connection.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/EventCounter.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QBackingStore>
#include <QtCore/QVariantAnimation>
#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

namespace {

const QRect kWindowA(140, 120, 620, 400), kWindowB(520, 300, 560, 360);

// A desktop with two application windows, so that what the overlays leave clear can be seen.
QImage desktop(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(38, 70, 112));
    sky.setColorAt(1, QColor(120, 62, 104));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    const auto window = [&](QRect r, QColor body, const char* title) {
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawRoundedRect(r, 8, 8);
        p.setBrush(QColor(60, 60, 66));
        p.drawRoundedRect(QRect(r.x(), r.y(), r.width(), 30), 8, 8);
        p.setPen(Qt::white);
        p.drawText(QRect(r.x(), r.y(), r.width(), 30), Qt::AlignCenter, title);
        p.setPen(QColor(0, 0, 0, 90));
        for (int y = r.y() + 50; y < r.bottom() - 20; y += 22) p.drawLine(r.x() + 24, y, r.right() - 60, y);
    };
    window(kWindowA, QColor(236, 236, 240), "notes.txt \u2014 Editor");
    window(kWindowB, QColor(250, 248, 240), "Browser");
    return image;
}

void save(const QImage& shot, const QString& name) {
    EXPECT_TRUE(zelvo::test::saveScreenshot(shot, "overlay-" + name + ".png", zelvo::test::ScreenshotFolder::testOutput));
}

// The panel's own picture over the desktop, at the panel's place on the screen.
QImage over(QWidget* panel, QRect screen) {
    QImage shot = desktop(screen.size());
    QPainter p(&shot);
    p.drawImage(panel->geometry().topLeft() - screen.topLeft(), panel->grab().toImage());
    return shot;
}

QRect primaryScreen() { return QGuiApplication::primaryScreen()->geometry(); }

}  // namespace

namespace zelvo::overlays {

TEST(OverlayScreenshot, Countdown) {
    CountdownPanel countdown;
    countdown.show(3);
    ASSERT_TRUE(countdown.panel());
    countdown.animation()->setCurrentTime(countdown.animation()->duration());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(countdown.panel()));
    save(over(countdown.panel(), primaryScreen()), "countdown");
    countdown.hide();
}

TEST(OverlayScreenshot, CameraBubbleWithItsButtons) {
    auto capture = std::make_shared<test::FakeVideoCapture>();
    VideoDevice camera;
    camera.uniqueID = "cam";
    camera.name = "Camera";
    camera.modes = {{640, 480, 30}};
    capture->deviceList = {camera};
    // Kept to the program's end: its camera session ends on its own queue.
    CameraService& service = *new CameraService(capture);
    QCoro::waitFor(service.startPreview(camera));
    ASSERT_EQ(capture->streams.size(), 1u);
    auto picture = PixelBuffer::create(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool face = std::hypot(x - 300, y - 230) < 120;
            picture->setPixel(x, y, face ? 0xffe0b090 : (x < 320 ? 0xff3a6ea5 : 0xff6aa84f));
        }
    CameraFrame frame;
    frame.image = picture;
    capture->streams[0]->deliver(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.previewImage() != nullptr; }, 2000));

    QTemporaryDir folder;
    UserDefaults defaults(std::filesystem::path(folder.path().toStdString()) / "zelvo.conf");
    CameraBubble bubble(defaults);
    bubble.show(service);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bubble.panel()));
    QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), QPointF(100, 100));
    QCoreApplication::sendEvent(bubble.panel(), &enter);
    bubble.hoverAnimation()->setCurrentTime(bubble.hoverAnimation()->duration());
    const QRect screen = primaryScreen();
    QImage shot = over(bubble.panel(), screen);
    const QRect g = bubble.panel()->geometry().translated(-screen.topLeft());
    save(shot.copy(g.adjusted(-260, -200, 20, 20).intersected(shot.rect())), "camera-bubble");
    bubble.hide();
}

namespace {

// Three strokes on a drawing panel over the primary screen, composed and handed to the panel.
void drawThreeStrokes(DrawingOverlay& drawing, testing::ManualClock& clock, testing::ManualTimerSource& timers) {
    const QRect screen = primaryScreen();
    drawing.setRecordingRegion(Rect(screen.x() + 100, screen.y() + 80, 1200, 700));
    drawing.show();
    const auto stroke = [&](DrawingPalette palette, QPointF from, double sweep) {
        drawing.setSelectedPalette(palette);
        for (int i = 0; i <= 60; ++i) {
            const double t = i / 60.0;
            const Point p{screen.x() + from.x() + 320 * t, screen.y() + from.y() + sweep * std::sin(t * 6.283)};
            if (i == 0) {
                drawing.beginStroke(p);
            } else {
                drawing.continueStroke(p);
            }
            clock.advance(std::chrono::milliseconds(10));
        }
        drawing.finishCurrentStroke();
    };
    stroke(DrawingPalette::brand, {180, 220}, 60);
    stroke(DrawingPalette::warm, {560, 420}, -50);
    stroke(DrawingPalette::fun, {260, 560}, 40);
    timers.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(drawing.panels().at(0)));
    drawing.finishLayers();
}

}  // namespace

TEST(OverlayScreenshot, LiveDrawing) {
    testing::ManualClock clock(50);
    testing::ManualTimerSource timers(clock);
    DrawingOverlay drawing(DrawingOverlayOptions{&clock, &timers, {}});
    drawThreeStrokes(drawing, clock, timers);
    save(over(drawing.panels().at(0), primaryScreen()), "drawing");
    drawing.hide();
}

namespace {

// What the X server holds in a 32-bit window, read through a connection of the test's own.
QImage windowPixels(const x11::Connection& x, xcb_window_t window, QSize size) {
    x11::Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        x.get(),
        xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(size.width()),
                      std::uint16_t(size.height()), ~0u),
        nullptr));
    if (!reply || reply->depth != 32) return {};
    return QImage(xcb_get_image_data(reply.get()), size.width(), size.height(), size.width() * 4,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

// Paints the whole window black from another client, then asks the server to expose it, as when
// something else drew over it.
void spoilAndExpose(const x11::Connection& x, xcb_window_t window, QSize size) {
    xcb_connection_t* c = x.get();
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t black = 0xff000000;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, std::uint16_t(size.width()), std::uint16_t(size.height())};
    xcb_poly_fill_rectangle(c, window, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_clear_area(c, 1, window, 0, 0, 0, 0);
    xcb_flush(c);
}

}  // namespace

// On X11 the drawing worker puts each layer onto the panel's window itself: the strokes' fading
// reaches the screen with no paint on the main thread, and what the server asks to be painted again
// ends up showing the newest layer.
TEST(OverlayScreenshot, LiveDrawingIsPutOnTheWindowByItsWorker) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    testing::ManualClock clock(50);
    testing::ManualTimerSource timers(clock);
    DrawingOverlay drawing(DrawingOverlayOptions{&clock, &timers, {}});
    drawThreeStrokes(drawing, clock, timers);
    ASSERT_TRUE(drawing.presentsOnWorkers());
    QWidget* panel = drawing.panels().at(0);
    QCoreApplication::processEvents();
    testing::EventCounter paints(QEvent::Paint);
    panel->installEventFilter(&paints);

    const x11::Connection x("");
    const auto window = xcb_window_t(panel->winId());
    const QSize size = panel->size() * panel->devicePixelRatio();
    const auto layer = [&] {
        return panel->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const auto shows = [&](const QImage& expected) { return windowPixels(x, window, size) == expected; };

    // Well into the fade, so that each tick changes every stroke.
    timers.advance(std::chrono::seconds(2));
    for (int tick = 0; tick < 5; ++tick) timers.advance(DrawingOverlay::kRefreshInterval);
    drawing.finishLayers();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    const QImage faded = layer();
    EXPECT_TRUE(shows(faded));

    // Something else drew over the window; the server's expose repaints it from the toolkit, then
    // the worker presents the layer over that.
    spoilAndExpose(x, window, size);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            drawing.waitForLayers();
            return paints.count > 0 && shows(faded);
        },
        5000));
    drawing.hide();
}

class PaintedStack final : public WindowStack {
public:
    std::vector<StackedWindow> windows;
    const std::vector<StackedWindow>& frontToBack() const override { return windows; }
};

TEST(OverlayScreenshot, WindowPickerHoveringAWindow) {
    const QRect screen = primaryScreen();
    auto stack = std::make_unique<PaintedStack>();
    const auto global = [&](QRect r) { return r.translated(screen.topLeft()); };
    stack->windows = {{2, Rect(global(kWindowB).x(), global(kWindowB).y(), kWindowB.width(), kWindowB.height())},
                      {1, Rect(global(kWindowA).x(), global(kWindowA).y(), kWindowA.width(), kWindowA.height())}};
    auto* picker = new WindowPickerOverlay(std::move(stack));
    WindowInfo browser;
    browser.windowID = 2;
    browser.appName = "Browser";
    browser.title = "Zelvo \u2014 Screen recording for Linux";
    browser.bounds = Rect(global(kWindowB).x(), global(kWindowB).y(), kWindowB.width(), kWindowB.height());
    browser.scWindow.windowID = 2;
    picker->show({browser}, [](std::optional<CaptureWindow>, bool) {});
    QWidget* panel = picker->panels().at(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QPointF at = kWindowB.center() + QPoint(60, 60);
    QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    save(over(panel, screen), "window-picker");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowPickerOverlay::active() == nullptr; }, 1000));
}

TEST(OverlayScreenshot, RegionSelectorWithASelection) {
    QTemporaryDir folder;
    UserDefaults defaults(std::filesystem::path(folder.path().toStdString()) / "zelvo.conf");
    auto* selector = new RegionSelectorOverlay(defaults);
    selector->show([](std::optional<Rect>, bool, int) {});
    RegionSelectorCanvas* canvas = selector->canvases().at(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(480, 260));
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(canvas, QPoint(480 + 160 * i, 260 + 90 * i));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(1120, 620));
    canvas->chooseGrid(GridPreset::rule3x3);
    canvas->chooseAspectRatio(AspectRatioPreset::ratio16x9);
    save(over(canvas, primaryScreen()), "region-selector");

    // The empty state, with its hint.
    auto* fresh = new RegionSelectorOverlay(defaults);
    defaults.remove(RegionSelectorOverlay::kLastRectKey);
    fresh->show([](std::optional<Rect>, bool, int) {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fresh->canvases().at(0)));
    save(over(fresh->canvases().at(0), primaryScreen()), "region-selector-hint");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(fresh->canvases().at(0), &escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return RegionSelectorOverlay::active() == nullptr; }, 1000));
}

// The panel as its partial repaints left it on the X server (where part of it is filled by the
// server itself) against the panel painted whole: the first differing pixel, or none.
std::optional<QPoint> firstDifference(QWidget& panel) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    waitForToolkitDrawing();
    static const x11::Connection server("");
    const QImage shown = windowPixels(server, xcb_window_t(panel.winId()), panel.size() * panel.devicePixelRatio());
    const QImage whole = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!shown.hasAlphaChannel() || shown.size() != whole.size()) return QPoint(-2, -2);
    for (int y = 0; y < whole.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x)
            if (a[x] != b[x]) return QPoint(x, y);
    }
    return std::nullopt;
}

TEST(OverlayScreenshot, RegionSelectorRepaintsEachDragEventAsPaintingItWholeWould) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    RegionSharedState shared;
    const QRect screen = primaryScreen();
    RegionSelectorCanvas canvas(Size{double(screen.width()), double(screen.height())}, {}, std::nullopt, 3, 0, shared);
    canvas.move(screen.topLeft());
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ASSERT_FALSE(firstDifference(canvas));
    const auto step = [&](QPoint at) {
        QTest::mouseMove(&canvas, at);
        if (auto bad = firstDifference(canvas)) ADD_FAILURE() << "differs at " << bad->x() << "," << bad->y();
    };
    // Drawing out, then moving and resizing with a grid at a ratio whose edges fall between pixels,
    // growing and shrinking so that the veil comes back where the selection was.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(300, 200));
    for (QPoint at : {QPoint(420, 260), QPoint(700, 520), QPoint(520, 380)}) step(at);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(520, 380));
    canvas.chooseGrid(GridPreset::rule3x3);
    canvas.chooseAspectRatio(AspectRatioPreset::ratio16x9);
    ASSERT_FALSE(firstDifference(canvas));
    const Rect r = *canvas.confirmedRect();
    const QPoint middle(int(r.midX()), int(r.midY()));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, middle);
    for (QPoint d : {QPoint(9, 4), QPoint(160, 70), QPoint(-200, 240)}) step(middle + d);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, middle + QPoint(-200, 240));
    ASSERT_FALSE(firstDifference(canvas));
    const Rect m = *canvas.confirmedRect();
    const QPoint corner(int(std::lround(m.maxX())), int(std::lround(m.maxY())));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, corner);
    for (QPoint d : {QPoint(7, 3), QPoint(-120, -80), QPoint(250, 90)}) step(corner + d);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, corner + QPoint(250, 90));
    EXPECT_FALSE(firstDifference(canvas));
    EXPECT_NE(*canvas.confirmedRect(), m);
    QImage shot = desktop(screen.size());
    QPainter(&shot).drawImage(0, 0, *static_cast<QImage*>(canvas.backingStore()->paintDevice()));
    save(shot, "region-selector-after-drags");
}

TEST(OverlayScreenshot, WindowPickerRepaintsEachHoverChangeAsPaintingItWholeWould) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    const QRect screen = primaryScreen();
    auto stack = std::make_unique<PaintedStack>();
    std::vector<WindowInfo> offered;
    for (auto [id, frame] : {std::pair{2u, kWindowB}, std::pair{1u, kWindowA}}) {
        const QRect global = frame.translated(screen.topLeft());
        stack->windows.push_back({id, Rect(global.x(), global.y(), global.width(), global.height())});
        WindowInfo info;
        info.windowID = id;
        info.appName = id == 1 ? "Editor" : "Browser";
        info.title = id == 1 ? "notes.txt" : "A page with a much longer title than the card has room for, cut short";
        info.bounds = stack->windows.back().frame;
        info.scWindow.windowID = id;
        offered.push_back(info);
    }
    auto* picker = new WindowPickerOverlay(std::move(stack));
    picker->show(offered, [](std::optional<CaptureWindow>, bool) {});
    QWidget* panel = picker->panels().at(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_FALSE(firstDifference(*panel));
    // From one window to the other, to none and back, the card moving with each.
    for (QPoint at : {kWindowA.topLeft() + QPoint(40, 60), kWindowB.center(), QPoint(1500, 900), kWindowA.center()}) {
        QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        if (auto bad = firstDifference(*panel)) ADD_FAILURE() << "differs at " << bad->x() << "," << bad->y();
    }
    // Where the server filled parts itself, an expose still ends with the panel as it is.
    static const x11::Connection server("");
    spoilAndExpose(server, xcb_window_t(panel->winId()), panel->size() * panel->devicePixelRatio());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !firstDifference(*panel); }, 5000));
    picker->cancel();
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowPickerOverlay::active() == nullptr; }, 1000));
}

}  // namespace zelvo::overlays
