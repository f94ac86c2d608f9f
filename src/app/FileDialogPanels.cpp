#include "app/FileDialogPanels.h"

#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace zelvo {
namespace {

QString nameFilter(const std::string& extension) {
    return QStringLiteral("*.%1").arg(QString::fromStdString(extension));
}

}  // namespace

QCoro::Task<std::optional<std::string>> FileDialogPanels::chooseSaveLocation(SavePanelRequest request) {
    const QPointer<QFileDialog> dialog = new QFileDialog(parent_, QString::fromStdString(request.title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(request.extension));
    dialog->setDefaultSuffix(QString::fromStdString(request.extension));
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    if (!request.canCreateDirectories) dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->selectFile(QString::fromStdString(request.proposedName));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
    QString chosen = QDir::cleanPath(dialog->selectedFiles().constFirst());
    const QString suffix = QStringLiteral(".") + QString::fromStdString(request.extension);
    if (!chosen.endsWith(suffix)) chosen += suffix;
    co_return chosen.toStdString();
}

QCoro::Task<std::optional<std::string>> FileDialogPanels::chooseOpenLocation(OpenPanelRequest request) {
    const QPointer<QFileDialog> dialog = new QFileDialog(parent_, QString::fromStdString(request.title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Packages are folders: choosing one returns it instead of opening it as a folder.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilter(nameFilter(request.extension));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return QDir::cleanPath(dialog->selectedFiles().constFirst()).toStdString();
}

}  // namespace zelvo
