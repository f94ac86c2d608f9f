#pragma once
// The save and open panels as Qt file dialogs that do not block the main thread. A package is a
// folder: it is chosen as a whole, never entered. A dialog that goes away without an answer (its
// window closed under it) counts as cancelled. Thread: main thread.

#include "state/FilePanels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>

namespace zelvo {

class FileDialogPanels final : public FilePanels {
public:
    // `parent` is the window the dialogs belong to; it may go away.
    explicit FileDialogPanels(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    QCoro::Task<std::optional<std::string>> chooseSaveLocation(SavePanelRequest request) override;
    QCoro::Task<std::optional<std::string>> chooseOpenLocation(OpenPanelRequest request) override;

    // The dialog waiting for an answer, if any; tests answer it.
    QFileDialog* openDialog() const { return open_; }

private:
    QPointer<QWidget> parent_;
    QPointer<QFileDialog> open_;
};

}  // namespace zelvo
