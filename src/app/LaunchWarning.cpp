#include "app/LaunchWarning.h"

#include "app/CentredMessageBox.h"

namespace zelvo {

std::unique_ptr<QMessageBox> launchWarning(const QString& text) {
    auto box = std::make_unique<CentredMessageBox>(QMessageBox::Warning, QStringLiteral("Zelvo"), text,
                                                   QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

}  // namespace zelvo
