// Writing the pictures of screenshot tests. Thread: the test's (main) thread.
#include "Screenshots.h"

#include "ui/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zelvo::test {
namespace {

// The program's own palette, as the application sets it.
QPalette panelPalette() { return Theme::palette(); }

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

std::filesystem::path screenshotPath(const QString& fileName, ScreenshotFolder folder) {
    const std::filesystem::path name = fileName.toStdString();
    if (folder == ScreenshotFolder::working) return std::filesystem::absolute(name);
    const char* chosen = std::getenv("ZELVO_TEST_OUTPUT_DIR");
    return std::filesystem::path(chosen && *chosen ? chosen : ZELVO_TEST_OUTPUT_DIR) / "screenshots" / name;
}

::testing::AssertionResult saveScreenshot(const QImage& picture, const QString& fileName, ScreenshotFolder folder) {
    const std::filesystem::path file = screenshotPath(fileName, folder);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture to write as " << file;
    if (!picture.save(QString::fromStdString(file.string())))
        return ::testing::AssertionFailure() << "could not write " << file;
    std::printf("screenshot: %s\n", file.c_str());
    return ::testing::AssertionSuccess();
}

QImage writeScreenshot(QWidget& widget, QSize size, const QString& fileName) {
    widget.setPalette(panelPalette());
    widget.setAutoFillBackground(true);
    widget.resize(size);
    widget.show();
    settle();
    widget.resize(size.width(),
                  std::max({size.height(), widget.sizeHint().height(), widget.minimumSizeHint().height()}));
    settle();
    const QImage picture = widget.grab().toImage();
    EXPECT_TRUE(saveScreenshot(picture, fileName));
    return picture;
}

QImage grabScreenArea(const QRect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

}  // namespace zelvo::test
