#pragma once
// The updater's windows: the outcome of a user-initiated check, and for a newer version the offer
// to open its download page in the browser. Thread: main thread.

#include "platform/cloud/AppcastUpdater.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

class QWidget;

namespace zelvo {

class UpdatePrompt final : public QObject {
    Q_OBJECT
public:
    // Asks the user whether to download; the application's answer is a message box.
    using Ask = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    using OpenUrl = std::function<bool(const QUrl&)>;

    UpdatePrompt(AppcastUpdater& updater, QWidget* parent, Ask ask = {}, OpenUrl openUrl = {});

private:
    QPointer<QWidget> parent_;
    Ask ask_;
    OpenUrl openUrl_;
};

}  // namespace zelvo
