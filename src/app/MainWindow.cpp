#include "app/MainWindow.h"

namespace zelvo {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelvo"));
    resize(1280, 800);
}

}  // namespace zelvo
