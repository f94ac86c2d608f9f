#include "app/FoundTakeNotice.h"

#include "ui/Theme.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace zelvo {

namespace {

QString recordedAtText(double recordedAt) {
    const auto time = RecordingSession::dateFromReferenceSeconds(recordedAt);
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(msecs.count()), QLocale::ShortFormat);
}

}  // namespace

FoundTakeNotice::FoundTakeNotice(RecordingSession take, std::function<void(const RecordingSession&)> open,
                                 QWidget* parent)
    : CentredMessageBox(parent), take_(std::move(take)) {
    setWindowTitle(QStringLiteral("Zelvo"));
    setPalette(Theme::palette());
    setIcon(QMessageBox::Information);
    setText(QStringLiteral("A recording was interrupted"));
    const QString folder = QString::fromStdString(take_.temporaryDirectory.string());
    QString detail =
        QStringLiteral("Zelvo stopped before the recording of %1 ended. What it recorded is kept in:\n%2")
            .arg(recordedAtText(take_.recordedAt), folder);
    if (take_.capturedSources.empty())
        detail += QStringLiteral("\n\nNo screen or camera file in it can be played.");
    setInformativeText(detail);
    // The folder's name is the user's own text, and is there to be copied.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(420);  // a session folder's path on as few lines as it takes
    }
    openButton_ = addButton(QStringLiteral("Open in Editor"), QMessageBox::AcceptRole);
    openButton_->setEnabled(!take_.capturedSources.empty());
    setDefaultButton(static_cast<QPushButton*>(openButton_));
    addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMessageBox::buttonClicked, this, [this, open = std::move(open)](QAbstractButton* button) {
        if (button == openButton_ && open) open(take_);
    });
}

}  // namespace zelvo
