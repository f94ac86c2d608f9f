// The notice at launch for a take that never finished, on the test display: what it says, its
// button, and its picture written into the test's working folder.
#include "FlowTestSupport.h"
#include "Screenshots.h"
#include "app/FoundTakeNotice.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <optional>

namespace zelvo {
namespace {

RecordingSession takeIn(const std::filesystem::path& folder, bool playable) {
    RecordingSession take;
    take.temporaryDirectory = folder;
    take.recordedAt = 787'000'000;
    if (playable) {
        CapturedSource screen;
        screen.type = CapturedSourceType::screen;
        screen.fileURL = folder / "screen_a.mov";
        screen.nativeSize = {1920, 1080};
        take.capturedSources = {screen};
    }
    return take;
}

TEST(FoundTakeNotice, TellsWhereTheTakeIsKeptAndOpensItWhenItHasSomethingToPlay) {
    // A folder name that looks like markup is shown as it is.
    const std::filesystem::path folder = "/home/ana/.cache/zelvo/tmp/Zelvo_<b>1</b>";
    for (const bool playable : {true, false}) {
        SCOPED_TRACE(playable);
        std::optional<RecordingSession> opened;
        auto* notice = new FoundTakeNotice(takeIn(folder, playable),
                                           [&](const RecordingSession& take) { opened = take; });
        QPointer<FoundTakeNotice> alive(notice);
        notice->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
        EXPECT_EQ(notice->text(), "A recording was interrupted");
        auto* detail = notice->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->textFormat(), Qt::PlainText);
        EXPECT_TRUE(detail->text().contains(QString::fromStdString(folder.string())));
        EXPECT_EQ(detail->text().contains("No screen or camera file in it can be played."), !playable);
        EXPECT_EQ(notice->openButton()->isEnabled(), playable);
        if (playable) {
            QTest::qWait(100);
            ASSERT_TRUE(test::saveScreenshot(notice->grab().toImage(), "found-take-notice.png"));
            QTest::mouseClick(notice->openButton(), Qt::LeftButton);
            ASSERT_TRUE(opened);
            EXPECT_EQ(opened->temporaryDirectory, folder);
        } else {
            notice->close();
            EXPECT_FALSE(opened);
        }
        // It closes with its button and goes.
        EXPECT_TRUE(test::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return alive.isNull();
            },
            5000));
    }
}

// Centred over the window it belongs to (over the screen when that window is hidden), in the
// program's dark look rather than the desktop's default.
TEST(FoundTakeNotice, OpensCentredOverItsWindowInTheProgramsLook) {
    QWidget owner;
    owner.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    owner.setGeometry(60, 40, 520, 110);
    for (const bool ownerShown : {true, false}) {
        SCOPED_TRACE(ownerShown);
        owner.setVisible(ownerShown);
        if (ownerShown) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        }
        auto* notice = new FoundTakeNotice(takeIn("/home/ana/.local/state/zelvo/takes/Zelvo_1", true), {}, &owner);
        QPointer<FoundTakeNotice> alive(notice);
        notice->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
        const QRect screen = notice->screen()->availableGeometry();
        QPoint expected = ownerShown ? owner.frameGeometry().center() : screen.center();
        const QRect frame = notice->frameGeometry();
        // Kept wholly on the screen.
        expected.setX(std::clamp(expected.x(), screen.left() + frame.width() / 2, screen.right() - frame.width() / 2));
        expected.setY(std::clamp(expected.y(), screen.top() + frame.height() / 2, screen.bottom() - frame.height() / 2));
        // Within the window manager's frame, which it adds around the notice once it is mapped.
        EXPECT_LE((frame.center() - expected).manhattanLength(), 16) << frame.x() << "," << frame.y();
        EXPECT_TRUE(screen.contains(frame));
        EXPECT_EQ(notice->palette().color(QPalette::Window), Theme::palette().color(QPalette::Window));
        EXPECT_LT(notice->palette().color(QPalette::Window).lightness(), 60);
        EXPECT_GT(notice->palette().color(QPalette::WindowText).lightness(), 150);
        notice->close();
        EXPECT_TRUE(test::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return alive.isNull();
            },
            5000));
    }
}

}  // namespace
}  // namespace zelvo
