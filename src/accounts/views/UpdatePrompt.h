#pragma once
// The updater's windows: the outcome of a user-initiated check ("up to date", the newer version with
// the offer to open its download page in the browser, or the error), each in a box of its own that
// does not hold up the event loop. Thread: main thread.

#include "platform/cloud/AppcastUpdater.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QMessageBox>

#include <functional>

class QWidget;

namespace zelvo {

class UpdatePrompt final : public QObject {
    Q_OBJECT
public:
    // Asks the user whether to download; none: a box with "Download" and "Later".
    using Ask = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    using OpenUrl = std::function<bool(const QUrl&)>;

    // Owned by `parent`, the window its boxes show over; by the updater when there is none.
    UpdatePrompt(AppcastUpdater& updater, QWidget* parent, Ask ask = {}, OpenUrl openUrl = {});

    // The box showing the last outcome while it is open.
    QMessageBox* message() const { return message_; }

private:
    QMessageBox* show(QMessageBox::Icon icon, const QString& title, const QString& text);

    QPointer<QWidget> parent_;
    QPointer<QMessageBox> message_;
    Ask ask_;
    OpenUrl openUrl_;
};

}  // namespace zelvo
