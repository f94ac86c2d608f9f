#include "accounts/views/UpdatePrompt.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace zelvo {

UpdatePrompt::UpdatePrompt(AppcastUpdater& updater, QWidget* parent, Ask ask, OpenUrl openUrl)
    : QObject(&updater), parent_(parent), ask_(std::move(ask)), openUrl_(std::move(openUrl)) {
    if (!ask_) {
        ask_ = [](QWidget* owner, const QString& title, const QString& text) {
            QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, owner);
            box.setTextFormat(Qt::PlainText);
            QPushButton* download = box.addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == reinterpret_cast<QAbstractButton*>(download);
        };
    }
    if (!openUrl_) openUrl_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    connect(&updater, &AppcastUpdater::updateFound, this, [this](const AppcastItem& item) {
        const QString version = QString::fromStdString(item.version);
        if (ask_(parent_, QStringLiteral("A new version of Zelvo is available"),
                 QStringLiteral("Zelvo %1 is available. Download it now?").arg(version))) {
            openUrl_(QUrl(QString::fromStdString(item.downloadUrl)));
        }
    });
    connect(&updater, &AppcastUpdater::upToDate, this, [this] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("You're up to date!"),
                        QStringLiteral("Zelvo is currently the newest version available."), QMessageBox::Ok,
                        parent_);
        box.exec();
    });
    connect(&updater, &AppcastUpdater::checkFailed, this, [this](const QString& description) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Update Error!"), description, QMessageBox::Ok,
                        parent_);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

}  // namespace zelvo
