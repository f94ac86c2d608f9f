#include "accounts/views/UpdatePrompt.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QPushButton>

namespace zelvo {

UpdatePrompt::UpdatePrompt(AppcastUpdater& updater, QWidget* parent, Ask ask, OpenUrl openUrl)
    : QObject(parent != nullptr ? static_cast<QObject*>(parent) : &updater), parent_(parent), ask_(std::move(ask)), openUrl_(std::move(openUrl)) {
    if (!openUrl_) openUrl_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    connect(&updater, &AppcastUpdater::updateFound, this, [this](const AppcastItem& item) {
        const QString title = QStringLiteral("A new version of Zelvo is available");
        const QString text =
            QStringLiteral("Zelvo %1 is available. Download it now?").arg(QString::fromStdString(item.version));
        const QUrl download(QString::fromStdString(item.downloadUrl));
        if (ask_) {
            if (ask_(parent_, title, text)) openUrl_(download);
            return;
        }
        QMessageBox* box = show(QMessageBox::Information, title, text);
        QPushButton* accept = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box->setDefaultButton(accept);
        connect(accept, &QPushButton::clicked, this, [this, download] { openUrl_(download); });
        box->open();
    });
    connect(&updater, &AppcastUpdater::upToDate, this, [this] {
        QMessageBox* box = show(QMessageBox::Information, QStringLiteral("You're up to date!"),
                                QStringLiteral("Zelvo is currently the newest version available."));
        box->addButton(QMessageBox::Ok);
        box->open();
    });
    connect(&updater, &AppcastUpdater::checkFailed, this, [this](const QString& description) {
        QMessageBox* box = show(QMessageBox::Warning, QStringLiteral("Update Error!"), description);
        box->addButton(QMessageBox::Ok);
        box->open();
    });
}

// A new box replaces the one still open; the caller adds its buttons and opens it.
QMessageBox* UpdatePrompt::show(QMessageBox::Icon icon, const QString& title, const QString& text) {
    if (message_) message_->close();
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent_);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    message_ = box;
    return box;
}

}  // namespace zelvo
