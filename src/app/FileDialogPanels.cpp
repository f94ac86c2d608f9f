#include "app/FileDialogPanels.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>

#include <coroutine>
#include <memory>

namespace zelvo {
namespace {

QString nameFilter(const std::string& extension) {
    return QStringLiteral("*.%1").arg(QString::fromStdString(extension));
}

// Resumes once the dialog has finished, with its first chosen path when accepted, or has been
// destroyed unanswered, with none. The path is read as the dialog finishes, and the resumption is
// posted to the application, never to the dialog, so a dialog deleted right after it finished cannot
// swallow the answer.
class DialogAnswer {
public:
    explicit DialogAnswer(QFileDialog* dialog) : state_(std::make_shared<State>()) {
        state_->dialog = dialog;
    }

    bool await_ready() const noexcept { return state_->dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        const std::shared_ptr<State> state = state_;
        state->waiting = waiting;
        QFileDialog* dialog = state->dialog.data();
        state->finished = QObject::connect(dialog, &QDialog::finished, [state, dialog](int result) {
            std::optional<QString> chosen;
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                chosen = QDir::cleanPath(dialog->selectedFiles().constFirst());
            state->end(std::move(chosen));
        });
        state->destroyed =
            QObject::connect(dialog, &QObject::destroyed, [state] { state->end(std::nullopt); });
    }
    std::optional<QString> await_resume() const { return state_->chosen; }

private:
    struct State {
        QPointer<QFileDialog> dialog;
        std::coroutine_handle<> waiting;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
        std::optional<QString> chosen;
        bool ended = false;

        void end(std::optional<QString> answer) {
            if (ended) return;
            ended = true;
            chosen = std::move(answer);
            // Copies first: disconnecting destroys the lambda that called this.
            const QMetaObject::Connection first = finished;
            const QMetaObject::Connection second = destroyed;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle = waiting] { handle.resume(); }, Qt::QueuedConnection);
            QObject::disconnect(first);
            QObject::disconnect(second);
        }
    };
    std::shared_ptr<State> state_;
};

// Shows the dialog and waits for its answer, then lets the dialog go.
QCoro::Task<std::optional<QString>> answerOf(QPointer<QFileDialog> dialog) {
    dialog->open();
    // Named awaitables: GCC 12 destroys temporaries of a co_await expression twice.
    DialogAnswer answer(dialog.data());
    std::optional<QString> chosen = co_await answer;
    if (dialog) dialog->deleteLater();
    co_return chosen;
}

}  // namespace

QCoro::Task<std::optional<std::string>> FileDialogPanels::chooseSaveLocation(SavePanelRequest request) {
    const QPointer<QFileDialog> dialog = new QFileDialog(parent_, QString::fromStdString(request.title));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(request.extension));
    dialog->setDefaultSuffix(QString::fromStdString(request.extension));
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    if (!request.canCreateDirectories) dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->selectFile(QString::fromStdString(request.proposedName));
    open_ = dialog;
    auto answer = answerOf(dialog);
    std::optional<QString> chosen = co_await answer;
    if (!chosen) co_return std::nullopt;
    const QString suffix = QStringLiteral(".") + QString::fromStdString(request.extension);
    if (!chosen->endsWith(suffix)) *chosen += suffix;
    co_return chosen->toStdString();
}

QCoro::Task<std::optional<std::string>> FileDialogPanels::chooseOpenLocation(OpenPanelRequest request) {
    const QPointer<QFileDialog> dialog = new QFileDialog(parent_, QString::fromStdString(request.title));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Packages are folders: choosing one returns it instead of opening it as a folder.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilter(nameFilter(request.extension));
    open_ = dialog;
    auto answer = answerOf(dialog);
    const std::optional<QString> chosen = co_await answer;
    if (!chosen) co_return std::nullopt;
    co_return chosen->toStdString();
}

}  // namespace zelvo
