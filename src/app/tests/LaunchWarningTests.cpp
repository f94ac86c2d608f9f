// A launch's warning over a running copy: above an always-on-top bar, whole on the screen, its OK
// button reachable.
#include "app/LaunchWarning.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

namespace zelvo {
namespace {

TEST(LaunchWarning, ShowsWholeAndAboveAnAlwaysOnTopBar) {
    // The running copy's recording bar, in the middle of the screen where the warning opens.
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    bar.setGeometry(QRect(QPoint(0, 0), QSize(std::min(900, screen.width()), 60)));
    bar.move(screen.center() - bar.rect().center());
    bar.show();

    const QString text = QStringLiteral(
        "Zelvo is already running and cannot take this many files at once. "
        "Open them in smaller groups.");
    const std::unique_ptr<QMessageBox> warning = launchWarning(text);
    warning->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(warning.get()));
    EXPECT_TRUE(warning->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(warning->text(), text);
    EXPECT_EQ(warning->textFormat(), Qt::PlainText);
    EXPECT_TRUE(screen.contains(warning->frameGeometry())) << warning->frameGeometry().width();

    QAbstractButton* ok = warning->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(warning->rect().contains(QRect(ok->mapTo(warning.get(), QPoint(0, 0)), ok->size())));
    // The words are all there: the label is as tall as its text needs.
    const auto* label = warning->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    warning->close();
}

}  // namespace
}  // namespace zelvo
