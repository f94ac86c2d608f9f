#include "app/FoundTakeNotice.h"

#include "ui/Theme.h"

#include <QtCore/QDateTime>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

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
    : QMessageBox(parent), take_(std::move(take)) {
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

void FoundTakeNotice::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    // Placed by the program, not left to the window manager: the dialog's own centring is only a
    // hint, which some window managers overrule by putting the notice in a corner.
    const QWidget* over = parentWidget() != nullptr && parentWidget()->window()->isVisible() ? parentWidget()->window()
                                                                                            : nullptr;
    const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (over == nullptr && screen == nullptr) return;
    const QRect area = over != nullptr ? over->frameGeometry() : screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    if (screen != nullptr) {
        // Wholly on the screen, even over a bar near its edge.
        const QRect visible = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), visible.left(), std::max(visible.left(), visible.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), visible.top(), std::max(visible.top(), visible.bottom() - frame.height())));
    }
    move(frame.topLeft());
}

}  // namespace zelvo
