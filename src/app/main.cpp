#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvo"));
    QApplication::setOrganizationName(QStringLiteral("Zelvo"));
    QApplication::setDesktopFileName(QStringLiteral("zelvo"));

    zelvo::MainWindow window;
    window.show();
    return QApplication::exec();
}
