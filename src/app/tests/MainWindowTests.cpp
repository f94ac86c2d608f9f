#include "app/MainWindow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>

namespace zelvo {
namespace {

TEST(MainWindow, ShowsTitledWindowAndQuitsCleanly) {
    int argc = 1;
    char name[] = "zelvo_app_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelvo"));
    QTimer::singleShot(0, &window, &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace zelvo
